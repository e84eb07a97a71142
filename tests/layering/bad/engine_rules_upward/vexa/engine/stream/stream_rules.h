#pragma once
#include "engine/output/run_outputs.h"
