#include "engine/framing/frame.h"
#include "sandral.h"
