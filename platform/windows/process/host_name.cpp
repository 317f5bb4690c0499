#include "platform/process/host_name.h"

#include "platform/win_types.h"

std::string HostName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = sizeof name;
  return GetComputerNameA(name, &length) && length > 0 ? std::string(name, length) : "localhost";
}
