// The main window's creation from its layout, its commands (program setup,
// start into a chosen data file, stop, next step, the viewer, About and the
// error counters) and its closing.
#include "ui/main_window.h"

#include <cstring>
#include <iterator>
#include <string>

#include "buslink/bus_port.h"
#include "engine/resume.h"
#include "engine/run_control.h"
#include "engine/run_records.h"
#include "platform/log/event_log.h"
#include "platform/process/process.h"
#include "platform/serial/serial.h"
#include "settings/profile_store.h"
#include "settings/program_commands.h"
#include "settings/program_file.h"
#include "settings/program_setup.h"
#include "timebase/calendar.h"
#include "ui/about_window.h"
#include "ui/cell_window.h"
#include "ui/error_counters_window.h"
#include "ui/program_setup_window.h"
#include "ui/resume_offer.h"
#include "ui/run_notices.h"
#include "ui/run_tick.h"
#include "ui/station_link.h"
#include "ui/window_record.h"

// The timer belongs to no window, so SetTimer picks the identifier itself and it must be kept here
// for KillTimer in Destroy.
UINT_PTR RunTimerId = 0;

namespace {

using namespace main_window_layout;

constexpr UINT kRunTickMilliseconds = 60;

constexpr char kCheckProgramText[] = " Check the program! ";
constexpr char kStartErrorTitle[] = "Start Error";
constexpr char kNeedStartText[] = "Need start for first!";
constexpr char kExitText[] = "Sure to exit?";
constexpr char kExitTitle[] = "Telvorant Exit";

// Description and pattern pairs; the literal's own zero ends the list.
constexpr char kDataFileFilter[] =
    "Zorvel Files (*.tlv)\0*.tlv\0Data Files (*.dat)\0*.dat\0"
    "Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
constexpr char kDataFileExtension[] = "tlv";
constexpr DWORD kDataFileDialogFlags =
    OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER;
// A data file's path as long as a run's state can keep it for resuming.
constexpr int kDataFilePathCapacity = kRunStateFileNameCapacity;
constexpr char kPathTooLongText[] =
    "The data file's path is longer than 4095 bytes.\nChoose a file in a folder with a shorter "
    "path.";

// The viewer takes the data file's path as the rest of its command line.
constexpr char kViewerCommand[] = "plotan.exe ";

struct ViewerFailure {
  UINT result;  // WinExec's
  const char* message;
};
// Where the system has no viewer of ours, its absence is no fault to report.
constexpr char kViewerNotInstalledText[] =
    "plotan is not installed: the viewer runs on Linux for now";
constexpr ViewerFailure kViewerFailures[] = {
    {kExecOutOfResources, "Out of Memory or Resources"},
    {kExecFileNotFound, "\"Plotan.exe\" not found"},
    {kExecPathNotFound, "Path not found"},
    {kExecBadFormat, "Bad EXE-format"},
};

// --- Creation ---------------------------------------------------------------------

void FitToChannelCount(HWND window) {
  // The window was created with the height for the channel count held before LoadProfile ran, so
  // it is sized again here at the same top left corner. Four channels give 25 * 4 + 105 = 205.
  RECT rect{};
  GetWindowRect(window, &rect);
  MoveWindow(window, rect.left, rect.top, kMainWindowWidth,
             MainWindowHeight(ProfileSettings.channelCount), FALSE);
}

// The buttons have to exist before BM_SETIMAGE can reach them. The image table holds addresses of
// the icon variables, so each handle is read here, when the row is made. Channel 3's start picture
// goes to control 100 * 3 + 9 = 309.
void CreateChannelRow(HWND window, int channel) {
  CreateControlRows(window, ChannelRowControls(channel));
  for (const ButtonImage& image : kRowButtonImages) {
    SendDlgItemMessageA(window, RowControlId(channel, image.column), BM_SETIMAGE, IMAGE_ICON,
                        reinterpret_cast<LPARAM>(*image.icon));
  }
}

void CreateStatusBar(HWND window) {
  const HWND bar = CreateControlRow(window, kStatusBar);
  // The parts come before the text, because the message goes into part 2, which exists only once
  // the bar has been split.
  SendMessageA(bar, SB_SETPARTS, std::size(kStatusPartEdges),
               reinterpret_cast<LPARAM>(kStatusPartEdges));
  SendMessageA(bar, SB_SETTEXTA, kStatusPartMessage, reinterpret_cast<LPARAM>(kStatusWaitText));
}

void LogProfileOpened(const char* profileName) {
  const char* portText = ProfileSettings.portText;
  const int16_t port = ParsePortText(portText, kHighestPortNumber);
  const std::string device = portText[0] == '\0' ? "none named: detected"
                             : port > 0          ? PortDeviceText(port)
                                                 : "not a port name";
  LogEvent(LogLevel::kInfo, "start", "profile \"%s\": %d channels, port %s (%s), data folder %s",
           profileName, ProfileSettings.channelCount, ProfileSettings.portText, device.c_str(),
           ProfileSettings.dataPath);
}

LRESULT CreateMainWindow(HWND window, WindowRecord& record) {
  record.quitCode = 1;
  LoadProfile(record.text);
  LogProfileOpened(record.text);
  // So that telvorant --set-program refuses a profile this run would
  // overwrite at its exit.
  if (!HoldProfileOpen(record.text)) {
    LogEvent(LogLevel::kWarning, "start", "profile \"%s\" is open in another program too",
             record.text);
  }
  FitToChannelCount(window);
  CreateControlRows(window, kWindowControls);
  for (int channel = 1; channel <= ProfileSettings.channelCount; ++channel) {
    CreateChannelRow(window, channel);
  }
  CreateStatusBar(window);
  MainWindowHandle = window;
  // A port that cannot be opened says why in place of "wait..".
  StartProfileStation(window);
  if (!StationOnItsOwnThread) {
    RunTimerId = SetTimer(nullptr, 0, kRunTickMilliseconds, RunTick);
  }
  PostMessageA(window, kOfferResumeMessage, 0, 0);
  return 0;
}

// --- Start, stop, view ------------------------------------------------------------

void ShowStartError(HWND window) {
  MessageBoxA(window, kCheckProgramText, kStartErrorTitle, MB_ICONERROR);
}

HWND StartButton(HWND window, int16_t channel) {
  return GetDlgItem(window, RowControlId(channel, kStartButtonColumn));
}

// The full path and the bare file name of the operator's choice; false when
// the dialog was cancelled or the path was too long (which is then said).
bool ChooseDataFile(HWND window, char (&path)[kDataFilePathCapacity],
                    char (&fileTitle)[kDataFilePathCapacity]) {
  path[0] = '\0';
  fileTitle[0] = '\0';
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window;
  dialog.lpstrFilter = kDataFileFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = kDataFilePathCapacity;
  dialog.lpstrFileTitle = fileTitle;
  dialog.nMaxFileTitle = kDataFilePathCapacity;
  dialog.lpstrInitialDir = ProfileSettings.dataPath;
  dialog.lpstrTitle = nullptr;
  dialog.Flags = kDataFileDialogFlags;
  dialog.lpstrDefExt = kDataFileExtension;
  if (GetSaveFileNameA(&dialog) != FALSE) {
    return true;
  }
  if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
    MessageBoxA(window, kPathTooLongText, kStartErrorTitle, MB_ICONWARNING);
  }
  return false;
}

