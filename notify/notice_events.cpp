#include "notify/notice_events.h"

namespace {

constexpr NoticeEventInfo kNoticeEvents[kNoticeEventCount] = {
    {NoticeEvent::kEnded, "ended", "Run ended", false},
    {NoticeEvent::kHalted, "halted", "Channel halted", true},
    {NoticeEvent::kLinkLost, "link-lost", "Card link lost", true},
    {NoticeEvent::kLinkBack, "link-back", "Card link back", false},
    {NoticeEvent::kNotWritten, "not-written", "Data not written", false},
    {NoticeEvent::kWrittenAgain, "written-again", "Data written again", false},
    {NoticeEvent::kResumeWaiting, "resume-waiting", "Runs wait for a resume answer", false},
    {NoticeEvent::kSignalExit, "signal-exit", "Ended on a signal with channels running", false},
    {NoticeEvent::kTest, "test", "Test notice", false},
};

}  // namespace

const NoticeEventInfo& NoticeEventInfoOf(NoticeEvent event) {
  return kNoticeEvents[static_cast<int>(event)];
}

const char* NoticeEventName(NoticeEvent event) { return NoticeEventInfoOf(event).name; }

bool NoticeEventByName(std::string_view name, NoticeEvent& event) {
  for (const NoticeEventInfo& info : kNoticeEvents) {
    if (name == info.name) {
      event = info.event;
      return true;
    }
  }
  return false;
}
