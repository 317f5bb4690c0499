// Linux: an adapter whose driver reports the modem lines late, found through
// the device tree below /sys, is told once in the status and the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "buslink/bus_port.h"
#include "engine/run_control.h"
#include "platform/log/event_log.h"
#include "platform/serial/port_driver.h"
#include "platform/serial/serial.h"
#include "station/station.h"
#include "tests/station/station_fixture.h"

namespace {

TEST_F(StationQueueTest, AdaptersThatReportTheirLinesLateAreToldOnceInTheStatusAndTheLog) {
  const struct {
    const char* driver;
    const char* told;  // the adapter the message names; nullptr: none
  } cases[] = {
      {"ch341-uart", "ch341"}, {"pl2303", "pl2303"}, {"ftdi_sio", nullptr}, {"cp210x", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    // Each driver gets a tree of its own, so no link from an earlier case can be found.
    const std::filesystem::path tree = folder_ + "/sys-" + c.driver;
    const std::filesystem::path device = tree / "devices/usb1/ttyUSB0";
    std::filesystem::create_directories(device);
    std::filesystem::create_directories(tree / "bus/usb-serial/drivers" / c.driver);
    std::filesystem::create_directories(tree / "class/tty/ttyUSB0");
    // Two links lead to the driver: the tty's device entry points to the device, whose driver
    // entry points to the folder bearing the driver's name.
    std::filesystem::create_directory_symlink(device, tree / "class/tty/ttyUSB0/device");
    std::filesystem::create_directory_symlink(tree / "bus/usb-serial/drivers" / c.driver,
                                              device / "driver");
    SetDeviceTreeRoot(tree.c_str());
    // The fixture has already opened the port without a device path. It is closed and attached
    // again with one, whose last part matches the tty's name in the tree.
    CloseBusPort();
    AttachPortDevice(kPort, OpenGatedLine, "/dev/ttyUSB0");
    InitEngine();
    ASSERT_TRUE(OpenBusPort(kPort));
    // Removes the previous case's log, so the search at the end sees only this case's lines.
    std::filesystem::remove(folder_ + "/events.log");
    SetEventLogPath((folder_ + "/events.log").c_str());
    seen.clear();

    Start(StationMode::Stepped, 1);
    // Three passes on one open port give the message the chance to be repeated.
    for (DWORD time : {0u, 60u, 120u}) {
      ServiceNextChannel(1, time);
    }
    // The condition holds at once, so this takes the reports already queued and returns without
    // waiting.
    TakeReportsUntil([] { return true; });
    std::vector<std::string> expected = {"status Connected..", "link up COM7"};
    const std::string told = c.told == nullptr
                                 ? std::string()
                                 : std::string("COM7 (/dev/ttyUSB0): a ") + c.told +
                                       " adapter reports its lines late; the card will be "
                                       "misread: use an FTDI or CP210x adapter or a PCI/PCIe port";
    if (!told.empty()) {
      expected.push_back("status " + told);
    }
    // Comparing the whole list catches a second telling as well as a missing one.
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(LogText().find(" warning link: " + told + "\n") != std::string::npos,
              !told.empty())
        << LogText();
  }
}

}  // namespace
