// CreateFileA and CloseHandle in front of the system's: a device name goes
// to the port map, whose ports live in the layer's handle table; any other
// name, and every handle not in that table, to the system.
#include "platform/files/files.h"

#include <cerrno>

#include "platform/files/handle_table.h"
#include "platform/files/user_folders.h"
#include "platform/last_error.h"
#include "platform/serial/port_map.h"

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
  if (fileName != nullptr && IsDeviceName(fileName)) {
    return OpenPortHandle(fileName);
  }
  const HANDLE file = WindowsCreateFileA(fileName, desiredAccess, shareMode, securityAttributes,
                                         creationDisposition, flagsAndAttributes, templateFile);
  // A folder is refused as "access denied"; the reason says which.
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED &&
      IsFolder(fileName)) {
    SetLastErrorFromErrno(EISDIR);
  }
  return file;
}

BOOL CloseHandle(HANDLE handle) {
  if (HandleTable.Find(handle) != nullptr) {
    return ReleaseHandle(handle) ? TRUE : FALSE;
  }
  return WindowsCloseHandle(handle);
}
