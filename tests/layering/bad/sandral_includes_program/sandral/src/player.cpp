#include "tessin.h"
#include "ui/main_frame.h"
