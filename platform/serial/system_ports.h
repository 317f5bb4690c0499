// What each system calls its serial devices and where it keeps the ports
// file (platform/linux/serial, platform/windows/serial).
#pragma once

#include <string>
#include <string_view>

// The ports file at its usual place; empty without a home folder.
std::string DefaultPortsFilePath();
// True for an entry that names a device by its path, not a kind.
bool IsDevicePath(std::string_view entry);
// How a device path starts, for the ports file's warnings.
extern const char kDevicePathExamplePrefix[];
