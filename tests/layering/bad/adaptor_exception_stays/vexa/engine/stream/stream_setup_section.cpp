#include "engine/run/run_context.h"
#include "engine/stream/stream_rules.h"
