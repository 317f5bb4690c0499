// Regular files and serial ports opened by name, written and closed through
// handles.
#pragma once

#include "win32/files.h"
