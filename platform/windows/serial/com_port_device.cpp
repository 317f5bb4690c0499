// Windows: a real COM port, opened exclusively (no sharing) and with its data
// settings left as they are; each line operation is one system call.
#include "platform/files/files.h"
#include "platform/last_error.h"
#include "platform/serial/serial.h"

namespace {

class ComPortDevice final : public PortDevice {
 public:
  explicit ComPortDevice(HANDLE port) : port_(port) {}
  ~ComPortDevice() override { WindowsCloseHandle(port_); }
  ComPortDevice(const ComPortDevice&) = delete;
  ComPortDevice& operator=(const ComPortDevice&) = delete;

  bool SetDtr(bool asserted) override {
    return WindowsEscapeCommFunction(port_, asserted ? SETDTR : CLRDTR) != FALSE;
  }
  bool SetRts(bool asserted) override {
    return WindowsEscapeCommFunction(port_, asserted ? SETRTS : CLRRTS) != FALSE;
  }
  bool ModemStatus(DWORD& status) override {
    if (!WindowsGetCommModemStatus(port_, &status)) {
      status = 0;
      return false;
    }
    status &= MS_CTS_ON | MS_DSR_ON;
    return true;
  }

 private:
  HANDLE port_;
};

}  // namespace

std::unique_ptr<PortDevice> OpenTtyPortDevice(const std::string& path) {
  const HANDLE port = WindowsCreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  return std::make_unique<ComPortDevice>(port);
}
