// The port map: which device stands behind COMn. An attached device comes
// first, then the ports file's entry, then the default tty for the number.
#include "platform/serial/port_map.h"

#include <cstring>
#include <map>
#include <utility>

#include "platform/files/handle_table.h"
#include "platform/last_error.h"
#include "platform/serial/system_ports.h"

// Sized one above the highest number so that a port number indexes its slot directly; slot 0
// belongs to no port.
std::array<std::string, kHighestPortNumber + 1> PortsFileEntries;

namespace {

constexpr char kDevicePrefix[] = "\\\\.\\";

std::array<PortOpener, kHighestPortNumber + 1> attachedPorts;
std::array<std::string, kHighestPortNumber + 1> attachedPortNames;
std::map<std::string, PortOpener> portDeviceKinds;

bool IsPortNumber(int portNumber) {
  return portNumber >= 1 && portNumber <= kHighestPortNumber;
}

std::unique_ptr<PortDevice> OpenPortsFileEntry(const std::string& entry) {
  if (IsDevicePath(entry)) {
    return OpenTtyPortDevice(entry);
  }
  const auto kind = portDeviceKinds.find(entry);
  if (kind == portDeviceKinds.end()) {
    return nullptr;
  }
  return kind->second();
}

// The number indexes the arrays unchecked, so it must lie in 1..127, as a non-zero ComPortNumber
// result does. The first source that has something for the port is final: if its opener fails, the
// next is not tried.
std::unique_ptr<PortDevice> OpenPortDevice(int portNumber) {
  if (attachedPorts[portNumber]) {
    return attachedPorts[portNumber]();
  }
  if (!PortsFileEntries[portNumber].empty()) {
    return OpenPortsFileEntry(PortsFileEntries[portNumber]);
  }
  const std::string path = DefaultPortDevicePath(portNumber);
  if (path.empty()) {
    return nullptr;
  }
  return OpenTtyPortDevice(path);
}

}  // namespace

bool IsDeviceName(LPCSTR fileName) {
  return std::strncmp(fileName, kDevicePrefix, sizeof kDevicePrefix - 1) == 0;
}

HANDLE OpenPortHandle(LPCSTR deviceName) {
  // Skips the four prefix characters without checking them, so the caller must have tested the
  // name with IsDeviceName.
  const int portNumber = ComPortNumber(deviceName + sizeof kDevicePrefix - 1);
  if (portNumber == 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Cleared first, so that an error left by an earlier call can't pass for the opener's; if it is
  // still clear after a failure, the opener gave no reason.
  SetLastError(ERROR_SUCCESS);
  std::unique_ptr<PortDevice> device = OpenPortDevice(portNumber);
  if (!device) {
    if (GetLastError() == ERROR_SUCCESS) {
      SetLastError(ERROR_FILE_NOT_FOUND);
    }
    return INVALID_HANDLE_VALUE;
  }
  return AddPortHandle(std::move(device));
}

void AttachPortDevice(int portNumber, PortOpener opener, const std::string& deviceName) {
  if (IsPortNumber(portNumber)) {
    attachedPorts[portNumber] = std::move(opener);
    attachedPortNames[portNumber] = deviceName;
  }
}

std::string PortDeviceText(int portNumber) {
  if (!IsPortNumber(portNumber)) return "no device";
  // Follows the order of OpenPortDevice, so the text names what an open would use; change both
  // together.
  if (attachedPorts[portNumber]) return attachedPortNames[portNumber];
  if (!PortsFileEntries[portNumber].empty()) return PortsFileEntries[portNumber];
  const std::string path = DefaultPortDevicePath(portNumber);
  return path.empty() ? "no device" : path;
}

void DetachPortDevice(int portNumber) {
  if (IsPortNumber(portNumber)) {
    // The name may stay behind, since it is read only while an opener is set.
    attachedPorts[portNumber] = nullptr;
  }
}

void DetachAllPortDevices() {
  attachedPorts.fill(nullptr);
}

bool IsPortDeviceKind(const std::string& kind) {
  return portDeviceKinds.count(kind) != 0;
}

void RegisterPortDeviceKind(const std::string& kind, PortOpener opener) {
  portDeviceKinds[kind] = std::move(opener);
}

void ResetPortMap() {
  DetachAllPortDevices();
  PortsFileEntries.fill(std::string{});
}
