#pragma once
#include "engine/body/bus1553_body_check.h"
#include "engine/stream/stream_rules.h"
