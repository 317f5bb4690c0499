// The port device of a real serial port: its modem lines through the tty's
// modem-control ioctls, one system call per line operation.
#pragma once

#include "platform/serial/serial.h"

class TtyPortDevice final : public PortDevice {
 public:
  // Takes ownership of an open, locked tty descriptor.
  explicit TtyPortDevice(int descriptor) : descriptor_(descriptor) {}
  ~TtyPortDevice() override;
  TtyPortDevice(const TtyPortDevice&) = delete;
  TtyPortDevice& operator=(const TtyPortDevice&) = delete;

  void SetDtr(bool asserted) override;
  void SetRts(bool asserted) override;
  DWORD ModemStatus() override;

  // The open descriptor, for tests that put the UART into loopback mode.
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};
