// Linux: the operations on an open serial port's modem lines.
#pragma once

#include "platform/win_types.h"

// EscapeCommFunction codes.
inline constexpr DWORD SETRTS = 3;
inline constexpr DWORD CLRRTS = 4;
inline constexpr DWORD SETDTR = 5;
inline constexpr DWORD CLRDTR = 6;

// GetCommModemStatus bits.
inline constexpr DWORD MS_CTS_ON = 0x0010;
inline constexpr DWORD MS_DSR_ON = 0x0020;

// Sets or clears DTR or RTS on an open port; one device operation, no other.
// FALSE when the line could not be changed, GetLastError saying why.
BOOL EscapeCommFunction(HANDLE port, DWORD function);
// Reads CTS and DSR; a failed read yields 0 (all lines off) and FALSE,
// GetLastError saying why.
BOOL GetCommModemStatus(HANDLE port, LPDWORD modemStatus);
