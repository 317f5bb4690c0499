// Windows: COMn is the system's own \\.\COMn; the ports file lies in the
// user's roaming application data, %APPDATA%\Telvorant\ports.
#include <cstdlib>

#include "platform/serial/port_text.h"
#include "platform/serial/serial.h"
#include "platform/serial/system_ports.h"

const char kDevicePathExamplePrefix[] = "\\\\.\\";

std::string DefaultPortDevicePath(int portNumber) {
  if (portNumber < 1 || portNumber > kHighestPortNumber) {
    return {};
  }
  return "\\\\.\\COM" + std::to_string(portNumber);
}

bool IsDevicePath(std::string_view entry) {
  return entry.starts_with(kDevicePathExamplePrefix);
}

std::string DefaultPortsFilePath() {
  const char* data = std::getenv("APPDATA");
  if (data == nullptr || data[0] == '\0') {
    return {};
  }
  return std::string(data) + "\\Telvorant\\ports";
}
