// Notices in the taskbar's notification area: the texts cut to the area's
// fields, notices of every kind accepted, and the sender's retries of a way
// that fails (mail, not available on Windows) beside one that works.
#include "notify/desktop_notice.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "notify/notices.h"
#include "notify/windows/notice_area_text.h"
#include "tests/notify/notify_test_files.h"

namespace {

using namespace std::chrono_literals;
using notify_test::TestFolder;

TEST(NoticeAreaTextTest, TextsAreCutOnACharactersBoundaryWithAnEllipsis) {
  const std::string ae = "\xC3\xA4";               // U+00E4, two bytes, one unit
  const std::string euro = "\xE2\x82\xAC";         // U+20AC, three bytes, one unit
  const std::string face = "\xF0\x9F\x98\x80";     // U+1F600, four bytes, two units
  const std::wstring wideFace = L"\U0001F600";
  std::string aes;
  std::wstring wideAes;
  for (int i = 0; i < 100; ++i) aes += ae, wideAes += L'\u00E4';
  struct Case {
    const char* what;
    std::string text;
    size_t capacity;
    std::wstring expected;
  };
  const Case cases[] = {
      {"fits", "Run ended " + euro, 64, L"Run ended \u20AC"},
      {"63 units fill 64", std::string(62, 'a') + ae, 64, std::wstring(62, L'a') + L'\u00E4'},
      {"64 units are cut", std::string(63, 'a') + ae, 64, std::wstring(62, L'a') + L'\u2026'},
      {"units, not bytes, count", aes, 64, wideAes.substr(0, 62) + L'\u2026'},
      {"a pair across the cut stays whole", std::string(61, 'a') + face + "b", 64,
       std::wstring(61, L'a') + L'\u2026'},
      {"a pair before the cut stays", std::string(60, 'a') + face + "bc", 64,
       std::wstring(60, L'a') + wideFace + L'\u2026'},
      {"the longer field", std::string(300, 'x') + euro, 256, std::wstring(254, L'x') + L'\u2026'},
      {"code page bytes", "profile \"Zelle \xE4\"", 64, L"profile \"Zelle \u00E4\""},
      {"empty", "", 64, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring cut = NoticeAreaText(c.text, c.capacity);
    EXPECT_TRUE(cut == c.expected) << cut.size() << " units";
    EXPECT_LT(cut.size(), c.capacity);
  }
}

class DesktopNoticeWindowsTest : public ::testing::Test {
 protected:
  // Wine shows its notification area on an X display; Windows has its own.
  void SetUp() override {
    const bool underWine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (underWine && std::getenv("DISPLAY") == nullptr) {
      GTEST_SKIP() << "under Wine without an X display: no notification area to show notices in";
    }
    // Wine starts its taskbar with the first window asked for, a moment
    // later; the retries of a real session would cover that moment.
    for (int look = 0; look < 600 && FindWindowW(L"Shell_TrayWnd", nullptr) == nullptr; ++look) {
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(FindWindowW(L"Shell_TrayWnd", nullptr), nullptr) << "no taskbar came up";
  }
};

// Run as its own program, the test's thread is the one that shows them all.
TEST_F(DesktopNoticeWindowsTest, NoticesOfEveryKindAreShown) {
  const std::string longText = std::string(400, 'v') + " \xE2\x82\xAC";
  for (int event = 0; event < kNoticeEventCount; ++event) {
    const Notice notice{static_cast<NoticeEvent>(event), 1, longText, event % 2 + 1};
    SCOPED_TRACE(NoticeEventName(notice.event));
    const DeliveryResult result = ShowDesktopNotice(notice);
    EXPECT_TRUE(result.delivered) << result.reason;
    EXPECT_EQ(result.reason, "");
  }
}

TEST_F(DesktopNoticeWindowsTest, TheSenderRetriesTheMailAndShowsTheNotice) {
  TestFolder folder("notify-windows");
  NoticeTimings timings = DefaultNoticeTimings();
  timings.mergeWindow = 300ms;
  timings.retryAfter[0] = 50ms;
  timings.retryAfter[1] = 100ms;
  timings.retryAfter[2] = 150ms;
  SetNoticeTimings(timings);
  NotifyConfig config;
  config.desktop = {true, kAllNoticeEvents};
  config.mail = {true, "smtps://mail.lab.example", "s@lab.example", {"o@lab.example"}, "s",
                 "pw-42", EventBit(NoticeEvent::kHalted)};
  ASSERT_TRUE(StartNotices(config));
  RaiseNotice(NoticeEvent::kHalted, 2, "halted");
  RaiseNotice(NoticeEvent::kEnded, 1, "ended");
  for (int look = 0; look < 3000 && folder.LogLines("dropped").empty(); ++look) {
    std::this_thread::sleep_for(10ms);
  }
  StopNotices(5s);
  SetNoticeTimings(DefaultNoticeTimings());

  EXPECT_EQ(folder.LogLines("desktop: halted notice of channel2 delivered").size(), 1u)
      << folder.Log();
  EXPECT_EQ(folder.LogLines("desktop: ended notice of channel1 delivered").size(), 1u);
  EXPECT_EQ(folder.LogLines("mail: ended").size(), 0u);
  EXPECT_EQ(folder.LogLines("mail: halted notice of channel2 not delivered: mail is not available "
                            "on Windows yet; 3 retries follow")
                .size(),
            1u);
  EXPECT_EQ(folder.LogLines("mail: halted notice of channel2 dropped after 3 retries").size(), 1u);
  EXPECT_EQ(folder.Log().find("pw-42"), std::string::npos);
}

}  // namespace
