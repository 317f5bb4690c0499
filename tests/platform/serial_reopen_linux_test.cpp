// A serial adapter that goes away and comes back. A pty pair stands for the
// adapter: its slave is the device, reached through a symbolic link as the
// /dev/serial/by-id/ names are, and closing the master hangs the slave up as
// unplugging a USB adapter hangs up its tty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/last_error.h"
#include "platform/serial/serial.h"
#include "platform/linux/serial/tty_port_device.h"

namespace {

class SerialReopenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/telvorant-adapter-XXXXXX";
    folder_ = mkdtemp(pattern);
    link_ = folder_ + "/usb-adapter";
  }
  void TearDown() override {
    Unplug();
    std::filesystem::remove_all(folder_);
  }

  // A new pty behind the link, replacing whatever the link named; the device
  // number of its slave.
  dev_t PlugIn() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    const std::string staging = link_ + ".new";
    EXPECT_EQ(symlink(slave.c_str(), staging.c_str()), 0);
    EXPECT_EQ(rename(staging.c_str(), link_.c_str()), 0);
    if (master_ >= 0) {
      spare_ = master_;
    }
    master_ = master;
    struct stat node {};
    EXPECT_EQ(stat(slave.c_str(), &node), 0);
    return node.st_rdev;
  }

  void Unplug() {
    for (int* master : {&master_, &spare_}) {
      if (*master >= 0) {
        close(*master);
        *master = -1;
      }
    }
    unlink(link_.c_str());
  }

  static dev_t OpenNode(const TtyPortDevice& device) {
    struct stat node {};
    return fstat(device.Descriptor(), &node) == 0 ? node.st_rdev : 0;
  }

  std::string folder_;
  std::string link_;
  int master_ = -1;
  int spare_ = -1;
};

TEST_F(SerialReopenTest, UnpluggedAdapterIsOpenedAgainWhenItComesBack) {
  const dev_t first = PlugIn();
  std::unique_ptr<PortDevice> opened = OpenTtyPortDevice(link_);
  ASSERT_NE(opened, nullptr);
  auto& device = static_cast<TtyPortDevice&>(*opened);
  EXPECT_EQ(OpenNode(device), first);

  Unplug();
  DWORD status = 0xFF;
  for (int operation = 0; operation < 3; ++operation) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(device.ModemStatus(status));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_FALSE(device.SetDtr(true));
  }
  EXPECT_EQ(device.Descriptor(), -1);

  const dev_t second = PlugIn();
  device.SetRts(true);  // a pty has no modem lines: the call fails, but on the new node
  EXPECT_EQ(OpenNode(device), second);
}

TEST_F(SerialReopenTest, AnotherDeviceAtThePathReplacesTheOldOne) {
  PlugIn();
  std::unique_ptr<PortDevice> opened = OpenTtyPortDevice(link_);
  ASSERT_NE(opened, nullptr);
  auto& device = static_cast<TtyPortDevice&>(*opened);

  // The old device stays alive; only the path now names a new one.
  const dev_t replacement = PlugIn();
  device.SetDtr(true);
  EXPECT_EQ(OpenNode(device), replacement);
  // The new node is held as exclusively as the first was.
  EXPECT_EQ(OpenTtyPortDevice(link_), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
}

}  // namespace
