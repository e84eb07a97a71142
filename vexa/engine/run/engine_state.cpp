/*
 * Engine returns one EngineState, built on its first call.
 */
#include "engine/run/engine_state.h"

namespace vexa {
EngineState& Engine() {
    static EngineState state;
    return state;
}
}  // namespace vexa
