#include "engine/framing/frame.h"
#include "engine/run/stream_state.h"
