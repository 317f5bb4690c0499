// The senders: one thread and one queue per way. A notice is tried when it
// is due; a failure is logged once, tried again on the retry schedule and
// dropped with a line after the last retry. A notice of the same kind and
// channel as one that went out less than a merge window ago waits for the
// window's end, and the ones raised meanwhile join it.
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "notify/command_hook.h"
#include "notify/desktop_notice.h"
#include "notify/notices.h"
#include "platform/log/event_log.h"
#include "platform/process/thread_signals.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kRetries = 3;

// Gets the time left before the senders must end (the wait of StopNotices),
// or a very long time while they need not.
using DeliverProc = std::function<DeliveryResult(const Notice&, milliseconds budget)>;

struct Pending {
  Notice notice;
  Clock::time_point due;
  int retries = 0;  // tries after the first
  Clock::time_point firstFailure;
};

struct LastTry {
  NoticeEvent event;
  int16_t channel;
  Clock::time_point at;
};

struct Way {
  const char* name;
  NoticeEventSet events;
  DeliverProc deliver;
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<Pending> pending;
  std::vector<LastTry> lastTries;
  bool stopping = false;
  Clock::time_point stopBy;
  std::thread sender;
};

NoticeTimings Timings = DefaultNoticeTimings();
std::vector<std::unique_ptr<Way>> Ways;

milliseconds Left(Clock::time_point until) {
  return std::max(milliseconds(0),
                  std::chrono::duration_cast<milliseconds>(until - Clock::now()));
}

bool SameKind(const Notice& notice, NoticeEvent event, int16_t channel) {
  return notice.event == event && notice.channel == channel;
}

std::string NoticeName(const Way& way, const Notice& notice) {
  std::string name = std::string(way.name) + ": " + NoticeEventName(notice.event) + " notice";
  if (notice.channel != 0) name += " of channel" + std::to_string(notice.channel);
  return name;
}

void NoteTry(Way& way, const Notice& notice, Clock::time_point at) {
  for (LastTry& last : way.lastTries) {
    if (last.event == notice.event && last.channel == notice.channel) {
      last.at = at;
      return;
    }
  }
  way.lastTries.push_back({notice.event, notice.channel, at});
}

// Called with the way's lock held, as every function below that takes a Way.
void Enqueue(Way& way, Notice notice) {
  for (Pending& waiting : way.pending) {
    if (waiting.retries == 0 && SameKind(waiting.notice, notice.event, notice.channel)) {
      waiting.notice.text = std::move(notice.text);
      ++waiting.notice.merged;
      return;
    }
  }
  const Clock::time_point now = Clock::now();
  Clock::time_point due = now;
  for (const LastTry& last : way.lastTries) {
    if (last.event == notice.event && last.channel == notice.channel &&
        now < last.at + Timings.mergeWindow) {
      due = last.at + Timings.mergeWindow;
    }
  }
  way.pending.push_back({std::move(notice), due, 0, {}});
  way.wake.notify_one();
}

void TakeResult(Way& way, Pending tried, const DeliveryResult& result) {
  const std::string name = NoticeName(way, tried.notice);
  if (result.delivered) {
    if (tried.retries == 0) {
      LogEvent(LogLevel::kInfo, "notify", "%s delivered", name.c_str());
    } else {
      LogEvent(LogLevel::kInfo, "notify", "%s delivered at retry %d", name.c_str(), tried.retries);
    }
    return;
  }
  if (tried.retries == 0) {
    LogEvent(LogLevel::kWarning, "notify", "%s not delivered: %s; %d retries follow", name.c_str(),
             result.reason.c_str(), kRetries);
    tried.firstFailure = Clock::now();
  }
  if (tried.retries == kRetries) {
    LogEvent(LogLevel::kError, "notify", "%s dropped after %d retries: %s", name.c_str(), kRetries,
             result.reason.c_str());
    return;
  }
  tried.due = tried.firstFailure + Timings.retryAfter[tried.retries];
  ++tried.retries;
  way.pending.push_back(std::move(tried));
}

// While stopping, only what was never tried is still tried.
std::vector<Pending>::iterator NextDue(Way& way) {
  if (way.stopping) {
    return std::find_if(way.pending.begin(), way.pending.end(),
                        [](const Pending& waiting) { return waiting.retries == 0; });
  }
  return std::min_element(way.pending.begin(), way.pending.end(),
                          [](const Pending& a, const Pending& b) { return a.due < b.due; });
}

void DropRetries(Way& way) {
  for (const Pending& waiting : way.pending) {
    LogEvent(LogLevel::kError, "notify", "%s dropped at the program's end, before its retry %d",
             NoticeName(way, waiting.notice).c_str(), waiting.retries);
  }
  way.pending.clear();
}

