// Windows: the system's VirtualAlloc.
#pragma once

#include "win32/win_types.h"
