// The last error kept per thread, errno values mapped onto the system's codes,
// and a short reason for each code; when there is an errno, strerror gives the
// better reason.
#include "platform/last_error.h"

#include <cerrno>
#include <cstring>

namespace {

struct LastError {
  DWORD code = ERROR_SUCCESS;
  int systemError = 0;
};

thread_local LastError Last;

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
    {ENOSPC, ERROR_DISK_FULL},            {EDQUOT, ERROR_DISK_FULL},
};

struct CodeText {
  LONG code;
  const char* text;
};

constexpr CodeText kCodeTexts[] = {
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

DWORD CodeOfErrno(int error) {
  for (const ErrnoCode& entry : kErrnoCodes) {
    if (entry.error == error) {
      return static_cast<DWORD>(entry.code);
    }
  }
  return static_cast<DWORD>(ERROR_GEN_FAILURE);
}

}  // namespace

DWORD GetLastError() {
  return Last.code;
}

void SetLastError(DWORD code) {
  Last = {code, 0};
}

void SetLastErrorFromErrno(int error) {
  Last = {CodeOfErrno(error), error};
}

int LastSystemError() {
  return Last.systemError;
}

const char* LastErrorReason() {
  return ErrorReason(Last.code, Last.systemError);
}

const char* ErrorReason(DWORD code, int systemError) {
  if (systemError != 0) {
    return std::strerror(systemError);
  }
  for (const CodeText& entry : kCodeTexts) {
    if (static_cast<DWORD>(entry.code) == code) {
      return entry.text;
    }
  }
  return "unknown error";
}
