/*
 * Checks which device a COM number reaches through the Win32 serial calls on Linux: an attached
 * device first, then the ports file's entry, then a default tty. An opener runs when CreateFileA
 * opens the port and makes a fake device that writes what is done to it into the fixture's log.
 * The tests read that log to learn which device answered and in what order. The port map outlives
 * a single test, so it is reset before and after each one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/files.h"
#include "platform/log/event_log.h"
#include "platform/serial/port_text.h"
#include "platform/serial/serial.h"

namespace {

// A port device that logs what is done to it under its name.
class FakePortDevice : public PortDevice {
 public:
  // Holds the caller's log by reference, so the vector must outlive the device, and a port left
  // open past its test would write to a dead one.
  FakePortDevice(std::string name, std::vector<std::string>& log, DWORD status)
      : name_(std::move(name)), log_(log), status_(status) {}
  // The entry shows the moment the port lets go of its device, which is how a test sees
  // CloseHandle release it.
  ~FakePortDevice() override { log_.push_back(name_ + " closed"); }
  bool SetDtr(bool asserted) override {
    log_.push_back(name_ + (asserted ? " DTR on" : " DTR off"));
    return true;
  }
  bool SetRts(bool asserted) override {
    log_.push_back(name_ + (asserted ? " RTS on" : " RTS off"));
    return true;
  }
  bool ModemStatus(DWORD& status) override {
    log_.push_back(name_ + " status");
    status = status_;
    return true;
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
  DWORD status_;
};

class SerialPortMapTest : public ::testing::Test {
 protected:
  // The map is reset before "fake" is registered, so each test starts with that kind and without
  // another test's ports.
  void SetUp() override {
    ResetPortMap();
    char pattern[] = "/tmp/telvorant-ports-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable
    // array and not a literal.
    folder_ = mkdtemp(pattern);
    RegisterPortDeviceKind("fake", Opener("kind"));
  }
  void TearDown() override {
    ResetPortMap();
    std::filesystem::remove_all(folder_);
  }

  // Makes a new device at each call, with the name and status copied but the log reached through
  // the fixture. The opener must therefore not run after the fixture is gone.
  PortOpener Opener(const std::string& name, DWORD status = MS_CTS_ON) {
    return [this, name, status] { return std::make_unique<FakePortDevice>(name, log_, status); };
  }

  // The temporary stream is closed at the end of its statement, so the text is on disk before the
  // path is returned. Writing the same name again replaces the file, and a folder within the name
  // must already exist.
  std::string PortsFile(const std::string& text, const char* name = "ports") {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  static HANDLE OpenPort(const std::string& deviceName) {
    return CreateFileA(deviceName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  }

  // The name of the device behind the port, or "none" when it does not open.
  std::string DeviceBehind(int portNumber) {
    HANDLE port = OpenPort("\\\\.\\COM" + std::to_string(portNumber));
    if (port == INVALID_HANDLE_VALUE) {
      return "none";
    }
    // Clearing after the open makes the DTR call's entry the first one. For the device "kind" the
    // log then holds "kind DTR on" and "kind closed", and the text before the first space is
    // "kind". Device names used here must therefore contain no space.
    log_.clear();
    EscapeCommFunction(port, SETDTR);
    CloseHandle(port);
    // The "?" tells a port that opened without reaching a fake device from one that did not open.
    const std::string first = log_.empty() ? "?" : log_.front();
    return first.substr(0, first.find(' '));
  }

  std::string folder_;
  std::vector<std::string> log_;
};

TEST_F(SerialPortMapTest, LineOperationsReachTheDeviceOneToOne) {
  AttachPortDevice(4, Opener("card", MS_CTS_ON | MS_DSR_ON));
  HANDLE port = OpenPort("\\\\.\\COM4");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);

  EXPECT_TRUE(EscapeCommFunction(port, SETDTR));
  EXPECT_TRUE(EscapeCommFunction(port, CLRDTR));
  EXPECT_TRUE(EscapeCommFunction(port, SETRTS));
  EXPECT_TRUE(EscapeCommFunction(port, CLRRTS));
  DWORD status = 0;
  EXPECT_TRUE(GetCommModemStatus(port, &status));
  EXPECT_EQ(status, MS_CTS_ON | MS_DSR_ON);
  // None of these codes may touch the device: the exact log compared below has no room for an
  // extra entry.
  for (const DWORD unknown : {0u, 1u, 2u, 7u, 8u, 9u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(EscapeCommFunction(port, unknown)) << unknown;
  }
  EXPECT_TRUE(CloseHandle(port));

  const std::vector<std::string> expected = {"card DTR on",  "card DTR off", "card RTS on",
                                             "card RTS off", "card status",  "card closed"};
  EXPECT_EQ(log_, expected);

  // A closed port is refused and its device is not reached again.
  EXPECT_FALSE(EscapeCommFunction(port, SETDTR));
  // Preset to a nonzero value so that the zero below proves the failed call cleared it.
  status = 0xFF;
  EXPECT_FALSE(GetCommModemStatus(port, &status));
  EXPECT_EQ(status, 0u);
  EXPECT_FALSE(CloseHandle(port));
  EXPECT_EQ(log_, expected);
}

TEST_F(SerialPortMapTest, DefaultDevicePathsCoverThreeBlocksOf32) {
  // Each block's edges are tried: 32 gives ttyS31 (32 - 1), 33 gives ttyUSB0 (33 - 33) and 96
  // gives ttyACM31 (96 - 65). Ports 97 to 127 are valid but have no default, so they give an empty
  // path just as numbers out of range do.
  const std::pair<int, const char*> cases[] = {
      {1, "/dev/ttyS0"},    {32, "/dev/ttyS31"},  {33, "/dev/ttyUSB0"}, {64, "/dev/ttyUSB31"},
      {65, "/dev/ttyACM0"}, {96, "/dev/ttyACM31"}, {97, ""},           {127, ""},
      {0, ""},              {-1, ""},              {128, ""},
  };
  for (const auto& [portNumber, path] : cases) {
    EXPECT_EQ(DefaultPortDevicePath(portNumber), path) << portNumber;
  }
}

TEST_F(SerialPortMapTest, OnlyComOneTo127AreOpened) {
  // With a device attached to each valid number, a refusal below can only come from how the name
  // is read, not from a port that has nothing behind it.
  for (int portNumber = 1; portNumber <= 127; ++portNumber) {
    AttachPortDevice(portNumber, Opener("COM" + std::to_string(portNumber)));
  }
  // Attaching outside the range must not make these numbers openable; both names are among the
  // refused ones.
  AttachPortDevice(0, Opener("COM0"));
  AttachPortDevice(128, Opener("COM128"));

  const char* refused[] = {"\\\\.\\COM0",  "\\\\.\\COM128", "\\\\.\\COM",   "\\\\.\\COM01",
                           "\\\\.\\COM1x", "\\\\.\\COM-1",  "\\\\.\\COM+1", "\\\\.\\COM 1",
                           "\\\\.\\LPT1",  "\\\\.\\COM1000", "\\\\COM1",    "\\\\.\\\\COM1",
                           "\\\\.\\Com1"};
  for (const char* name : refused) {
    EXPECT_EQ(OpenPort(name), INVALID_HANDLE_VALUE) << name;
  }
  // A device made and dropped during a refused open would have logged "closed", so an empty log
  // means none was made.
  EXPECT_TRUE(log_.empty());

  // The prefix may be all capitals or all small letters, while the mixed "Com1" is refused above.
  const std::pair<const char*, const char*> opened[] = {
      {"\\\\.\\COM1", "COM1"}, {"\\\\.\\COM127", "COM127"}, {"\\\\.\\com12", "COM12"}};
  for (const auto& [name, device] : opened) {
    HANDLE port = OpenPort(name);
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << name;
    // Drops the previous round's "closed" entry, which would otherwise be at the front.
    log_.clear();
    EXPECT_TRUE(EscapeCommFunction(port, SETRTS));
    EXPECT_TRUE(CloseHandle(port));
    EXPECT_EQ(log_.front(), std::string(device) + " RTS on");
  }
}

// One reading of "COMn" for device names, the ports file and the command line.
TEST_F(SerialPortMapTest, PortTextsReadTheSameEverywhere) {
  // A 0 marks a text that must be refused in all three places: the number reads as 0, the ports
  // file fails to load and the port does not open.
  const std::pair<const char*, int> cases[] = {
      {"COM1", 1},   {"com1", 1},   {"COM127", 127}, {"com99", 99}, {"Com1", 0},
      {"cOM1", 0},   {"COM01", 0},  {"COM0", 0},     {"COM+1", 0},  {"COM-1", 0},
      {"COM 1", 0},  {"COM1 2", 0}, {"COM128", 0},   {"COM1000", 0},
      {"COM", 0},    {"COM1x", 0},  {"LPT1", 0},     {"", 0},
  };
  for (const auto& [text, number] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ComPortNumber(text), number);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadPortsFile(PortsFile(std::string(text) + "=fake\n")), number != 0);
    // Ends the capture and discards the report of a bad line; googletest allows one stderr capture
    // at a time, so it must end before the next round.
    testing::internal::GetCapturedStderr();
    if (number != 0) {
      EXPECT_EQ(DeviceBehind(number), "kind");
    }
    const HANDLE port = OpenPort(std::string("\\\\.\\") + text);
    EXPECT_EQ(port != INVALID_HANDLE_VALUE, number != 0);
    CloseHandle(port);
  }
}

TEST_F(SerialPortMapTest, AttachedDeviceComesBeforeThePortsFileBeforeTheDefault) {
  // COM100 has no default tty and COM1 has one, so the pair shows both what an entry adds and what
  // it overrides.
  ASSERT_TRUE(LoadPortsFile(PortsFile("COM100=fake\nCOM1=/nonexistent/tty\n")));

  EXPECT_EQ(DeviceBehind(100), "kind");
  // A path in the ports file replaces the default tty, even when it fails.
  EXPECT_EQ(DeviceBehind(1), "none");

  AttachPortDevice(100, Opener("attached"));
  AttachPortDevice(1, Opener("attached"));
  EXPECT_EQ(DeviceBehind(100), "attached");
  EXPECT_EQ(DeviceBehind(1), "attached");

  // Detaching uncovers the ports file's entry again, so attaching hid that entry without erasing
  // it.
  DetachPortDevice(100);
  EXPECT_EQ(DeviceBehind(100), "kind");
  DetachAllPortDevices();
  EXPECT_EQ(DeviceBehind(1), "none");

  // A later ports file replaces the earlier one's entries.
  ASSERT_TRUE(LoadPortsFile(PortsFile("COM101=fake\n", "other")));
  // COM100 lies above the default blocks, so once its entry is gone nothing is left to open.
  EXPECT_EQ(DeviceBehind(100), "none");
  EXPECT_EQ(DeviceBehind(101), "kind");
}

TEST_F(SerialPortMapTest, DeviceTextNamesWhatTheMapWouldOpen) {
  ASSERT_TRUE(LoadPortsFile(PortsFile("COM100=fake\nCOM2=/dev/serial/by-id/usb-x\n")));
  // The third argument is the text shown for an attached device, since an opener has no path of
  // its own to show.
  AttachPortDevice(1, Opener("attached"), "simulator");
  const std::pair<int, const char*> cases[] = {
      {1, "simulator"}, {2, "/dev/serial/by-id/usb-x"}, {3, "/dev/ttyS2"},
      {33, "/dev/ttyUSB0"}, {100, "fake"}, {97, "no device"}, {0, "no device"}, {128, "no device"},
  };
  for (const auto& [port, text] : cases) {
    SCOPED_TRACE(port);
    EXPECT_EQ(PortDeviceText(port), text);
  }
  // The ports file has no line for COM1, so the text falls through to the default tty.
  DetachPortDevice(1);
  EXPECT_EQ(PortDeviceText(1), "/dev/ttyS0");
}

TEST_F(SerialPortMapTest, DeviceThatCannotOpenFailsThePort) {
  AttachPortDevice(107, [] { return std::unique_ptr<PortDevice>(); });
  EXPECT_EQ(OpenPort("\\\\.\\COM107"), INVALID_HANDLE_VALUE);

  // An unknown kind does not fail the load; the failure shows only when the port is opened.
  ASSERT_TRUE(LoadPortsFile(PortsFile("COM108=unregistered\n")));
  EXPECT_EQ(DeviceBehind(108), "none");
}

TEST_F(SerialPortMapTest, BadPortsFileLinesAreReportedAndSkipped) {
  const std::string path = PortsFile(
      "# station ports\n"
      "\n"
      "COM102 = fake\n"
      "COM0=/dev/ttyS0\n"
      "COM3\n"
      "COM9=relative/tty\n"
      "COM10=$(touch /tmp/telvorant-owned)\n"
      "  com111=fake  \r\n"
      "LPT1=/dev/lp0\n"
      "COM12=\n");
  testing::internal::CaptureStderr();
  // False means that some line was bad, yet the good lines take effect, as the two device checks
  // below confirm.
  EXPECT_FALSE(LoadPortsFile(path));
  const std::string errors = testing::internal::GetCapturedStderr();

  for (const int badLine : {4, 5, 6, 7, 9, 10}) {
    EXPECT_NE(errors.find(path + ", line " + std::to_string(badLine) + ":"), std::string::npos)
        << errors;
  }
  for (const int goodLine : {1, 2, 3, 8}) {
    EXPECT_EQ(errors.find(path + ", line " + std::to_string(goodLine) + ":"), std::string::npos)
        << errors;
  }
  EXPECT_EQ(DeviceBehind(102), "kind");
  EXPECT_EQ(DeviceBehind(111), "kind");
  // The device text of COM10 holds a shell command, and the file it would create must not appear.
  EXPECT_FALSE(std::filesystem::exists("/tmp/telvorant-owned"));
}

// A device that is neither a path nor a known kind is kept (its port then
// fails) but warned of; the log says where every configured port points.
TEST_F(SerialPortMapTest, PortsFileWarnsOfARelativeDeviceAndLogsEachPort) {
  const std::string path = PortsFile("COM7=ttyUSB0\nCOM8=fake\nCOM9=/dev/ttyUSB1\n");
  const std::string log = folder_ + "/log";
  SetEventLogPath(log.c_str());
  testing::internal::CaptureStderr();
  EXPECT_TRUE(LoadPortsFile(path));
  const std::string errors = testing::internal::GetCapturedStderr();
  SetEventLogPath("-");

  // The whole of stderr is compared, so COM8 and COM9 must draw no warning and the lines saying
  // where each port points must go to the log alone.
  EXPECT_EQ(errors, "telvorant: ports file " + path +
                        ", line 1: warning: COM7=ttyUSB0 is not an absolute device path (such as "
                        "/dev/ttyUSB0)\n");
  EXPECT_EQ(PortDeviceText(7), "ttyUSB0");
  EXPECT_EQ(DeviceBehind(7), "none");
  std::ifstream file(log);
  std::string logged((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const std::string& line : {"COM7 is ttyUSB0 (ports file " + path + ")",
                                  "COM8 is fake (ports file " + path + ")",
                                  "COM9 is /dev/ttyUSB1 (ports file " + path + ")",
                                  "warning ports: ports file " + path + ", line 1: COM7=ttyUSB0"}) {
    EXPECT_NE(logged.find(line), std::string::npos) << line << "\n" << logged;
  }
}

TEST_F(SerialPortMapTest, PortsFileIsFoundInTheConfigFolder) {
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = savedConfig != nullptr ? savedConfig : "";
  setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);

  // A missing file is accepted only at the default place; a path given by the caller must exist,
  // as the "/missing" case shows.
  EXPECT_TRUE(LoadPortsFile());  // no file there yet: no overrides, no error
  std::filesystem::create_directory(folder_ + "/telvorant");
  PortsFile("COM120=fake\n", "telvorant/ports");
  EXPECT_TRUE(LoadPortsFile());
  EXPECT_EQ(DeviceBehind(120), "kind");

  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadPortsFile(folder_ + "/missing"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(folder_ +
                                                        "/missing: No such file or directory"),
            std::string::npos);

  // The environment is shared by the whole process, so it is put back for later tests, and a
  // variable that was unset is removed rather than left empty.
  if (savedConfig != nullptr) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST_F(SerialPortMapTest, GetCommModemStatusWithoutAPlaceForTheResultFails) {
  AttachPortDevice(3, Opener("card"));
  HANDLE port = OpenPort("\\\\.\\COM3");
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  // The null pointer must be refused without harming the port, which still closes normally
  // afterwards.
  EXPECT_FALSE(GetCommModemStatus(port, nullptr));
  EXPECT_TRUE(CloseHandle(port));
}

}  // namespace
