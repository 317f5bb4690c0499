// The plain types and constants that every operating-system operation of this
// layer takes. On Windows they are the system's own; on Linux the layer
// declares them with the widths the callers rely on (platform/linux/win32).
// The build puts the one system's folder on the include path.
#pragma once

#include "win32/win_types.h"
