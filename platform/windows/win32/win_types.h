// Windows: the system's own types and constants, from the toolchain's
// <windows.h>.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// printf-style checking of the layer's own formatting functions: the C99
// formats of mingw-w64's own printf, not those of the system's msvcrt.
#define TELVORANT_PRINTF(formatIndex, firstIndex) \
  __attribute__((format(gnu_printf, formatIndex, firstIndex)))
