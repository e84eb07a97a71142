#include "engine/framing/checksums_ahead.h"
#include "engine/run/stream_state.h"
