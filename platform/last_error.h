// The system's error codes and the calling thread's last error, as the
// operations that document it leave it. A code set from a failed system call
// keeps that call's errno beside it, so a message can end with the system's
// own reason.
#pragma once

#include "platform/win_types.h"

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_INVALID_FUNCTION = 1;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_GEN_FAILURE = 31;  // the device does not work
inline constexpr LONG ERROR_SHARING_VIOLATION = 32;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_DISK_FULL = 112;
inline constexpr LONG ERROR_DEVICE_NOT_CONNECTED = 1167;

DWORD GetLastError();
// Sets the code alone (no errno behind it).
void SetLastError(DWORD code);

// Sets the last error from a failed system call's errno: the code it maps to,
// and the errno kept.
void SetLastErrorFromErrno(int error);
// The errno behind the last error; 0 when the code was set without one.
int LastSystemError();
// The system's reason for the last error: the errno's own text, or a short
// text for a code set without one.
const char* LastErrorReason();
// The same for a code and errno kept from an earlier error.
const char* ErrorReason(DWORD code, int systemError);
