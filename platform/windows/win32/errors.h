// Windows: the system's error codes and its per-thread last error.
#pragma once

#include "win32/win_types.h"