// Disables the start button and leaves it drawn pressed for the length of the run; StopRun undoes
// both. OfferResume is handed this same function, so a change of signature reaches it too.
void ShowRunning(HWND window, int16_t channel, const char* fileTitle) {
  const HWND button = StartButton(window, channel);
  EnableWindow(button, FALSE);
  SendMessageA(button, BM_SETSTATE, TRUE, 0);
  SendDlgItemMessageA(window, RowControlId(channel, kFileColumn), WM_SETTEXT, 0,
                      reinterpret_cast<LPARAM>(fileTitle));
}

// The start's answer, behind the reports the start made.
void ShowStartOutcome(HWND window, int16_t channel, bool started, const char* path,
                      const char* fileTitle) {
  if (!started) {
    NoticeStartFailed(channel, path);
    ShowStartError(window);
    return;
  }
  TakeDataFileName(Channels[channel], path);
  ShowRunning(window, channel, fileTitle);
}

// The file chosen for a channel's start while the cell window asks.
struct ChosenFile {
  std::string path;
  std::string title;
};
NumberedArray<ChosenFile, kChannelCount> ChosenFiles;

// The cell's answers travel with the start; the record takes the program as
// the station has it.
void StartWithCell(HWND window, int16_t channel, const RunCell& cell) {
  const ChosenFile chosen = ChosenFiles[channel];
  AskStation([window, channel, cell, chosen, profile = std::string(ProfileSettings.name)] {
    PrepareRunRecord(channel, {profile, profile, ProgramFileText(ProgramInForce(channel)), cell});
    const bool started = StartChannel(channel, chosen.path.c_str(), EpochSecondsNow());
    PostToWindows([window, channel, started, chosen] {
      ShowStartOutcome(window, channel, started, chosen.path.c_str(), chosen.title.c_str());
    });
  });
}

void StartRun(HWND window, int16_t channel) {
  if (!CanStart(channel)) {
    ShowStartError(window);
    return;
  }
  char path[kDataFilePathCapacity];
  char fileTitle[kDataFilePathCapacity];
  if (!ChooseDataFile(window, path, fileTitle)) {
    return;
  }
  ChosenFiles[channel] = {path, fileTitle};
  if (OpenCellWindow(window, channel, StartWithCell) == nullptr) {
    StartWithCell(window, channel, RunCell{});
  }
}

// On the station, where the channel's run is.
std::string WhereInRun(int16_t channel) {
  return "cycle " + std::to_string(Channels[channel].cycle) + ", step " +
         std::to_string(Channels[channel].currentStep);
}

