// Which kernel driver drives a serial port's device, for adapters whose
// driver reads the modem lines late. The system's device tree is read from
// its usual root unless a test points the layer at a tree of its own.
#pragma once

inline constexpr int kPortDriverNameCapacity = 64;
using PortDriverName = char[kPortDriverNameCapacity];

// The name of the driver behind the tty at `devicePath` ("ftdi_sio",
// "ch341-uart", ...); false for a device that is no tty of the system (the
// simulator, a path that leads nowhere) or has no driver.
bool FindPortDriver(const char* devicePath, PortDriverName& driver);

// Reads the device tree below `root` instead of /sys; null goes back.
void SetDeviceTreeRoot(const char* root);
