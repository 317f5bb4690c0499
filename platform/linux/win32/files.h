// Linux: regular files and serial ports opened by name, written and closed
// through handles.
#pragma once

#include "platform/win_types.h"

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;

inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;

// Creation dispositions.
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;

inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;

// SetFilePointer origins and failure value.
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

// Opens a regular file, or for a name "\\.\COMn" the serial port n through the
// port map (platform/serial). Share modes, security attributes and the
// template are accepted and ignored. INVALID_HANDLE_VALUE on failure, with
// the last error saying why (platform/last_error.h).
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// Moves the file position; returns the new low 32 bits, or
// INVALID_SET_FILE_POINTER on failure.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);

// Writes all bytes or reports failure (the last error saying why); `written`
// gets the count written.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD written,
               LPOVERLAPPED overlapped);

// Makes what was written to the file reach the disk (fdatasync) before it
// returns; FALSE with the last error when the system could not.
BOOL FlushFileBuffers(HANDLE file);

// Ends any handle of this layer (file or port).
BOOL CloseHandle(HANDLE handle);
