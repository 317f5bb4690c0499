// The line operations on an open port: straight through the handle to its
// device. This is the bus's hot path, so nothing else happens here.
#include "platform/serial/serial.h"

#include "platform/files/handle_table.h"
#include "platform/last_error.h"

namespace {

BOOL Done(bool succeeded) {
  return succeeded ? TRUE : FALSE;
}

}  // namespace

BOOL EscapeCommFunction(HANDLE port, DWORD function) {
  PortDevice* device = PortDeviceOf(port);
  if (device == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  switch (function) {
    case SETDTR:
      return Done(device->SetDtr(true));
    case CLRDTR:
      return Done(device->SetDtr(false));
    case SETRTS:
      return Done(device->SetRts(true));
    case CLRRTS:
      return Done(device->SetRts(false));
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

BOOL GetCommModemStatus(HANDLE port, LPDWORD modemStatus) {
  if (modemStatus == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *modemStatus = 0;
  PortDevice* device = PortDeviceOf(port);
  if (device == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!device->ModemStatus(*modemStatus)) {
    *modemStatus = 0;
    return FALSE;
  }
  return TRUE;
}
