// The station's queues: commands taken only between services and in the order
// posted, reports in the order made, the exit that finishes the measurement
// under way and switches every current off, and an exit that gives up on a
// line call that does not return. The test's own thread is the windows' side;
// a gate in the line stops the station inside a line call for as long as the
// test needs, so nothing here sleeps or times anything.
#include "tests/station/station_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/channel_table.h"
#include "engine/run_control.h"
#include "platform/log/event_log.h"
#include "sim/station_simulator.h"
#include "station/station.h"

namespace {

TEST_F(StationQueueTest, CommandsWaitForTheStepThatTakesThemAndReportsComeInTheOrderMade) {
  Start(StationMode::Stepped, 2);
  PostStart(1, 0.0);
  PostStart(2, 0.0);
  StationReport report;
  EXPECT_FALSE(TakeStationReport(report));
  EXPECT_FALSE(Channels[1].running);

  RunStationCommands();
  TakeReportsUntil([] { return true; });
  const std::vector<std::string> expected = {
      "status Connected..",       "link up COM7", "status Channel 1 started",
      "step 1 1 1",               "sample 1",     "started 1 yes",
      "status Channel 2 started", "step 2 1 1",   "sample 2",
      "started 2 yes"};
  EXPECT_EQ(seen, expected);

  // A service does not take a command posted before it.
  seen.clear();
  PostStop(2);
  ServiceNextChannel(2, GetTickCount());
  TakeReportsUntil([] { return true; });
  EXPECT_EQ(seen, std::vector<std::string>{"sample 2"});
  RunStationCommands();
  TakeReportsUntil([] { return true; });
  EXPECT_EQ(seen.back(), "stopped 2 yes");
}

TEST_F(StationQueueTest, CommandsPostedDuringASlowLineCallTakeEffectAfterTheServiceInOrder) {
  Start(StationMode::Thread, 2);
  PostStart(1, 500.0);
  TakeReportsUntil([this] { return Count("sample 1", IndexOf("started 1 yes")) >= 1; });

  HoldInALineCall();
  const size_t held = seen.size();
  PostStart(2, -300.0);
  PostStop(1);
  Gate.opened.Give();
  TakeReportsUntil([this] { return Count("sample 2", IndexOf("stopped 1 yes")) >= 2; });

  // The held service ends first: at most its own sample comes before the
  // start, which runs whole, its reports in order, before the stop.
  const size_t started = IndexOf("status Channel 2 started");
  ASSERT_LT(started, seen.size());
  EXPECT_LE(started - held, 1u);
  const std::vector<std::string> start(seen.begin() + static_cast<long>(started),
                                       seen.begin() + static_cast<long>(started) + 4);
  EXPECT_EQ(start, (std::vector<std::string>{"status Channel 2 started", "step 2 1 1", "sample 2",
                                             "started 2 yes"}));
  EXPECT_EQ(seen[started + 4], "stopped 1 yes");
  EXPECT_EQ(Count("sample 1", started), 0);
}

TEST_F(StationQueueTest, ExitFinishesTheMeasurementUnderWayAndSwitchesEveryCurrentOff) {
  Start(StationMode::Thread, 2);
  PostStart(1, 500.0);
  PostStart(2, -500.0);
  TakeReportsUntil([this] { return Count("sample 1") >= 2 && Count("sample 2") >= 2; });
  ASSERT_NE(SimBatteryState(1).currentMilliamps, 0.0);
  ASSERT_NE(SimBatteryState(2).currentMilliamps, 0.0);

  HoldInALineCall();
  const size_t held = seen.size();
  RequestStationEnd();
  Gate.opened.Give();
  ASSERT_TRUE(WaitForStationEnd(kLongWait));

  TakeReportsUntil([] { return true; });
  EXPECT_EQ(Count("sample 1", held) + Count("sample 2", held), 1);
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 0.0);
  EXPECT_EQ(SimBatteryState(2).currentMilliamps, 0.0);
  EXPECT_EQ(BusPortHandle, INVALID_HANDLE_VALUE);
}

TEST_F(StationQueueTest, ALineCallThatDoesNotReturnEndsTheExitAfterItsLimit) {
  Start(StationMode::Thread, 1);
  PostStart(1, 500.0);
  TakeReportsUntil([this] { return Count("sample 1") >= 1; });

  HoldInALineCall();
  EXPECT_FALSE(EndStation(50));
  EXPECT_TRUE(StationAbandoned());
  EXPECT_NE(LogText().find(" error exit: the station did not end within 0.05 s: a line call "
                           "does not return; ending without it\n"),
            std::string::npos)
      << LogText();

  // Once the call returns, the station still goes on to its exit.
  Gate.opened.Give();
  JoinAbandonedStation();
  EXPECT_FALSE(StationAbandoned());
  EXPECT_EQ(SimBatteryState(1).currentMilliamps, 0.0);
}

TEST_F(StationQueueTest, APassLongerThanARunningChannelsSamplePeriodIsToldOnce) {
  Start(StationMode::Stepped, 4);
  PostStart(3, 0.0);
  RunStationCommands();
  // Passes ending at these tick counts: 1 s, then 1.5 s twice.
  for (DWORD end : {0u, 1000u, 2500u, 4000u}) {
    do {
      ServiceNextChannel(4, end);
    } while (TickChannel != 1);
  }
  seen.clear();
  TakeReportsUntil([] { return true; });
  const std::string told =
      "channel3: sample rate 1 s cannot be kept: one pass of 4 channels takes 1.5 s";
  EXPECT_EQ(Count("status " + told), 1);
  EXPECT_EQ(LogText().find(" warning run: " + told + "\n") != std::string::npos, true);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                          [](const std::string& report) {
                            return report.find("sample rate") != std::string::npos;
                          }),
            1);
}

}  // namespace
