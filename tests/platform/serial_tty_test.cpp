// Against a real serial port: the tty backend opens it exclusively, drives
// DTR and RTS, and leaves its line settings as it found them. Skipped where
// /dev/ttyS0 does not open (absent, no permission, or in use).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <cstring>
#include <memory>

#include "platform/files/files.h"
#include "platform/last_error.h"
#include "platform/serial/serial.h"
#include "platform/linux/serial/tty_port_device.h"
#include "tests/platform/tty_test_lock.h"

namespace {

constexpr char kTtyPath[] = "/dev/ttyS0";

class SerialTtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_ = std::make_unique<TtyTestLock>();
    ResetPortMap();
    // A plain descriptor of our own, to look at the port from outside the
    // backend; it takes no lock, so the backend can still open the port.
    observer_ = open(kTtyPath, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (observer_ < 0 || tcgetattr(observer_, &settingsBefore_) != 0) {
      GTEST_SKIP() << kTtyPath << " does not open here";
    }
  }
  void TearDown() override {
    if (observer_ >= 0) {
      close(observer_);
    }
    ResetPortMap();
    lock_.reset();
  }

  int ModemLines() const {
    int lines = 0;
    EXPECT_EQ(ioctl(observer_, TIOCMGET, &lines), 0);
    return lines;
  }

  static HANDLE OpenCom1() {
    return CreateFileA("\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  }

  std::unique_ptr<TtyTestLock> lock_;
  int observer_ = -1;
  termios settingsBefore_{};
};

TEST_F(SerialTtyTest, SecondOpenOfTheSamePortFails) {
  std::unique_ptr<PortDevice> first = OpenTtyPortDevice(kTtyPath);
  if (!first) {
    GTEST_SKIP() << kTtyPath << " is in use";
  }
  EXPECT_EQ(OpenTtyPortDevice(kTtyPath), nullptr);
  EXPECT_EQ(OpenCom1(), INVALID_HANDLE_VALUE);
  first.reset();

  HANDLE port = OpenCom1();
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenCom1(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenTtyPortDevice(kTtyPath), nullptr);
  EXPECT_TRUE(CloseHandle(port));

  std::unique_ptr<PortDevice> again = OpenTtyPortDevice(kTtyPath);
  EXPECT_NE(again, nullptr);
}

TEST_F(SerialTtyTest, LineOperationsDriveDtrAndRtsAndLeaveLineSettingsAlone) {
  HANDLE port = OpenCom1();
  if (port == INVALID_HANDLE_VALUE) {
    GTEST_SKIP() << kTtyPath << " is in use";
  }
  struct Step {
    DWORD function;
    int dtr;
    int rts;
  };
  const Step steps[] = {
      {SETDTR, TIOCM_DTR, -1}, {SETRTS, TIOCM_DTR, TIOCM_RTS}, {CLRDTR, 0, TIOCM_RTS},
      {CLRRTS, 0, 0},          {SETRTS, 0, TIOCM_RTS},         {CLRRTS, 0, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "function " << step.function);
    EXPECT_TRUE(EscapeCommFunction(port, step.function));
    const int lines = ModemLines();
    EXPECT_EQ(lines & TIOCM_DTR, step.dtr);
    if (step.rts >= 0) {
      EXPECT_EQ(lines & TIOCM_RTS, step.rts);
    }
  }
  DWORD status = 0xFFFF;
  EXPECT_TRUE(GetCommModemStatus(port, &status));
  EXPECT_EQ(status & ~(MS_CTS_ON | MS_DSR_ON), 0u);
  EXPECT_TRUE(CloseHandle(port));

  termios settingsAfter{};
  ASSERT_EQ(tcgetattr(observer_, &settingsAfter), 0);
  EXPECT_EQ(settingsAfter.c_iflag, settingsBefore_.c_iflag);
  EXPECT_EQ(settingsAfter.c_oflag, settingsBefore_.c_oflag);
  EXPECT_EQ(settingsAfter.c_cflag, settingsBefore_.c_cflag);
  EXPECT_EQ(settingsAfter.c_lflag, settingsBefore_.c_lflag);
  EXPECT_EQ(cfgetispeed(&settingsAfter), cfgetispeed(&settingsBefore_));
  EXPECT_EQ(cfgetospeed(&settingsAfter), cfgetospeed(&settingsBefore_));
  EXPECT_EQ(std::memcmp(settingsAfter.c_cc, settingsBefore_.c_cc, sizeof settingsAfter.c_cc), 0);
}

// An adapter's path (a by-id link) that names another device when the port's
// line operations fail: the port opens the new one and works on it.
TEST_F(SerialTtyTest, PortWorksAgainOnTheDeviceNowAtItsPath) {
  char pattern[] = "/tmp/telvorant-tty-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const std::string link = folder + "/adapter";
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master) | unlockpt(master), 0);
  ASSERT_EQ(symlink(ptsname(master), link.c_str()), 0);
  std::ofstream(folder + "/ports") << "COM9=" << link << "\n";
  ASSERT_TRUE(LoadPortsFile(folder + "/ports"));

