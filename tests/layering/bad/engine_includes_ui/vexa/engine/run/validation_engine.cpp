#include "platform/thread.h"
#include "ui/ui_module_state.h"
