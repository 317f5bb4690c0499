// The events a notice tells of, their names in notify.conf and in a hook's
// first argument, and what a desktop shows of each.
#pragma once

#include <cstdint>
#include <string_view>

enum class NoticeEvent : uint8_t {
  kEnded,
  kHalted,
  kLinkLost,
  kLinkBack,
  kNotWritten,
  kWrittenAgain,
  kResumeWaiting,
  kSignalExit,
  kTest,
};
inline constexpr int kNoticeEventCount = 9;

// One bit per event, bit n for the event of value n.
using NoticeEventSet = uint16_t;
inline constexpr NoticeEventSet kAllNoticeEvents = (1u << kNoticeEventCount) - 1;

inline constexpr NoticeEventSet EventBit(NoticeEvent event) {
  return static_cast<NoticeEventSet>(1u << static_cast<unsigned>(event));
}

struct NoticeEventInfo {
  NoticeEvent event;
  const char* name;     // as notify.conf and the hook spell it
  const char* summary;  // a desktop notice's title, a mail's subject start
  bool critical;        // shown as critical and kept until dismissed
};

const NoticeEventInfo& NoticeEventInfoOf(NoticeEvent event);
const char* NoticeEventName(NoticeEvent event);
// False for a name that is no event's.
bool NoticeEventByName(std::string_view name, NoticeEvent& event);
