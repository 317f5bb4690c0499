// The notices of run events: raised by the windows' side, sent by threads of
// their own, one for each way configured (desktop, hook, mail), so that
// neither a slow way nor a server that never answers is in anyone's way.
// Without any way configured nothing is started and a raised notice is
// dropped at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "notify/mail_delivery.h"
#include "notify/notice.h"
#include "notify/notify_config.h"

struct NoticeTimings {
  // Notices of the same kind and channel this close after one that went out
  // wait for the end of the window and go out as one.
  std::chrono::milliseconds mergeWindow;
  // A failed delivery is tried again this long after its first failure.
  std::chrono::milliseconds retryAfter[3];
  std::chrono::milliseconds hookLimit;  // then the hook is killed
  MailTimeouts mail;
};

// A minute's merging, three retries within ten minutes, a hook killed after
// 30 s, a mail given up after 30 s without a connection or 2 minutes in all.
NoticeTimings DefaultNoticeTimings();
// For tests, before StartNotices: shorter waits than a minute.
void SetNoticeTimings(const NoticeTimings& timings);

// Starts one sender for each way configured; false, starting nothing, when
// none is.
bool StartNotices(const NotifyConfig& config);
bool NoticesStarted();

// Hands a notice to every way whose events include it, without waiting for
// any. Line breaks and other control characters in `text` become blanks.
// `channel` is 0 for the station as a whole.
void RaiseNotice(NoticeEvent event, int16_t channel, const char* text);

// Sends what has not been tried yet, waiting `limit` at most, drops what
// waits for a retry (each with a log line) and ends the senders.
void StopNotices(std::chrono::milliseconds limit);

struct WayOutcome {
  const char* way;  // "desktop", "hook" or "mail"
  DeliveryResult result;
};

// One delivery of `notice` by every way configured, whatever their events,
// in the calling thread, without retries: what --test-notify does.
std::vector<WayOutcome> DeliverEveryWay(const NotifyConfig& config, const Notice& notice);
