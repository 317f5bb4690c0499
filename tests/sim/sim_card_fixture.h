// A freshly powered simulated card behind COM5 under a test clock, with the
// port open.
#pragma once

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/files/files.h"
#include "platform/serial/serial.h"
#include "sim/station_simulator.h"
#include "tests/sim/card_line_driver.h"

class SimCardTest : public ::testing::Test {
 protected:
  static constexpr int kPort = 5;
  static constexpr long long kStartMilliseconds = 1700000000000LL;

  void SetUp() override {
    UseTestClock(kStartMilliseconds, 1000);
    ResetPortMap();
    ResetStationSimulator();
    AttachStationSimulator(kPort);
    port_ = card_test::OpenComPort(kPort);
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  }

  void TearDown() override {
    if (port_ != INVALID_HANDLE_VALUE) {
      CloseHandle(port_);
    }
    ResetPortMap();
    UseRealClock();
  }

  // Powers a new card up with `options` and reopens the port.
  void Restart(const SimOptions& options) {
    CloseHandle(port_);
    ResetStationSimulator(options);
    port_ = card_test::OpenComPort(kPort);
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  }

  HANDLE port_ = INVALID_HANDLE_VALUE;
};
