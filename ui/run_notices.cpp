// The waits before an outage is told are thread timers of the windows'
// thread, on the same clock as the run tick.
#include "ui/run_notices.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/channel_table.h"
#include "engine/data_backlog.h"
#include "notify/notices.h"
#include "platform/clock/system_clock.h"
#include "platform/clock/clock.h"
#include "platform/window/window.h"
#include "settings/profile_store.h"

namespace {

// An outage that is waited on and maybe told: the link, a channel's file, a
// resume box.
struct Outage {
  UINT_PTR timer;  // 0: none waiting
  // Set only when the wait has run out and the notice was raised. The end of an outage is
  // announced only if this is true, so a short one passes in silence.
  bool told;
  DWORD since;  // GetTickCount at its start
  std::time_t sinceTime;
  std::string what;  // what is told when the wait is over
};

// Each outage has one record, reused for the next one. DataFiles is read by channel number, from 1
// to kChannelCount.
Outage Link{};
NumberedArray<Outage, kChannelCount> DataFiles{};
Outage Resume{};
std::string LinkPort;
std::string LastStatusText;

std::string ProfileWords() { return std::string("profile \"") + ProfileSettings.name + "\""; }

// Takes the file name from the caller, for a start whose file need not be the one in the channel's
// table row; null reads as "none".
std::string ChannelWords(int16_t channel, const char* file) {
  return ProfileWords() + ", channel" + std::to_string(channel) + ", data file " +
         (file != nullptr ? file : "none");
}

std::string ChannelWords(int16_t channel) {
  return ChannelWords(channel, Channels[channel].dataFileName.get());
}

std::string ClockText(std::time_t when) {
  struct tm local {};
  LocalFields(when, local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// Whole seconds, rounded down: 119999 ms gives "119 s", 150000 ms gives "2 min 30 s". The unsigned
// subtraction stays right when the tick count wraps to 0 after about 49.7 days: from 4294960000 to
// 142704 is still 150000 ms.
std::string LastedText(DWORD since) {
  const DWORD seconds = (GetTickCount() - since) / 1000;
  if (seconds < 120) return std::to_string(seconds) + " s";
  return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
}

// NoticeSignalExit compares the result with "none" to learn that nothing runs, so that word must
// stay the same in both places.
std::string RunningChannels() {
  std::string list;
  for (int16_t channel = 1; channel <= ProfileSettings.channelCount; ++channel) {
    if (!Channels[channel].running) continue;
    const char* file = Channels[channel].dataFileName.get();
    list += (list.empty() ? "" : ", ") + std::string("channel") + std::to_string(channel) + " (" +
            (file != nullptr ? file : "no file") + ")";
  }
  return list.empty() ? "none" : list;
}

void Raise(NoticeEvent event, int16_t channel, const std::string& text) {
  RaiseNotice(event, channel, text.c_str());
}

// Leaves `told` and `since` as they are, because the callers read them afterwards to decide on the
// closing notice and its duration.
void EndWait(Outage& outage) {
  if (outage.timer != 0) KillTimer(nullptr, outage.timer);
  outage.timer = 0;
}

// Starts the minute afresh: a second report of the same outage drops the earlier timer and moves
// the start time to now.
void BeginWait(Outage& outage, TIMERPROC told) {
  EndWait(outage);
  outage.told = false;
  outage.since = GetTickCount();
  outage.sinceTime = std::time(nullptr);
  // With no window the system ignores the id passed in and picks its own, so the returned id must
  // be kept to kill the timer or recognise it. A failed SetTimer gives 0, which reads as no wait,
  // and the outage is then never told.
  outage.timer = SetTimer(nullptr, 0, kNoticeGraceMilliseconds, told);
}

void LinkLostLasted(HWND, UINT, UINT_PTR, DWORD) {
  // Thread timers repeat until killed; without this the notice would come again every minute.
  EndWait(Link);
  Link.told = true;
  const std::string since = " since " + ClockText(Link.sinceTime);
  Raise(NoticeEvent::kLinkLost, 0,
        ProfileWords() + ": the card's link on " + LinkPort + " lost" + since + " (" +
            LastStatusText + "); channels running: " + RunningChannels());
  // The channels are those still marked running now, when the minute is over, not when the link
  // went.
  for (int16_t channel = 1; channel <= ProfileSettings.channelCount; ++channel) {
    if (Channels[channel].running) {
      Raise(NoticeEvent::kHalted, channel,
            ChannelWords(channel) + ": halted, the card's link on " + LinkPort +
                " lost while it ran" + since);
    }
  }
}

// One callback serves all channels, and the timer id tells which file is meant. An id that no
// record holds, as from a timer message queued before its timer was killed, raises nothing.
void DataNotWrittenLasted(HWND, UINT, UINT_PTR timer, DWORD) {
  for (int16_t channel = 1; channel <= kChannelCount; ++channel) {
    Outage& file = DataFiles[channel];
    if (file.timer != timer) continue;
    EndWait(file);
    file.told = true;
    Raise(NoticeEvent::kNotWritten, channel,
          ChannelWords(channel) + ": data not written since " + ClockText(file.sinceTime) + ": " +
              file.what);
  }
}

// Comes while the resume box is still open: MessageBoxA runs a message loop of its own, which
// dispatches this thread's timers.
void ResumeWaitLasted(HWND, UINT, UINT_PTR, DWORD) {
  EndWait(Resume);
  Resume.told = true;
  Raise(NoticeEvent::kResumeWaiting, 0,
        ProfileWords() + ": runs wait for an answer since " + ClockText(Resume.sinceTime) + ": " +
            Resume.what);
}

}  // namespace

// `words` must follow the number directly, and `rest` is written only on a match. "channel3"
// followed by other words gives 0, as does a number outside 1 to kChannelCount.
int16_t DataFileChannel(const char* message, const char* words, std::string& rest) {
  constexpr char kChannelWord[] = "channel";
  if (std::strncmp(message, kChannelWord, sizeof kChannelWord - 1) != 0) return 0;
  char* end = nullptr;
  // Without digits strtol gives 0, which the range check refuses. The check is made on the long,
  // before the cast could cut a large number down to a valid channel.
  const long channel = std::strtol(message + sizeof kChannelWord - 1, &end, 10);
  if (channel < 1 || channel > kChannelCount || std::strncmp(end, words, std::strlen(words)) != 0) {
    return 0;
  }
  rest = end + std::strlen(words);
  return static_cast<int16_t>(channel);
}

void NoticeRunEnded(int16_t channel, const std::string& how) {
  Raise(NoticeEvent::kEnded, channel, ChannelWords(channel) + ": run ended " + how);
}

void NoticeStartFailed(int16_t channel, const char* fileName) {
  Raise(NoticeEvent::kHalted, channel,
        ChannelWords(channel, fileName) +
            ": halted, its start failed: the run stopped within its first service");
}

void NoticeSafetyHalt(int16_t channel, const char* reason) {
  Raise(NoticeEvent::kHalted, channel, ChannelWords(channel) + ": halted, " + reason);
}

void NoticeLinkChange(bool up, const char* portName) {
  // Stored even when nothing is told yet, since LinkLostLasted names the port a minute later.
  LinkPort = portName != nullptr && portName[0] != '\0' ? portName : "no port";
  if (!up) {
    BeginWait(Link, LinkLostLasted);
    return;
  }
  // Lost at 10:00:00 and back at 10:00:40, the link raises nothing. Back at 10:02:30, it was told
  // lost at 10:01:00 and is now told back after "2 min 30 s".
  EndWait(Link);
  if (Link.told) {
    Link.told = false;
    Raise(NoticeEvent::kLinkBack, 0,
          ProfileWords() + ": the card's link on " + LinkPort + " back after " +
              LastedText(Link.since) + "; channels running: " + RunningChannels());
  }
}

void NoticeStatusText(const char* message) {
  // Every status text is kept, whether or not it concerns a data file, because the lost link's
  // notice quotes the latest one.
  LastStatusText = message;
  std::string rest;
  if (const int16_t channel = DataFileChannel(message, kDataNotWrittenWords, rest)) {
    BeginWait(DataFiles[channel], DataNotWrittenLasted);
    DataFiles[channel].what = rest;
  } else if (const int16_t again = DataFileChannel(message, kDataWrittenAgainWords, rest)) {
    Outage& file = DataFiles[again];
    EndWait(file);
    if (file.told) {
      file.told = false;
      Raise(NoticeEvent::kWrittenAgain, again,
            ChannelWords(again) + ": data written again after " + LastedText(file.since) + rest);
    }
  }
}

void NoticeResumeWaiting(const std::string& offer) {
  Resume.what = offer;
  BeginWait(Resume, ResumeWaitLasted);
}

// No notice marks the answer, even when the waiting was told; the record is just made ready for
// the next box.
void NoticeResumeAnswered() {
  EndWait(Resume);
  Resume.told = false;
}

void NoticeSignalExit() {
  const char* signal = TerminationSignalName();
  if (signal == nullptr) return;
  const std::string running = RunningChannels();
  if (running == "none") return;
  Raise(NoticeEvent::kSignalExit, 0,
        ProfileWords() + ": ending on " + signal + " with channels running: " + running +
            "; their currents are switched off and the runs kept for resuming");
}

void ResetRunNotices() {
  EndWait(Link);
  EndWait(Resume);
  for (int16_t channel = 1; channel <= kChannelCount; ++channel) EndWait(DataFiles[channel]);
  // The timers had to be killed first: clearing the records loses their ids, and a timer left
  // running would still call back, into an emptied record.
  Link = {};
  Resume = {};
  DataFiles = {};
  LinkPort.clear();
  LastStatusText.clear();
}
