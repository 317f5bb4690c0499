/*
 * Translates errno values to the system's error codes and back, and gives some codes a short text.
 * Three constant tables hold the pairs; each lookup scans its own from the top, so the first match
 * wins and a value without an entry gets that function's fallback. The directions need separate
 * tables because several errnos share one code.
 */
#include "platform/errno_codes.h"

#include <cerrno>

#include "platform/last_error.h"

namespace {

struct ErrnoCode {
  int error;
  LONG code;
};

constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},       {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},        {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},         {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},        {EBUSY, ERROR_SHARING_VIOLATION},
    {EWOULDBLOCK, ERROR_SHARING_VIOLATION}, {ENODEV, ERROR_DEVICE_NOT_CONNECTED},
    {ENXIO, ERROR_DEVICE_NOT_CONNECTED},  {EIO, ERROR_GEN_FAILURE},
    {ENOTTY, ERROR_INVALID_FUNCTION},     {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOSPC, ERROR_DISK_FULL},
#ifdef EDQUOT  // Windows' C runtime knows no disk quotas
    {EDQUOT, ERROR_DISK_FULL},
#endif
};

struct CodeErrno {
  LONG code;
  int error;
};

// A round trip can change the value: ENOTDIR becomes ERROR_PATH_NOT_FOUND, which comes back as
// ENOENT, and EPERM comes back as EACCES.
constexpr CodeErrno kCodeErrnos[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},      {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},       {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_SHARING_VIOLATION, EBUSY},    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_DEVICE_NOT_CONNECTED, ENODEV}, {ERROR_INVALID_FUNCTION, ENOTTY},
};

struct CodeReason {
  LONG code;
  const char* text;
};

constexpr CodeReason kCodeReasons[] = {
    {ERROR_SUCCESS, "no error"},
    {ERROR_INVALID_FUNCTION, "not supported by the device"},
    {ERROR_FILE_NOT_FOUND, "not found"},
    {ERROR_PATH_NOT_FOUND, "path not found"},
    {ERROR_ACCESS_DENIED, "access denied"},
    {ERROR_INVALID_HANDLE, "invalid handle"},
    {ERROR_GEN_FAILURE, "the device does not work"},
    {ERROR_SHARING_VIOLATION, "in use"},
    {ERROR_INVALID_PARAMETER, "invalid parameter"},
    {ERROR_DISK_FULL, "disk full"},
    {ERROR_DEVICE_NOT_CONNECTED, "device not connected"},
};

}  // namespace

DWORD CodeOfErrno(int error) {
  for (const ErrnoCode& entry : kErrnoCodes) {
    if (entry.error == error) {
      return static_cast<DWORD>(entry.code);
    }
  }
  return static_cast<DWORD>(ERROR_GEN_FAILURE);
}


int ErrnoOfCode(DWORD code) {
  for (const CodeErrno& entry : kCodeErrnos) {
    // The tables hold LONG and callers pass DWORD, so the cast keeps the comparison unsigned on
    // both sides.
    if (static_cast<DWORD>(entry.code) == code) {
      return entry.error;
    }
  }
  return EIO;
}

// The texts are literals, so the caller frees nothing. A code may have an errno above and still
// give null here, as ERROR_HANDLE_DISK_FULL does.
const char* CodeText(DWORD code) {
  for (const CodeReason& entry : kCodeReasons) {
    if (static_cast<DWORD>(entry.code) == code) {
      return entry.text;
    }
  }
  return nullptr;
}
