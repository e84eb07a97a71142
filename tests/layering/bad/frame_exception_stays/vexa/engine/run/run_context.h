#pragma once
#include "engine/framing/checksums_ahead.h"
