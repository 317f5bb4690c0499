// Windows: the system's modem-line calls, with the layer's in front, so that
// a port's handle reaches its device (a real COM port, the simulator, a
// test's card). The names lead to the layer's functions as in win32/clock.h.
#pragma once

#include "win32/win_types.h"

inline BOOL WindowsEscapeCommFunction(HANDLE port, DWORD function) {
  return EscapeCommFunction(port, function);
}
inline BOOL WindowsGetCommModemStatus(HANDLE port, LPDWORD modemStatus) {
  return GetCommModemStatus(port, modemStatus);
}

BOOL LayerEscapeCommFunction(HANDLE port, DWORD function);
BOOL LayerGetCommModemStatus(HANDLE port, LPDWORD modemStatus);

#define EscapeCommFunction LayerEscapeCommFunction
#define GetCommModemStatus LayerGetCommModemStatus
