// Windows: the system's file operations, with the layer's CreateFileA and
// CloseHandle in front, so that "\\.\COMn" goes through the port map (the
// simulator and the tests' cards stand behind handles of the layer's own)
// and every other name to the system. The names lead to the layer's functions
// as in win32/clock.h.
#pragma once

#include "win32/win_types.h"

inline HANDLE WindowsCreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                 LPSECURITY_ATTRIBUTES securityAttributes,
                                 DWORD creationDisposition, DWORD flagsAndAttributes,
                                 HANDLE templateFile) {
  return CreateFileA(fileName, desiredAccess, shareMode, securityAttributes, creationDisposition,
                     flagsAndAttributes, templateFile);
}
inline BOOL WindowsCloseHandle(HANDLE handle) { return CloseHandle(handle); }

HANDLE LayerCreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                        LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                        DWORD flagsAndAttributes, HANDLE templateFile);
BOOL LayerCloseHandle(HANDLE handle);

#define CreateFileA LayerCreateFileA
#define CloseHandle LayerCloseHandle
