// Windows: the system's registry operations on HKEY_CURRENT_USER.
#pragma once

#include "win32/win_types.h"
