// A device path in the ports file's form that names no device, and the
// reason the system gives when it is opened.
#pragma once

#include <string>

#include "platform/last_error.h"

#ifdef _WIN32
inline std::string MissingDevicePath(const std::string&) { return "\\\\.\\COM200"; }
inline std::string MissingDeviceReason() { return ErrorReason(ERROR_FILE_NOT_FOUND, 0); }
#else
inline std::string MissingDevicePath(const std::string& folder) { return folder + "/ttyUSB0"; }
inline std::string MissingDeviceReason() { return "No such file or directory"; }
#endif
