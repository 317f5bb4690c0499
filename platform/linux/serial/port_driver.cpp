// A tty's driver is the link /sys/class/tty/<name>/device/driver, whose last
// part names it; <name> is the device node's own name once any link to it
// (a /dev/serial/by-id name) is followed.
#include "platform/serial/port_driver.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr char kSystemTreeRoot[] = "/sys";

std::string TreeRoot = kSystemTreeRoot;

std::string LastPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool FindPortDriver(const char* devicePath, PortDriverName& driver) {
  if (devicePath[0] != '/') {
    return false;
  }
  char resolved[PATH_MAX];
  const std::string node = realpath(devicePath, resolved) != nullptr ? resolved : devicePath;
  const std::string link = TreeRoot + "/class/tty/" + LastPart(node) + "/device/driver";
  char target[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
  if (length <= 0) {
    return false;
  }
  target[length] = '\0';
  const std::string name = LastPart(target);
  if (name.empty()) {
    return false;
  }
  std::snprintf(driver, sizeof driver, "%s", name.c_str());
  return true;
}

void SetDeviceTreeRoot(const char* root) { TreeRoot = root != nullptr ? root : kSystemTreeRoot; }
