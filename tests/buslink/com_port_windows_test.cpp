// A real COM port behind the bus port: \\.\COM1 opened exclusively, its modem
// lines driven and read through the system's calls, its data settings left as
// they were. Skipped where COM1 does not open. Under Wine, COM1 is the
// machine's /dev/ttyS0 (the prefix's dosdevices/com1), shared with the Linux
// suites through their lock.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "buslink/bus_port.h"
#include "buslink/word_transfer.h"
#include "platform/files/files.h"
#include "platform/serial/serial.h"
#include "tests/platform/tty_test_lock_windows.h"

namespace {

constexpr char kCom1[] = "\\\\.\\COM1";

// The system's own open, past the layer's port map: another program's.
HANDLE OpenCom1Elsewhere() {
  return WindowsCreateFileA(kCom1, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string WhyNotOpened(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "there is no COM1 (under Wine: no dosdevices/com1 link in the prefix, or nothing "
             "at its target)";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return "COM1 is in use or refused to this user (under Wine: is the user in the group "
             "owning /dev/ttyS0, dialout?)";
    default: return "error " + std::to_string(error);
  }
}

DWORD Status() {
  DWORD status = 0xFFFF;
  EXPECT_TRUE(GetCommModemStatus(BusPortHandle, &status));
  return status;
}

class ComPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_ = std::make_unique<TtyTestLock>();
    ResetPortMap();
    InitBusLink();
    settingsBefore_ = DataSettings();
    if (!settingsBefore_.DCBlength) {
      GTEST_SKIP() << WhyNotOpened(openError_);
    }
    ASSERT_TRUE(OpenBusPort(1));
  }

  void TearDown() override {
    CloseBusPort();
    ResetPortMap();
    lock_.reset();
  }

  // The port's settings as another program reads them; DCBlength 0 when
  // the port did not open.
  DCB DataSettings() {
    DCB settings{};
    const HANDLE port = OpenCom1Elsewhere();
    if (port == INVALID_HANDLE_VALUE) {
      openError_ = GetLastError();
      return settings;
    }
    settings.DCBlength = sizeof settings;
    EXPECT_TRUE(GetCommState(port, &settings));
    WindowsCloseHandle(port);
    return settings;
  }

  std::unique_ptr<TtyTestLock> lock_;
  DCB settingsBefore_{};
  DWORD openError_ = ERROR_SUCCESS;
};

TEST_F(ComPortTest, PortOpenElsewhereIsRefusedWithTheOperatorsText) {
  const HANDLE second = OpenCom1Elsewhere();
  if (second != INVALID_HANDLE_VALUE) {
    WindowsCloseHandle(second);
    GTEST_SKIP() << "COM1 opens twice here: Wine keeps no share mode for a serial device";
  }
  const DWORD error = GetLastError();
  EXPECT_TRUE(error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) << error;

  CloseBusPort();
  const HANDLE otherProgram = OpenCom1Elsewhere();
  ASSERT_NE(otherProgram, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(OpenBusPortByText("COM1"));
  PortText status;
  ASSERT_TRUE(PortOpenFailureText(status));
  const std::string reason = error == ERROR_ACCESS_DENIED ? kPortAccessDeniedReason
                                                          : "busy (used by another program)";
  EXPECT_EQ(status, "COM1 (\\\\.\\COM1): " + reason);
  WindowsCloseHandle(otherProgram);
  EXPECT_TRUE(OpenBusPortByText("COM1"));
}

// Only CTS and DSR are the card's; whatever else the port reports (carrier,
// ring) is left out.
TEST_F(ComPortTest, LinesAreDrivenAndReadAndTheDataSettingsStayAsTheyWere) {
  for (const DWORD function : {SETDTR, SETRTS, CLRDTR, CLRRTS, SETRTS, CLRRTS}) {
    SCOPED_TRACE(function);
    EXPECT_TRUE(EscapeCommFunction(BusPortHandle, function));
    EXPECT_EQ(Status() & ~DWORD{MS_CTS_ON | MS_DSR_ON}, 0u);
  }
  CloseBusPort();

  const DCB after = DataSettings();
  ASSERT_NE(after.DCBlength, 0u) << WhyNotOpened(openError_);
  const DCB& before = settingsBefore_;
  EXPECT_EQ(after.BaudRate, before.BaudRate);
  EXPECT_EQ(after.ByteSize, before.ByteSize);
  EXPECT_EQ(after.Parity, before.Parity);
  EXPECT_EQ(after.StopBits, before.StopBits);
  EXPECT_EQ(after.fBinary, before.fBinary);
  EXPECT_EQ(after.fParity, before.fParity);
  EXPECT_EQ(after.fOutxCtsFlow, before.fOutxCtsFlow);
  EXPECT_EQ(after.fOutxDsrFlow, before.fOutxDsrFlow);
  EXPECT_EQ(after.fDtrControl, before.fDtrControl);
  EXPECT_EQ(after.fRtsControl, before.fRtsControl);
  EXPECT_EQ(after.fOutX, before.fOutX);
  EXPECT_EQ(after.fInX, before.fInX);
  EXPECT_EQ(after.XonChar, before.XonChar);
  EXPECT_EQ(after.XoffChar, before.XoffChar);
  EXPECT_EQ(after.EofChar, before.EofChar);
}

// DTR drives DSR and RTS drives CTS where the port's lines are looped back:
// a loopback plug, or the UART's loop bit (set from Linux; Windows has no
// call for it).
TEST_F(ComPortTest, LoopedBackLinesShowEachLineOperation) {
  EscapeCommFunction(BusPortHandle, CLRDTR);
  EscapeCommFunction(BusPortHandle, CLRRTS);
  const DWORD low = Status();
  EscapeCommFunction(BusPortHandle, SETDTR);
  if (low != 0 || Status() != MS_DSR_ON) {
    GTEST_SKIP() << "COM1's lines are not looped back: CTS and DSR read " << low
                 << " with DTR and RTS low";
  }
  const struct {
    DWORD function;
    DWORD status;
  } steps[] = {
      {SETRTS, MS_DSR_ON | MS_CTS_ON},
      {CLRDTR, MS_CTS_ON},
      {CLRRTS, 0},
      {SETDTR, MS_DSR_ON},
      {CLRDTR, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.function);
    EXPECT_TRUE(EscapeCommFunction(BusPortHandle, step.function));
    EXPECT_EQ(Status(), step.status);
  }
}

}  // namespace
