// The bus on a real 16550 UART in loopback mode, where DTR drives DSR and RTS
// drives CTS. The loop bit is set through a descriptor of the test's own
// before the bus port opens, since the port is opened exclusively; the UART
// keeps its modem control register when that descriptor closes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "buslink/bus_port.h"
#include "buslink/word_transfer.h"
#include "platform/files/files.h"
#include "platform/serial/serial.h"
#include "tests/platform/tty_test_lock.h"

#ifndef TIOCM_LOOP
#define TIOCM_LOOP 0x8000
#endif

namespace {

constexpr char kTty[] = "/dev/ttyS0";  // COM1 in the default port map

// False when the tty cannot be opened, is held by someone else or has no
// loopback mode.
bool SetLoopback(bool on) {
  const int descriptor = open(kTty, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  bool done = false;
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
    int loop = TIOCM_LOOP;
    int lines = 0;
    done = ioctl(descriptor, on ? TIOCMBIS : TIOCMBIC, &loop) == 0 &&
           ioctl(descriptor, TIOCMGET, &lines) == 0 && ((lines & TIOCM_LOOP) != 0) == on;
  }
  close(descriptor);
  return done;
}

DWORD LoopedStatus() {
  DWORD status = 0xFFFF;
  GetCommModemStatus(BusPortHandle, &status);
  return status & (MS_CTS_ON | MS_DSR_ON);
}

class TtyLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_ = std::make_unique<TtyTestLock>();
    ResetPortMap();
    InitBusLink();
    if (DefaultPortDevicePath(1) != kTty || !SetLoopback(true)) {
      GTEST_SKIP() << kTty << " cannot be opened, is in use or has no loopback mode";
    }
    if (!OpenBusPort(1)) {
      SetLoopback(false);
      GTEST_SKIP() << "COM1 is in use";
    }
  }

  // Whoever holds the port at this moment clears the loop bit when done.
  void TearDown() override {
    CloseBusPort();
    SetLoopback(false);
    ResetPortMap();
    lock_.reset();
  }

  std::unique_ptr<TtyTestLock> lock_;
};

TEST_F(TtyLoopbackTest, EachLineOperationShowsOnItsLoopedInput) {
  const struct {
    DWORD function;
    DWORD status;
  } steps[] = {
      {CLRRTS, 0},  // from the levels the open left
      {SETDTR, MS_DSR_ON},
      {SETRTS, MS_DSR_ON | MS_CTS_ON},
      {CLRDTR, MS_CTS_ON},
      {CLRRTS, 0},
  };
  EscapeCommFunction(BusPortHandle, CLRDTR);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.function);
    EscapeCommFunction(BusPortHandle, step.function);
    EXPECT_EQ(LoopedStatus(), step.status);
  }
}

// DSR follows DTR, so a cycle sending 0 reads DSR on throughout (code 0) and
// one sending 1 reads it off throughout (code 3); CTS follows the clock.
TEST_F(TtyLoopbackTest, BitCyclesReadTheirOwnLines) {
  uint16_t receivedBit = 0;
  EXPECT_EQ(BusBitCycle(0, receivedBit), 0);
  EXPECT_EQ(receivedBit, 1);
  EXPECT_EQ(BusBitCycle(1, receivedBit), 3);
  EXPECT_EQ(receivedBit, 1);
}

TEST_F(TtyLoopbackTest, WordBreaksAtTheSecondPoint) {
  BusState = kBusOk;

  EXPECT_EQ(BusTransferWord(0x123), -1);

  EXPECT_EQ(BusState, kBusSyncPoint2);
}

TEST_F(TtyLoopbackTest, ResyncFailsWithoutACard) {
  EXPECT_FALSE(BusResync());

  EXPECT_EQ(BusState, kBusHardwareFailure);
  EXPECT_EQ(BusCounters.Resyncs, 1);
  EXPECT_EQ(BusCounters.ResyncOk, 0);
  EXPECT_FALSE(BusLinkReady());
  EXPECT_EQ(BusState, kBusHardwareFailure);
}

TEST_F(TtyLoopbackTest, SecondOpenOfTheSamePortFails) {
  const HANDLE second = CreateFileA("\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED,
                                    nullptr);
  EXPECT_EQ(second, INVALID_HANDLE_VALUE);
  if (second != INVALID_HANDLE_VALUE) {
    CloseHandle(second);
  }
  EXPECT_NE(BusPortHandle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(BusState, kBusHardwareFailure);
}

// The port held by another program: its status text says so.
TEST_F(TtyLoopbackTest, PortHeldElsewhereIsShownBusy) {
  CloseBusPort();
  const std::unique_ptr<PortDevice> otherProgram = OpenTtyPortDevice(kTty);
  ASSERT_NE(otherProgram, nullptr);
  EXPECT_FALSE(OpenBusPortByText("COM1"));
  PortText status;
  ASSERT_TRUE(PortOpenFailureText(status));
  EXPECT_STREQ(status, "COM1 (/dev/ttyS0): busy (used by another program)");
}

}  // namespace
