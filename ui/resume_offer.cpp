// The saved runs of the profile in use, each checked against its data file and
// put to the operator in one box, the refusals logged. A saved state that is
// not resumed is cleared whatever the answer, so a run turned down is not
// offered again; a box the program's ending closed clears nothing.
#include "ui/resume_offer.h"

#include <string>
#include <vector>

#include "engine/resume.h"
#include "engine/run_control.h"
#include "engine/safety_limits.h"
#include "platform/log/event_log.h"
#include "settings/profile_store.h"
#include "settings/run_state.h"
#include "timebase/calendar.h"
#include "ui/run_notices.h"
#include "ui/station_link.h"

namespace {

struct SavedRun {
  int16_t channel;
  RunStateRecord state;
  ResumeCheck check;
  bool offered;
};

const char* FileTitleOf(const char* path) {
  const char* title = path;
  for (const char* at = path; *at != '\0'; ++at) {
    if (*at == '/') {
      title = at + 1;
    }
  }
  return title;
}

// "data3.tlv is gone", or the halt: "halted: Uw 4261 mV above the safety
// limit 4250 mV; data3.tlv".
std::string RefusalOf(const SavedRun& run) {
  const std::string title = FileTitleOf(run.state.dataFileName);
  if (run.check.halt.limit != SafetyLimit::None) {
    return std::string("halted: ") + HaltReasonText(run.check.halt).text + "; " + title;
  }
  if (run.check.fileGone) {
    return title + " is gone";
  }
  return title + " is shorter than when last saved";
}

// What the operator should know of a run offered: rows lost at the end of
// its file, a clock that cannot tell the outage.
std::string NotesOf(const SavedRun& run) {
  std::string notes;
  if (run.check.lostBytes > 0) {
    notes += "; its last " + std::to_string(run.check.lostBytes) + " bytes were lost";
  }
  if (run.check.clockBehind) {
    notes += "; the clock is behind this run's last row";
  }
  return notes;
}

std::string ChannelWords(const SavedRun& run) {
  return "channel " + std::to_string(run.channel);
}

// "Resume channel 2 (cycle 14, step 3, cell02.tlv), channel 5 (...)?", each
// with its notes after the file.
std::string OfferLine(const std::vector<SavedRun>& runs) {
  std::string line;
  for (const SavedRun& run : runs) {
    if (!run.offered) continue;
    line += line.empty() ? "Resume " : ", ";
    line += ChannelWords(run) + " (cycle " + std::to_string(run.check.cycle) + ", step " +
            std::to_string(run.check.step) + ", " + FileTitleOf(run.state.dataFileName) +
            NotesOf(run) + ")";
  }
  return line.empty() ? line : line + "?";
}

// "Not resumable: channel 3 (cell03.tlv is gone), channel 4 (...)."
std::string RefusalLine(const std::vector<SavedRun>& runs) {
  std::string line;
  for (const SavedRun& run : runs) {
    if (run.offered) continue;
    line += line.empty() ? "Not resumable: " : ", ";
    line += ChannelWords(run) + " (" + RefusalOf(run) + ")";
  }
  return line.empty() ? line : line + ".";
}

std::vector<SavedRun> SavedRuns() {
  std::vector<SavedRun> runs;
  for (int16_t channel = 1; channel <= ProfileSettings.channelCount; ++channel) {
    SavedRun run{channel, {}, {}, false};
    if (!ReadRunState(ProfileSettings.name, channel, run.state)) continue;
    run.check = CheckResume(channel, run.state);
    run.offered = !ResumeRefused(run.check);
    runs.push_back(run);
  }
  return runs;
}

// The station puts the run back; its answer shows the row running, or clears
// a state it would not take.
void ResumeOnStation(HWND window, ShowResumedProc showResumed, const SavedRun& run) {
  AskStation([window, showResumed, channel = run.channel, state = run.state] {
    const bool resumed = ResumeChannel(channel, state, EpochSecondsNow());
    PostToWindows([window, showResumed, channel, resumed, state] {
      if (!resumed) {
        ClearRunState(ProfileSettings.name, channel);
        return;
      }
      TakeDataFileName(Channels[channel], state.dataFileName);
      showResumed(window, channel, FileTitleOf(state.dataFileName));
    });
  });
}

}  // namespace

void OfferResume(HWND window, ShowResumedProc showResumed) {
  const std::vector<SavedRun> runs = SavedRuns();
  if (runs.empty()) return;
  const std::string offer = OfferLine(runs);
  const std::string refusals = RefusalLine(runs);
  if (!refusals.empty()) {
    LogEvent(LogLevel::kWarning, "resume", "%s", refusals.c_str());
  }
  int answer = 0;
  if (offer.empty()) {
    answer = MessageBoxA(window, refusals.c_str(), kResumeTitle, MB_OK | MB_ICONWARNING);
  } else {
    const std::string text = refusals.empty() ? offer : offer + "\n" + refusals;
    NoticeResumeWaiting(offer);
    answer = MessageBoxA(window, text.c_str(), kResumeTitle, MB_YESNO | MB_ICONQUESTION);
    NoticeResumeAnswered();
  }
  // A box closed without an answer: the program is ending, and the saved
  // runs wait for the next start.
  if (answer == 0) return;
  const bool resume = answer == IDYES;
  for (const SavedRun& run : runs) {
    if (resume && run.offered) {
      ResumeOnStation(window, showResumed, run);
    } else {
      ClearRunState(ProfileSettings.name, run.channel);
    }
  }
  if (!resume && !offer.empty()) {
    LogEvent(LogLevel::kInfo, "resume", "saved runs not resumed: %s", offer.c_str());
  }
}
