// The event log's rotation on Windows, where another program can refuse a
// move that Linux would make: a file it holds open without sharing its
// deletion can be neither moved nor replaced.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/event_log_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST_F(EventLogTest, RotationRefusedByAnotherProgramsHoldKeepsTheOldFiles) {
  for (const char* held : {"station.log.3", "station.log.1", "station.log"}) {
    SCOPED_TRACE(held);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const fs::path log = FullLogBesideAnOlderOne();
    std::ofstream(folder_ / "station.log.2", std::ios::binary) << "old 2\n";
    std::ofstream(folder_ / "station.log.3", std::ios::binary) << "old 3\n";
    const HANDLE holder =
        CreateFileW((folder_ / held).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ExpectRotationGivenUp(log);
    CloseHandle(holder);
    // Only the oldest file, which the rotation drops anyway, may be gone.
    const std::string kept = FileText(folder_ / "station.log.1") +
                             FileText(folder_ / "station.log.2") +
                             FileText(folder_ / "station.log.3");
    EXPECT_NE(kept.find("older\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("old 2\n"), std::string::npos) << kept;
    SetEventLogPath("-");
  }
}

}  // namespace
