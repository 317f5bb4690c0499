// Linux: COMn as the serial ttys, the ports file in the user's configuration
// folder.
#include <cstdlib>

#include "platform/serial/serial.h"
#include "platform/serial/system_ports.h"

namespace {

// Maps port numbers to tty paths through a constant range table, tells device paths by their
// leading slash, and derives the ports file's path from the environment.
struct DefaultPortRange {
  int firstPort;
  const char* devicePrefix;
};

// Each range covers 32 consecutive port numbers.
constexpr DefaultPortRange kDefaultPortRanges[] = {
    {1, "/dev/ttyS"},
    {33, "/dev/ttyUSB"},
    {65, "/dev/ttyACM"},
};

}  // namespace

const char kDevicePathExamplePrefix[] = "/dev/";

std::string DefaultPortDevicePath(int portNumber) {
  for (const DefaultPortRange& range : kDefaultPortRanges) {
    // The upper bound is exclusive: 40 lies in 33 to 64 and gives /dev/ttyUSB7, while 0 and 97
    // match no range and give an empty string.
    if (portNumber >= range.firstPort && portNumber < range.firstPort + 32) {
      return range.devicePrefix + std::to_string(portNumber - range.firstPort);
    }
  }
  return {};
}

bool IsDevicePath(std::string_view entry) {
  return !entry.empty() && entry.front() == '/';
}

std::string DefaultPortsFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty or relative value counts as unset, so the result never depends on the working
  // directory.
  if (config != nullptr && config[0] == '/') {
    return std::string(config) + "/telvorant/ports";
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::string(home) + "/.config/telvorant/ports";
  }
  return {};
}
