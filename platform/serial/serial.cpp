// The line operations on an open port: straight through the handle to its
// device. This is the bus's hot path, so nothing else happens here.
#include "platform/serial/serial.h"

#include "platform/files/handle_table.h"

BOOL EscapeCommFunction(HANDLE port, DWORD function) {
  PortDevice* device = PortDeviceOf(port);
  if (device == nullptr) {
    return FALSE;
  }
  switch (function) {
    case SETDTR:
      device->SetDtr(true);
      return TRUE;
    case CLRDTR:
      device->SetDtr(false);
      return TRUE;
    case SETRTS:
      device->SetRts(true);
      return TRUE;
    case CLRRTS:
      device->SetRts(false);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL GetCommModemStatus(HANDLE port, LPDWORD modemStatus) {
  if (modemStatus == nullptr) {
    return FALSE;
  }
  PortDevice* device = PortDeviceOf(port);
  if (device == nullptr) {
    *modemStatus = 0;
    return FALSE;
  }
  *modemStatus = device->ModemStatus();
  return TRUE;
}
