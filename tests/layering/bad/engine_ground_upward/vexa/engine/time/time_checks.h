#pragma once
#include "engine/units/time_units.h"
