#include "engine/findings/error_accounting.h"
#include "engine/run/run_context.h"
