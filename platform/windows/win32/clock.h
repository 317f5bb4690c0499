// Windows: the system's clock calls, with the layer's in front of those that
// a test clock or the simulated demo's faster wall clock stands behind. The
// callers' names lead to the layer's functions the way <windows.h> leads its
// generic names to its A forms; the layer reaches the system's own through
// the Windows... forwarders, declared before the names are taken.
#pragma once

#include "win32/win_types.h"

inline DWORD WindowsGetTickCount() { return GetTickCount(); }
inline void WindowsSleep(DWORD milliseconds) { Sleep(milliseconds); }

DWORD LayerGetTickCount();
void LayerSleep(DWORD milliseconds);
void LayerGetSystemTime(LPSYSTEMTIME time);
void LayerGetLocalTime(LPSYSTEMTIME time);

#define GetTickCount LayerGetTickCount
#define Sleep LayerSleep
#define GetSystemTime LayerGetSystemTime
#define GetLocalTime LayerGetLocalTime
