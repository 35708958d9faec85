// The document's print status record lives with the devices that fill it.
#pragma once

#include "terminal/shell/devices/print_status.h"
