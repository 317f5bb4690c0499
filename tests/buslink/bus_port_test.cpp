/*
 * Drives port text parsing, opening, detection and the link's retry against scripted cards, so no
 * real serial port is touched. The fixture first puts a counting dead end behind each port number,
 * and a test then replaces some of them with cards before it opens anything. Results are read from
 * the link's shared globals (handle, state, port name, counters) and from the cards' own open
 * counts. As those globals outlive a test and are compared with exact values, each test starts
 * from a fresh link and ends with the port closed and the map reset.
 */
#include "buslink/bus_port.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/last_error.h"
#include "platform/log/event_log.h"
#include "platform/serial/scripted_port_device.h"
#include "tests/support/missing_device.h"
#include "tests/support/temporary_folder.h"

namespace {

// Every port number leads to a port that does not exist, counting the open
// attempts, until a test puts a scripted card behind it.
class BusPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPortMap();
    InitBusLink();
    for (int port = 1; port <= kHighestPortNumber; ++port) {
      // The callback holds the fixture's address, so the map must be reset in TearDown, before the
      // fixture goes away.
      AttachPortDevice(port, [this, port]() -> std::unique_ptr<PortDevice> {
        ++missingPortAttempts[port];
        return nullptr;
      });
    }
  }

  void TearDown() override {
    CloseBusPort();
    ResetPortMap();
  }

  // A card that opens on `port` and answers its first `resyncAnswers`
  // resynchronisations at once; silent after that.
  std::shared_ptr<ScriptedCard> CardOn(int port, int resyncAnswers) {
    auto card = std::make_shared<ScriptedCard>();
    for (int answer = 0; answer < resyncAnswers; ++answer) {
      card->AnswerResync(0);
    }
    // Replaces the counting callback of this port, so opens of a port with a card no longer show
    // in missingPortAttempts.
    AttachScriptedCard(port, card);
    return card;
  }

  int MissingPortAttempts() const {
    return std::accumulate(missingPortAttempts.begin(), missingPortAttempts.end(), 0);
  }

  // Indexed by port number; ports start at 1, so slot 0 stays zero and does not disturb the sum.
  std::array<int, kHighestPortNumber + 1> missingPortAttempts{};
};

