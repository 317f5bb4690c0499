// Which driver drives a port's device, read from a device tree of the test's
// own: the tty's name is that of the node its path leads to, so a by-id link
// finds the adapter's driver too.
#include "platform/serial/port_driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class PortDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "telvorant-sysfs-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    SetDeviceTreeRoot((root_ / "sys").c_str());
  }
  void TearDown() override {
    SetDeviceTreeRoot(nullptr);
    fs::remove_all(root_);
  }

  // /sys/class/tty/<tty>/device/driver leading to the driver's folder, as
  // the kernel links it.
  void DriveBy(const std::string& tty, const std::string& driver) {
    const fs::path device = root_ / "sys/devices/usb1/1-1/1-1:1.0" / tty;
    const fs::path drivers = root_ / "sys/bus/usb-serial/drivers" / driver;
    fs::create_directories(device);
    fs::create_directories(drivers);
    fs::create_directories(root_ / "sys/class/tty" / tty);
    fs::create_directory_symlink(device, root_ / "sys/class/tty" / tty / "device");
    fs::create_directory_symlink(drivers, device / "driver");
  }

  fs::path root_;
};

TEST_F(PortDriverTest, TheDriverIsTheLastPartOfTheTtysDriverLink) {
  DriveBy("ttyUSB0", "ch341-uart");
  DriveBy("ttyUSB1", "ftdi_sio");
  fs::create_directories(root_ / "dev/serial/by-id");
  std::ofstream(root_ / "dev/ttyUSB1").put('\0');
  const fs::path byId = root_ / "dev/serial/by-id/usb-FTDI_FT232R-if00-port0";
  fs::create_symlink(root_ / "dev/ttyUSB1", byId);

  const struct {
    std::string path;
    const char* driver;  // nullptr: none found
  } cases[] = {
      {"/dev/ttyUSB0", "ch341-uart"},
      {byId.string(), "ftdi_sio"},
      {"/dev/ttyUSB7", nullptr},  // no such tty in the tree
      {"simulator", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    PortDriverName driver = "unchanged";
    EXPECT_EQ(FindPortDriver(c.path.c_str(), driver), c.driver != nullptr);
    EXPECT_STREQ(driver, c.driver != nullptr ? c.driver : "unchanged");
  }
}

}  // namespace
