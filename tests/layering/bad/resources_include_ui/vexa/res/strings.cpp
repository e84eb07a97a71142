#include "res/tables.h"
#include "ui/startup.h"
