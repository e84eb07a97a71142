#include "engine/stream/stream_rules.h"
#include "engine/run/run_context.h"
