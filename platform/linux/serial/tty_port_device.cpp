// The real serial port's device: the tty opened under an advisory lock and
// TIOCEXCL, the modem lines through ioctls, and the path opened again once
// when the node behind the descriptor has gone (a USB adapter pulled out).
#include "platform/linux/serial/tty_port_device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/last_error.h"

namespace {

int SystemModemControl(int descriptor, unsigned long request, int* lines) {
  return ioctl(descriptor, request, lines);
}

int (*ModemControlCall)(int, unsigned long, int*) = SystemModemControl;

// The advisory lock comes first: a port that someone else holds is left
// exactly as it was, its exclusive flag included. The lock also refuses a
// second open from this same process, which TIOCEXCL alone (ignored for a
// privileged user) would not. The line settings are never read or written.
// Returns the descriptor, or -1 with `error` set.
int OpenLockedTty(const std::string& path, int& error) {
  const int descriptor = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    error = errno;
    return -1;
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? EBUSY : errno;  // held by another open
    close(descriptor);
    return -1;
  }
  if (ioctl(descriptor, TIOCEXCL) != 0) {
    error = errno;
    close(descriptor);
    return -1;
  }
  return descriptor;
}

bool SameNode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

}  // namespace

TtyPortDevice::~TtyPortDevice() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

void UseTtyModemControl(int (*modemControl)(int descriptor, unsigned long request, int* lines)) {
  ModemControlCall = modemControl != nullptr ? modemControl : SystemModemControl;
}

bool TtyPortDevice::ModemControl(unsigned long request, int* lines) {
  if (ModemControlCall(descriptor_, request, lines) == 0) {
    return true;
  }
  int error = errno;
  if (ReopenIfDead(error)) {
    if (ModemControlCall(descriptor_, request, lines) == 0) {
      return true;
    }
    error = errno;
  }
  SetLastErrorFromErrno(error);
  return false;
}

bool TtyPortDevice::DescriptorDead(int error) const {
  if (descriptor_ < 0 || error == EIO || error == ENODEV || error == ENXIO) {
    return true;
  }
  struct stat atPath {};
  struct stat open {};
  return stat(path_.c_str(), &atPath) != 0 || fstat(descriptor_, &open) != 0 ||
         !SameNode(atPath, open);
}

bool TtyPortDevice::ReopenIfDead(int& error) {
  if (path_.empty() || !DescriptorDead(error)) {
    return false;
  }
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
  descriptor_ = OpenLockedTty(path_, error);
  return descriptor_ >= 0;
}

bool TtyPortDevice::SetDtr(bool asserted) {
  int line = TIOCM_DTR;
  return ModemControl(asserted ? TIOCMBIS : TIOCMBIC, &line);
}

bool TtyPortDevice::SetRts(bool asserted) {
  int line = TIOCM_RTS;
  return ModemControl(asserted ? TIOCMBIS : TIOCMBIC, &line);
}

bool TtyPortDevice::ModemStatus(DWORD& status) {
  int lines = 0;
  if (!ModemControl(TIOCMGET, &lines)) {
    status = 0;
    return false;
  }
  status = ((lines & TIOCM_CTS) != 0 ? MS_CTS_ON : 0) | ((lines & TIOCM_DSR) != 0 ? MS_DSR_ON : 0);
  return true;
}

std::unique_ptr<PortDevice> OpenTtyPortDevice(const std::string& path) {
  int error = 0;
  const int descriptor = OpenLockedTty(path, error);
  if (descriptor < 0) {
    SetLastErrorFromErrno(error);
    return nullptr;
  }
  return std::make_unique<TtyPortDevice>(descriptor, path);
}
