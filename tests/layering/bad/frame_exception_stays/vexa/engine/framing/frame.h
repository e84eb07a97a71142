#pragma once
#include "engine/run/run_context.h"
