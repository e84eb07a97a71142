#include "tessin.h"
#include "engine/framing/frame.h"
