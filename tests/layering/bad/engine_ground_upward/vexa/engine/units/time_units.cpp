#include "engine/units/time_units.h"
#include "engine/time/time_checks.h"