void Send(Way& way) {
  KeepTerminationSignalsOffThisThread();
  std::unique_lock lock(way.mutex);
  for (;;) {
    const auto next = NextDue(way);
    if (way.stopping && (next == way.pending.end() || Clock::now() >= way.stopBy)) {
      DropRetries(way);
      return;
    }
    if (next == way.pending.end()) {
      way.wake.wait(lock);
      continue;
    }
    if (!way.stopping && next->due > Clock::now()) {
      // A copy: the wait lets go of the lock, and a notice raised meanwhile
      // may move the pending ones.
      const Clock::time_point due = next->due;
      way.wake.wait_until(lock, due);
      continue;
    }
    Pending tried = std::move(*next);
    way.pending.erase(next);
    NoteTry(way, tried.notice, Clock::now());
    const milliseconds budget = way.stopping ? Left(way.stopBy) : milliseconds::max();
    lock.unlock();
    const DeliveryResult result = way.deliver(tried.notice, budget);
    lock.lock();
    TakeResult(way, std::move(tried), result);
  }
}

DeliveryResult DeliverByHook(const HookWay& hook, const Notice& notice, milliseconds budget) {
  return RunCommandHook(hook.command, notice, std::min(Timings.hookLimit, budget));
}

DeliveryResult DeliverByMail(const MailWay& mail, const Notice& notice, milliseconds budget) {
  const milliseconds whole = std::max(milliseconds(1), std::min(Timings.mail.whole, budget));
  return SendNoticeMail(mail, notice, {std::min(Timings.mail.connect, whole), whole});
}

struct WayMaker {
  const char* name;
  NoticeEventSet events;
  DeliverProc deliver;
};

std::vector<WayMaker> ConfiguredWays(const NotifyConfig& config) {
  std::vector<WayMaker> ways;
  if (config.desktop.configured) {
    ways.push_back({"desktop", config.desktop.events,
                    [](const Notice& notice, milliseconds) { return ShowDesktopNotice(notice); }});
  }
  if (config.hook.configured) {
    ways.push_back({"hook", config.hook.events, [hook = config.hook](const Notice& notice,
                                                                     milliseconds budget) {
                      return DeliverByHook(hook, notice, budget);
                    }});
  }
  if (config.mail.configured) {
    ways.push_back({"mail", config.mail.events, [mail = config.mail](const Notice& notice,
                                                                     milliseconds budget) {
                      return DeliverByMail(mail, notice, budget);
                    }});
  }
  return ways;
}

std::string OneLine(const char* text) {
  std::string line = text != nullptr ? text : "";
  std::replace_if(
      line.begin(), line.end(),
      [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 127; }, ' ');
  return line;
}

}  // namespace

NoticeTimings DefaultNoticeTimings() {
  using namespace std::chrono_literals;
  return {60s, {2min, 5min, 10min}, 30s, {30s, 2min}};
}

void SetNoticeTimings(const NoticeTimings& timings) { Timings = timings; }

bool StartNotices(const NotifyConfig& config) {
  if (!Ways.empty() || !AnyWayConfigured(config)) return false;
  if (config.mail.configured) InitMailDelivery();
  for (WayMaker& maker : ConfiguredWays(config)) {
    auto way = std::make_unique<Way>();
    way->name = maker.name;
    way->events = maker.events;
    way->deliver = std::move(maker.deliver);
    Ways.push_back(std::move(way));
  }
  for (const std::unique_ptr<Way>& way : Ways) {
    way->sender = std::thread(Send, std::ref(*way));
  }
  return true;
}

bool NoticesStarted() { return !Ways.empty(); }

void RaiseNotice(NoticeEvent event, int16_t channel, const char* text) {
  for (const std::unique_ptr<Way>& way : Ways) {
    if ((way->events & EventBit(event)) == 0) continue;
    const std::lock_guard lock(way->mutex);
    if (!way->stopping) Enqueue(*way, {event, channel, OneLine(text), 1});
  }
}

void StopNotices(milliseconds limit) {
  const Clock::time_point stopBy = Clock::now() + limit;
  for (const std::unique_ptr<Way>& way : Ways) {
    const std::lock_guard lock(way->mutex);
    way->stopping = true;
    way->stopBy = stopBy;
    way->wake.notify_one();
  }
  for (const std::unique_ptr<Way>& way : Ways) {
    way->sender.join();
  }
  Ways.clear();
}

std::vector<WayOutcome> DeliverEveryWay(const NotifyConfig& config, const Notice& notice) {
  if (config.mail.configured) InitMailDelivery();
  std::vector<WayOutcome> outcomes;
  for (const WayMaker& way : ConfiguredWays(config)) {
    outcomes.push_back({way.name, way.deliver(notice, milliseconds::max())});
  }
  return outcomes;
}
