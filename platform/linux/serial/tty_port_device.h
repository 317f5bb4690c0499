// The port device of a real serial port: its modem lines through the tty's
// modem-control ioctls, one system call per line operation. A USB adapter that
// is unplugged leaves its descriptor dead for ever, so after a failed
// operation whose descriptor has died (EIO, ENODEV, or another device node now
// at the path) the device opens its path again and repeats the operation once.
#pragma once

#include <string>
#include <utility>

#include "platform/serial/serial.h"

// Tests: `modemControl` makes the modem-control ioctls instead of ioctl(2)
// (nullptr puts it back), so a line call can fail as a pulled adapter's does.
void UseTtyModemControl(int (*modemControl)(int descriptor, unsigned long request, int* lines));

class TtyPortDevice final : public PortDevice {
 public:
  // Takes ownership of an open, locked tty descriptor opened from `path`
  // (empty: never reopened).
  explicit TtyPortDevice(int descriptor, std::string path = {})
      : descriptor_(descriptor), path_(std::move(path)) {}
  ~TtyPortDevice() override;
  TtyPortDevice(const TtyPortDevice&) = delete;
  TtyPortDevice& operator=(const TtyPortDevice&) = delete;

  bool SetDtr(bool asserted) override;
  bool SetRts(bool asserted) override;
  bool ModemStatus(DWORD& status) override;

  // The open descriptor (-1 while the device is away), for tests that put the
  // UART into loopback mode or look at which node is open.
  int Descriptor() const { return descriptor_; }

 private:
  // One modem-control ioctl, repeated once on a reopened descriptor.
  bool ModemControl(unsigned long request, int* lines);
  // After an operation failed with `error`: true when the descriptor had died
  // and the path opened again; `error` becomes the reopen's when it fails.
  bool ReopenIfDead(int& error);
  bool DescriptorDead(int error) const;

  int descriptor_;
  std::string path_;
};
