// The drivers that read the lines late are Linux's; Windows' own drivers of
// those adapters are not looked at, and no port is reported.
#include "platform/serial/port_driver.h"

bool FindPortDriver(const char*, PortDriverName&) { return false; }

void SetDeviceTreeRoot(const char*) {}
