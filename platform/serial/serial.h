// Serial ports as four modem lines: the operations on an open port, the device
// interface that every port backend implements, and the port map that turns
// COMn into a device.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "system/port_access.h"  // kPortAccessDeniedReason and kPortAccessHint: the open refused
#include "win32/serial.h"

// One open port's lines. The tty backend, the station simulator and the
// tests' scripted cards implement it; closing the port destroys the device.
// A failed operation returns false with the last error set
// (platform/last_error.h).
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual bool SetDtr(bool asserted) = 0;
  virtual bool SetRts(bool asserted) = 0;
  // Sets `status` to the MS_CTS_ON and MS_DSR_ON bits of the lines now; 0
  // when they cannot be read.
  virtual bool ModemStatus(DWORD& status) = 0;
};

// Opens the device for a port, or returns null when the port cannot be opened
// (absent, or in use), with the last error saying why where the opener knows
// (ERROR_FILE_NOT_FOUND when it does not).
using PortOpener = std::function<std::unique_ptr<PortDevice>()>;

// --- The port map ---

// The default device path of COMn (1..127): /dev/ttyS0.. for COM1-32,
// /dev/ttyUSB0.. for COM33-64, /dev/ttyACM0.. for COM65-96; empty above.
std::string DefaultPortDevicePath(int portNumber);

// Puts `opener` behind COMn until cleared; takes precedence over the ports file
// and the default tty. `deviceName` is what messages and the log call it.
void AttachPortDevice(int portNumber, PortOpener opener,
                      const std::string& deviceName = "attached device");
// Removes what AttachPortDevice put behind COMn.
void DetachPortDevice(int portNumber);
// What stands behind COMn now, for messages and the log: the attached
// device's name, the ports file's device path or kind, or the default tty;
// "no device" for a number that has none.
std::string PortDeviceText(int portNumber);
// Removes every attached device (tests' tear-down).
void DetachAllPortDevices();
// Removes every attached device and every ports-file entry: the map's
// start-up state (tests' set-up). Registered kinds stay.
void ResetPortMap();

// Names a kind of device that the ports file can put behind a port
// ("COM3=simulator"): the station simulator registers itself as "simulator".
void RegisterPortDeviceKind(const std::string& kind, PortOpener opener);

// Reads the ports file: $XDG_CONFIG_HOME/telvorant/ports (default
// ~/.config/telvorant/ports), or `path` when given; its entries replace those
// of any earlier call. Lines "COMn=/dev/path" (absolute) or "COMn=<kind>";
// blank lines and lines starting with '#' are skipped. A missing file at the
// default place is no error. Returns false with a line on standard error for
// each bad line (the good lines still apply), or for a file named by `path`
// that cannot be read. A kind that is not registered when its port is opened
// makes that open fail.
bool LoadPortsFile(const std::string& path = {});

// Opens the tty at `path` exclusively without touching its line settings (the
// Linux device class, with its descriptor for tests, is in
// platform/linux/serial/tty_port_device.h); null
// when it cannot be opened or is in use, the last error saying why. The device
// opens `path` again when its descriptor dies (an adapter unplugged, or
// another device node put at the path).
std::unique_ptr<PortDevice> OpenTtyPortDevice(const std::string& path);
