// What the port map holds, shared by the map itself, the ports file reader and
// CreateFileA's port branch.
#pragma once

#include <array>
#include <string>

#include "platform/serial/port_text.h"
#include "platform/serial/serial.h"
#include "platform/win_types.h"

// The ports file's entry per port number: a device path ("/dev/...") or a
// registered kind; empty for none.
extern std::array<std::string, kHighestPortNumber + 1> PortsFileEntries;

// True when RegisterPortDeviceKind has named `kind`.
bool IsPortDeviceKind(const std::string& kind);

// A name in the device namespace ("\\.\..."), never a file's.
bool IsDeviceName(LPCSTR fileName);

// CreateFileA on a device name: for "\\.\COMn" the device the map resolves
// for n, behind a new handle; INVALID_HANDLE_VALUE for any other name or when
// the device cannot be opened.
HANDLE OpenPortHandle(LPCSTR deviceName);
