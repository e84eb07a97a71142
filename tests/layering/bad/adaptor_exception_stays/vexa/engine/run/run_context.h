#pragma once
#include "engine/stream/stream_rules.h"