void StopRun(HWND window, int16_t channel) {
  AskStation([channel] {
    if (StopChannel(channel)) {
      const std::string where = WhereInRun(channel);
      PostToWindows([channel, where] {
        NoticeRunEnded(channel, "by the operator's Stop (" + where + ")");
      });
    }
  });
  const HWND button = StartButton(window, channel);
  SendMessageA(button, BM_SETSTATE, FALSE, 0);
  EnableWindow(button, TRUE);
}

void ViewDataFile(HWND window, int16_t channel) {
  const char* path = GetDataFileName(channel);
  if (path == nullptr) {
    MessageBoxA(window, kNeedStartText, kRowLabels[channel], MB_ICONWARNING);
    return;
  }
  const std::string commandLine = std::string(kViewerCommand) + path;
  const UINT result = WinExec(commandLine.c_str(), SW_SHOWDEFAULT);
  if (result == kExecFileNotFound && !kViewerBuilt) {
    SendDlgItemMessageA(window, kStatusBarId, SB_SETTEXTA, kStatusPartMessage,
                        reinterpret_cast<LPARAM>(kViewerNotInstalledText));
    return;
  }
  for (const ViewerFailure& failure : kViewerFailures) {
    if (failure.result == result) {
      MessageBoxA(window, failure.message, commandLine.c_str(), MB_ICONERROR);
    }
  }
}

// A row's command: a row control's identifier. Identifiers of no row of this
// window do nothing, so no channel outside the profile is ever addressed.
void ChannelCommand(HWND window, WPARAM command) {
  const WPARAM channelNumber = command / kRowIdStride;
  if (channelNumber < 1 || channelNumber > static_cast<WPARAM>(ProfileSettings.channelCount)) {
    return;
  }
  const auto channel = static_cast<int16_t>(channelNumber);
  switch (command % kRowIdStride) {
    case kSetupColumn:
      OpenProgramSetupWindow(window, channel, kRowLabels[channel],
                             GetDlgItem(window, static_cast<int>(command)));
      break;
    case kStartButtonColumn: StartRun(window, channel); break;
    case kStopButtonColumn: StopRun(window, channel); break;
    case kNextButtonColumn: AskStation([channel] { NextStep(channel); }); break;
    case kViewColumn: ViewDataFile(window, channel); break;
    default: break;
  }
}

// The window's own buttons are matched first, since their numbers also divide into a row: 190
// would read as channel 1, column 90. Comparing the whole wParam works because a button click
// carries code 0 in its high word.
LRESULT Command(HWND window, WPARAM command) {
  if (command == kErrorsButtonId) {
    OpenErrorCountersWindow(window);
  } else if (command == kAboutButtonId) {
    OpenAboutWindow(window);
  } else {
    ChannelCommand(window, command);
  }
  return 0;
}

// --- Closing ------------------------------------------------------------------------

LRESULT Close(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning 0 without DefWindowProcA swallows the message and the window stays. On Yes the
  // default handling destroys the window, which brings WM_DESTROY and with it Destroy.
  if (MessageBoxA(window, kExitText, kExitTitle, MB_YESNO | MB_ICONERROR) == IDYES) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  return 0;
}

LRESULT Destroy(const WindowRecord& record) {
  if (!StationOnItsOwnThread) {
    KillTimer(nullptr, RunTimerId);
  }
  NoticeSignalExit();
  EndProfileStation();
  SaveProgramsInForce(record.text, 1, ProfileSettings.channelCount);
  ReleaseRegistryKey();
  return 0;
}

}  // namespace

LRESULT MainWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = GetWindowRecord(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: return CreateMainWindow(window, *record);
    case WM_COMMAND: return Command(window, wParam);
    case WM_CLOSE: return Close(window, message, wParam, lParam);
    case WM_DESTROY: return Destroy(*record);
    case kOfferResumeMessage: OfferResume(window, ShowRunning); return 0;
    case kStationReportsMessage: DeliverStationReports(); return 0;
    case WM_SIZE: SendDlgItemMessageA(window, kStatusBarId, WM_SIZE, 0, 0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND OpenMainWindow(HWND owner, const char* profileName) {
  // Zeroing the record keeps its last text byte zero: strncpy copies at most one byte less than
  // the field and does not terminate a longer name itself. The title is built from this copy, so a
  // cut name shows cut there too.
  WindowRecord recordTemplate{};
  recordTemplate.handler = MainWindowHandler;
  std::strncpy(recordTemplate.text, profileName, sizeof recordTemplate.text - 1);
  const std::string title = std::string(recordTemplate.text) + kMainWindowTitleSuffix;
  return OpenProgramWindow(recordTemplate,
                           {0, title.c_str(), kMainWindowStyle, kMainWindowWidth,
                            MainWindowHeight(ProfileSettings.channelCount)},
                           owner);
}