void ExpectNoPortOpen() {
  EXPECT_EQ(BusPortHandle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(BusState, kBusNoPort);
  EXPECT_STREQ(CurrentPortName, "");
}

// The table separates two failures: -1 for a wrong prefix, nothing after it or a number outside 1
// to highest, and 0 for a good prefix followed by something that is not wholly a number. So
// "COM-7" gives -1 but "COM-" gives 0. The prefix counts only in all capitals or all small
// letters, and a space or plus sign before the digits is accepted.
TEST_F(BusPortTest, ParsePortTextAcceptsComAndANumberInRange) {
  struct Case {
    const char* text;
    int16_t highest;
    int16_t result;
  };
  const Case cases[] = {
      {"COM7", 127, 7},    {"com7", 127, 7},     {"Com7", 127, -1},
      {"cOM7", 127, -1},   {"COM", 127, -1},     {"", 127, -1},
      {"CO", 127, -1},     {"LPT1", 127, -1},    {"COM0", 127, -1},
      {"COM128", 127, -1}, {"COM127", 127, 127}, {"COM1", 127, 1},
      {"COMx", 127, 0},    {"COM7x", 127, 0},    {"COM7 ", 127, 0},
      {"COM ", 127, 0},    {"COM-", 127, 0},     {"COM 7", 127, 7},
      {"COM+7", 127, 7},   {"COM-7", 127, -1},   {"COM07", 127, 7},
      {"COM9", 8, -1},     {"COM8", 8, 8},       {"COM99999999999999999999", 127, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParsePortText(c.text, c.highest), c.result);
  }
}

// Opening alone sends nothing to the card: the state stays at hardware failure until a
// resynchronisation succeeds.
TEST_F(BusPortTest, OpenedPortIsNamedAndWaitsForSynchronisation) {
  const auto card = CardOn(12, 0);

  EXPECT_TRUE(OpenBusPort(12));

  EXPECT_NE(BusPortHandle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(BusState, kBusHardwareFailure);
  EXPECT_STREQ(CurrentPortName, "COM12");
  EXPECT_TRUE(card->IsOpen());
  EXPECT_TRUE(card->Operations().empty());

  CloseBusPort();

  ExpectNoPortOpen();
  EXPECT_FALSE(card->IsOpen());
}

TEST_F(BusPortTest, OpeningAnotherPortClosesTheFirst) {
  const auto first = CardOn(5, 0);
  const auto second = CardOn(127, 0);
  ASSERT_TRUE(OpenBusPort(5));

  EXPECT_TRUE(OpenBusPort(127));

  EXPECT_FALSE(first->IsOpen());
  EXPECT_TRUE(second->IsOpen());
  EXPECT_STREQ(CurrentPortName, "COM127");
}

TEST_F(BusPortTest, OpenWithoutAValidNumberClosesTheOpenPort) {
  for (const int16_t number : {int16_t{0}, int16_t{-3}}) {
    SCOPED_TRACE(number);
    const auto card = CardOn(2, 0);
    ASSERT_TRUE(OpenBusPort(2));

    EXPECT_FALSE(OpenBusPort(number));

    ExpectNoPortOpen();
    EXPECT_FALSE(card->IsOpen());
    EXPECT_EQ(MissingPortAttempts(), 0);
  }
}

TEST_F(BusPortTest, OpenFailsForAMissingOrBusyPort) {
  EXPECT_FALSE(OpenBusPort(4));
  ExpectNoPortOpen();
  EXPECT_EQ(missingPortAttempts[4], 1);

  const auto card = CardOn(5, 1);
  // Share mode 0 holds COM5 exclusively, so the card is there and would answer, yet the bus port
  // cannot open it.
  const HANDLE otherProgram = CreateFileA("\\\\.\\COM5", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(otherProgram, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(OpenBusPort(5));
  ExpectNoPortOpen();
  CloseHandle(otherProgram);
}

// The open COM9 is given up before the scan, which goes upwards from COM1 and stops at the first
// answer. Ports 1, 2 and 3 take one resynchronisation each, hence 3 tried and 1 successful, and
// COM9 is not opened again.
TEST_F(BusPortTest, DetectionFindsTheFirstAnsweringPortAndLeavesNoneOpen) {
  const auto silent1 = CardOn(1, 0);
  const auto silent2 = CardOn(2, 0);
  const auto answering3 = CardOn(3, 1);
  const auto answering9 = CardOn(9, 1);
  ASSERT_TRUE(OpenBusPort(9));
  PortText name = "stale";

  EXPECT_TRUE(DetectBusPort(name));

  EXPECT_STREQ(name, "COM3");
  ExpectNoPortOpen();
  EXPECT_FALSE(answering3->IsOpen());
  EXPECT_FALSE(answering9->IsOpen());
  EXPECT_EQ(answering9->OpenCount(), 1);  // only the open before the scan
  EXPECT_EQ(BusCounters.Resyncs, 3);
  EXPECT_EQ(BusCounters.ResyncOk, 1);
  EXPECT_EQ(MissingPortAttempts(), 0);
}

TEST_F(BusPortTest, DetectionWithoutACardTriesEveryPort) {
  const auto silent1 = CardOn(1, 0);
  const auto silent127 = CardOn(127, 0);
  PortText name = "stale";

  EXPECT_FALSE(DetectBusPort(name));

  EXPECT_STREQ(name, "");
  ExpectNoPortOpen();
  // 127 ports less the two with silent cards; each of those two gets a single resynchronisation,
  // which ends after 70 operations without an answer.
  EXPECT_EQ(MissingPortAttempts(), 125);
  EXPECT_EQ(silent1->OpenCount(), 1);
  EXPECT_EQ(silent127->OpenCount(), 1);
  EXPECT_EQ(BusCounters.Resyncs, 2);
  EXPECT_EQ(silent1->Operations().size(), 14U * 5);
  EXPECT_EQ(silent127->Operations().size(), 14U * 5);
}

TEST_F(BusPortTest, OpenByTextSynchronisesTheNamedPort) {
  const auto card = CardOn(4, 1);

  EXPECT_TRUE(OpenBusPortByText("com4"));

  EXPECT_EQ(BusState, kBusOk);
  EXPECT_STREQ(CurrentPortName, "COM4");
  EXPECT_TRUE(card->IsOpen());
  EXPECT_EQ(BusCounters.ResyncOk, 1);
}

// A false result does not mean that the port is closed: here it stays open under its name, and
// only the state tells that the card did not answer.
TEST_F(BusPortTest, OpenByTextKeepsASilentPortOpenUnsynchronised) {
  const auto card = CardOn(4, 0);

  EXPECT_FALSE(OpenBusPortByText("COM4"));

  EXPECT_EQ(BusState, kBusHardwareFailure);
  EXPECT_STREQ(CurrentPortName, "COM4");
  EXPECT_TRUE(card->IsOpen());
  EXPECT_EQ(BusCounters.Resyncs, 1);
}

TEST_F(BusPortTest, OpenByTextOfNoValidPortClosesAndOpensNothing) {
  // Covers both parse failures, 0 for "COMx" and -1 for the others. Each round attaches a new
  // card, so an open count of 1 is the round's own OpenBusPort and nothing more.
  for (const char* text : {"COM128", "COMx", "Com4", "COM0"}) {
    SCOPED_TRACE(text);
    const auto card = CardOn(4, 1);
    ASSERT_TRUE(OpenBusPort(4));

    EXPECT_FALSE(OpenBusPortByText(text));

    ExpectNoPortOpen();
    EXPECT_FALSE(card->IsOpen());
    EXPECT_EQ(card->OpenCount(), 1);
    EXPECT_EQ(MissingPortAttempts(), 0);
    EXPECT_EQ(BusCounters.Resyncs, 0);
  }
}

TEST_F(BusPortTest, OpenByTextOfAMissingPortTriesNoResync) {
  EXPECT_FALSE(OpenBusPortByText("COM6"));

  ExpectNoPortOpen();
  EXPECT_EQ(missingPortAttempts[6], 1);
  EXPECT_EQ(BusCounters.Resyncs, 0);
}

TEST_F(BusPortTest, OpenByEmptyTextUsesTheDetectedPort) {
  const auto silent = CardOn(2, 0);
  // Two answers are needed, since the scan uses one and closes the port, and the lasting open
  // resynchronises again. With the silent COM2 that makes three resynchronisations.
  const auto card = CardOn(6, 2);

  EXPECT_TRUE(OpenBusPortByText(""));

  EXPECT_EQ(BusState, kBusOk);
  EXPECT_STREQ(CurrentPortName, "COM6");
  EXPECT_TRUE(card->IsOpen());
  EXPECT_EQ(card->OpenCount(), 2);  // once by the scan, once to stay open
  EXPECT_EQ(BusCounters.Resyncs, 3);
  EXPECT_EQ(MissingPortAttempts(), 4);  // ports 1, 3, 4 and 5
}

TEST_F(BusPortTest, OpenByEmptyTextWithoutACardFailsAfterTheWholeScan) {
  EXPECT_FALSE(OpenBusPortByText(""));

  ExpectNoPortOpen();
  // Exactly one attempt per port: after a scan that found nothing, no further open is tried.
  EXPECT_EQ(MissingPortAttempts(), kHighestPortNumber);
  EXPECT_EQ(BusCounters.Resyncs, 0);
}

// Each reason a named port does not open, as the status bar and the log give
// it; a port that opens leaves no reason behind.
TEST_F(BusPortTest, PortThatDoesNotOpenSaysWhy) {
  const std::string folder = MakeTemporaryFolder("telvorant-ports");
  // The counting callback has to go first so that the entry in the ports file decides what COM5
  // leads to.
  DetachPortDevice(5);
  const std::string missing = MissingDevicePath(folder);
  std::ofstream(folder + "/ports") << "COM5=" << missing << "\n";
  ASSERT_TRUE(LoadPortsFile(folder + "/ports"));
  const std::string log = folder + "/log";
  SetEventLogPath(log.c_str());
  CardOn(6, 0)->FailOpensWith(ERROR_ACCESS_DENIED);
  CardOn(7, 0);
  // Keeps COM7 occupied until after the cases have run; the log comparison below also shows that
  // this open writes no line of its own.
  const HANDLE otherProgram = CreateFileA("\\\\.\\COM7", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(otherProgram, INVALID_HANDLE_VALUE);

  struct Case {
    const char* port;
    std::string status;
    std::string logged;
  };
  // The status text and the log line differ in wording for the same failure: for COM6, the hint on
  // access appears in the status only.
  const Case cases[] = {
      {"COM5", "COM5 (" + missing + "): no such device",
       "warning port: COM5 (" + missing + ") not opened: " + MissingDeviceReason()},
      {"COM6", std::string("COM6 (scripted card): ") + kPortAccessDeniedReason + kPortAccessHint,
       "warning port: COM6 (scripted card) not opened: access denied"},
      {"COM7", "COM7 (scripted card): busy (used by another program)",
       "warning port: COM7 (scripted card) not opened: in use"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    EXPECT_FALSE(OpenBusPortByText(c.port));
    PortText status;
    ASSERT_TRUE(PortOpenFailureText(status));
    EXPECT_EQ(status, c.status);
  }
  CardOn(8, 1);
  EXPECT_TRUE(OpenBusPortByText("COM8"));
  PortText status;
  EXPECT_FALSE(PortOpenFailureText(status));
  CloseHandle(otherProgram);

  std::ifstream file(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    // For a line without a space, find gives npos and adding 1 wraps to 0, so the whole line is
    // kept and the comparison shows it.
    lines.push_back(line.substr(line.find(' ') + 1));  // without the time
  }
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    expected.push_back(c.logged);
  }
  expected.push_back("info port: COM8 (scripted card) opened");
  EXPECT_EQ(lines, expected);
  // The reader is closed and the log pointed elsewhere before the folder is removed, because
  // Windows does not delete a file that is still open in the ordinary way.
  file.close();
  SetEventLogPath("-");
  std::filesystem::remove_all(folder);
}

// An adapter plugged in after the window opened is found at the link's next
// check; a port that failed otherwise, or was closed, is left alone.
TEST_F(BusPortTest, AbsentNamedPortIsOpenedOnceItsDeviceAppears) {
  EXPECT_FALSE(OpenBusPortByText("COM5"));
  EXPECT_FALSE(BusLinkReady());
  EXPECT_FALSE(BusLinkReady());
  ExpectNoPortOpen();
  // One attempt by the open itself and one by each of the two link checks; with no port open, none
  // of them reaches a resynchronisation.
  EXPECT_EQ(missingPortAttempts[5], 3);
  EXPECT_EQ(BusCounters.Resyncs, 0);

  DetachPortDevice(5);
  // The single answer is enough, as the check that opens the port also synchronises it.
  const auto card = CardOn(5, 1);
  EXPECT_TRUE(BusLinkReady());
  EXPECT_EQ(BusState, kBusOk);
  EXPECT_STREQ(CurrentPortName, "COM5");
  EXPECT_EQ(card->OpenCount(), 1);

  const auto denied = CardOn(6, 1);
  denied->FailOpensWith(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(OpenBusPortByText("COM6"));
  // From here COM6 would open and answer, so the open count of 0 proves that a refused port is not
  // tried again.
  denied->FailOpensWith(0);
  EXPECT_FALSE(BusLinkReady());
  EXPECT_EQ(denied->OpenCount(), 0);

  EXPECT_FALSE(OpenBusPortByText("COM9"));
  // Closing ends the wait for the absent COM9: the check after it adds no attempt to the first
  // one.
  CloseBusPort();
  EXPECT_FALSE(BusLinkReady());
  EXPECT_EQ(missingPortAttempts[9], 1);
}

// While an adapter is away its line operations fail; the link sees a card
// that stopped answering, with the same states and counters.
TEST_F(BusPortTest, UnpluggedCardLooksLikeACardThatStoppedAnswering) {
  const auto card = CardOn(3, 1);
  ASSERT_TRUE(OpenBusPortByText("COM3"));
  card->SetPluggedIn(false);
  EXPECT_EQ(BusTransferWord(0x123), -1);
  EXPECT_EQ(BusState, kBusSyncPoint1);
  // Opening has already counted one successful resynchronisation, so the check is measured against
  // a copy: one more tried, none more successful.
  const BusCounterSet before = BusCounters;
  EXPECT_FALSE(BusLinkReady());
  EXPECT_EQ(BusState, kBusHardwareFailure);
  EXPECT_EQ(BusCounters.Resyncs, before.Resyncs + 1);
  EXPECT_EQ(BusCounters.ResyncOk, before.ResyncOk);

  card->SetPluggedIn(true);
  card->AnswerResync(0);
  EXPECT_TRUE(BusLinkReady());
  // The handle survives the unplugging; the link recovers by resynchronising on it, not by opening
  // the port again.
  EXPECT_EQ(card->OpenCount(), 1);
}

}  // namespace
