#include "platform/process/host_name.h"

#include <unistd.h>

#include <climits>

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  return gethostname(name, sizeof name - 1) == 0 && name[0] != '\0' ? name : "localhost";
}
