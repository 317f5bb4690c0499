/*
 * Joins the windows to the station that runs the channels. Commands go out through AskStation;
 * reports come back in a queue that DeliverStationReports empties, passing each by its kind to a
 * sink, the run tick's texts or its own task. A station on its own thread posts a message to wake
 * the main window, while an inline one has its reports delivered as soon as a command is posted.
 */
#include "ui/station_link.h"

#include <cstring>
#include <string>

#include "engine/channel_table.h"
#include "engine/run_control.h"
#include "settings/profile_store.h"
#include "settings/program_setup.h"
#include "settings/run_state.h"
#include "ui/display_sinks.h"
#include "ui/run_tick.h"

// Read when the station starts; changing it later does not move a running station, whose mode
// AskStation asks for itself.
bool StationOnItsOwnThread = false;

namespace {

void ShowReport(const StationReport& report) {
  const auto& texts = report.texts;
  switch (report.kind) {
    case StationReportKind::Sample:
      SampleSink(report.channel, texts[0], texts[1], texts[2], texts[3]);
      break;
    case StationReportKind::Step: StepSink(report.channel, texts[0], texts[1]); break;
    case StationReportKind::Link: LinkSink(report.up, texts[0]); break;
    case StationReportKind::Status: StatusSink(texts[0]); break;
    case StationReportKind::Halt:
      ShowHalt(report.channel, report.cycle, report.step, report.atStopStep, texts[0], texts[1]);
      break;
    case StationReportKind::PassTime: ShowPassTime(report.time); break;
    case StationReportKind::Task: report.task(); break;
  }
}

// The windows' table follows the runs the station reports, for the windows
// that show or tell of them (the viewer's file, the notices); the profile
// keeps the state for a resume.
void KeepReportedRunState(int16_t channel, bool running, const RunStateRecord& state) {
  ChannelRecord& shown = Channels[channel];
  shown.running = running;
  // When a run ends, its cycle, step and file name stay in the table, so a notice raised
  // afterwards can still name the file.
  if (running) {
    shown.cycle = static_cast<int32_t>(state.cycle);
    shown.currentStep = static_cast<int16_t>(state.currentStep);
    if (!shown.dataFileName || std::strcmp(shown.dataFileName.get(), state.dataFileName) != 0) {
      TakeDataFileName(shown, state.dataFileName);
    }
  }
  KeepRunState(channel, running, state);
}

}  // namespace

void StartProfileStation(HWND mainWindow) {
  StationStart start{};
  start.mode = StationOnItsOwnThread ? StationMode::Thread : StationMode::Inline;
  start.channelCount = ProfileSettings.channelCount;
  start.wakeWindows = [mainWindow] { PostMessageA(mainWindow, kStationReportsMessage, 0, 0); };
  start.keepRunState = KeepReportedRunState;
  StartStation(start);
  for (int16_t channel = 1; channel <= kChannelCount; ++channel) {
    SendProgramToStation(channel);
  }
  // Asked last, so the programs of all channels are queued before the port opens. The text is
  // copied because the command may run after this function has returned.
  AskStation([portText = std::string(ProfileSettings.portText)] {
    OpenStationPort(portText.c_str());
  });
}

void AskStation(StationCommand command) {
  PostStationCommand(std::move(command));
  if (CurrentStationMode() != StationMode::Thread) {
    DeliverStationReports();
  }
}

void SendProgramToStation(int16_t channel) {
  // The program is captured by value: the station gets it as it stood at the call, whatever the
  // windows change before the command runs.
  AskStation([channel, program = ProgramInForce(channel)] {
    ChannelRecord& target = Channels[channel];
    target.steps = program.steps;
    target.safety = program.safety;
    target.sampleRate = program.sampleRate;
  });
}

// A report's task may open a box, whose loop takes the next reports: each is
// out of the queue before it is shown.
void DeliverStationReports() {
  StationReport report;
  while (TakeStationReport(report)) {
    ShowReport(report);
    // The same report object is used for the next turn, so the finished task is dropped here with
    // all it captured.
    report.task = nullptr;
  }
}

// Delivers once more after the end, so reports queued up to then are still shown.
void EndProfileStation() {
  EndStation(kStationEndMilliseconds);
  DeliverStationReports();
}
