// Windows: the system's WinExec starts the data viewer.
#pragma once

#include "win32/win_types.h"
