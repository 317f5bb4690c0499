#include "platform/serial/tty_port_device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

void ChangeModemLine(int descriptor, int line, bool asserted) {
  ioctl(descriptor, asserted ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace

TtyPortDevice::~TtyPortDevice() {
  close(descriptor_);
}

void TtyPortDevice::SetDtr(bool asserted) {
  ChangeModemLine(descriptor_, TIOCM_DTR, asserted);
}

void TtyPortDevice::SetRts(bool asserted) {
  ChangeModemLine(descriptor_, TIOCM_RTS, asserted);
}

DWORD TtyPortDevice::ModemStatus() {
  int lines = 0;
  if (ioctl(descriptor_, TIOCMGET, &lines) != 0) {
    return 0;
  }
  return ((lines & TIOCM_CTS) != 0 ? MS_CTS_ON : 0) | ((lines & TIOCM_DSR) != 0 ? MS_DSR_ON : 0);
}

// The advisory lock comes first: a port that someone else holds is left
// exactly as it was, its exclusive flag included. The lock also refuses a
// second open from this same process, which TIOCEXCL alone (ignored for a
// privileged user) would not. The line settings are never read or written.
std::unique_ptr<PortDevice> OpenTtyPortDevice(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    return nullptr;
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0 || ioctl(descriptor, TIOCEXCL) != 0) {
    close(descriptor);
    return nullptr;
  }
  return std::make_unique<TtyPortDevice>(descriptor);
}