  HANDLE port = CreateFileA("\\\\.\\COM9", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(EscapeCommFunction(port, SETDTR));  // a pty has no modem lines

  ASSERT_EQ(unlink(link.c_str()), 0);
  ASSERT_EQ(symlink(kTtyPath, link.c_str()), 0);
  EXPECT_TRUE(EscapeCommFunction(port, SETDTR));
  EXPECT_EQ(ModemLines() & TIOCM_DTR, TIOCM_DTR);
  EXPECT_TRUE(EscapeCommFunction(port, CLRDTR));
  EXPECT_EQ(ModemLines() & TIOCM_DTR, 0);

  CloseHandle(port);
  close(master);
  std::filesystem::remove_all(folder);
}

// A line call on a descriptor that saw EIO fails again with EIO, as an
// unplugged adapter's does for ever; one on a descriptor opened since
// succeeds. O_APPEND marks the open that failed.
bool failedOnce = false;
int ModemControlOfAPulledAdapter(int descriptor, unsigned long, int*) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (!failedOnce || (flags & O_APPEND) != 0) {
    failedOnce = true;
    fcntl(descriptor, F_SETFL, flags | O_APPEND);
    errno = EIO;
    return -1;
  }
  return 0;
}

// The node at the path is the same one (the adapter came back as itself):
// EIO alone tells the descriptor is dead, and the port opens its path again.
TEST(SerialTtyOpenTest, LineCallFailingWithEioOpensThePortAgain) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master) | unlockpt(master), 0);
  std::unique_ptr<PortDevice> port = OpenTtyPortDevice(ptsname(master));
  ASSERT_NE(port, nullptr);
  failedOnce = false;
  UseTtyModemControl(ModemControlOfAPulledAdapter);
  const bool set = port->SetDtr(true);
  const bool setAgain = port->SetRts(true);
  UseTtyModemControl(nullptr);
  EXPECT_TRUE(set);
  EXPECT_TRUE(setAgain);
  port.reset();
  close(master);
}

TEST(SerialTtyOpenTest, NonTtyIsRefusedSayingWhy) {
  EXPECT_EQ(OpenTtyPortDevice("/dev/null"), nullptr);
  EXPECT_EQ(LastSystemError(), ENOTTY);
  EXPECT_EQ(OpenTtyPortDevice("/nonexistent/tty"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(LastSystemError(), ENOENT);
}

TEST(SerialTtyOpenTest, FailedLineOperationsAreReportedAsFailures) {
  // A descriptor that is no tty makes every modem-control call fail.
  const int descriptor = open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  AttachPortDevice(5, [descriptor] { return std::make_unique<TtyPortDevice>(descriptor); });
  HANDLE port = CreateFileA("\\\\.\\COM5", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  for (const DWORD function : {SETDTR, CLRDTR, SETRTS, CLRRTS}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(EscapeCommFunction(port, function)) << function;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_FUNCTION}) << function;
  }
  DWORD status = 0xFF;
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(GetCommModemStatus(port, &status));
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(LastSystemError(), ENOTTY);
  CloseHandle(port);
  DetachAllPortDevices();
}

}  // namespace
