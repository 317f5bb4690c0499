/*
 * Brings the program up and keeps it running until the quit message. RunProgram sets the
 * subsystems to their starting state, makes the shared resources, installs the sinks and only then
 * opens the first window and enters the loop. A failure on the way gives kStartFailed instead of
 * the loop's quit code.
 */
#include "ui/startup.h"

#include "board/measurement.h"
#include "buslink/delays.h"
#include "buslink/word_transfer.h"
#include "engine/channel_table.h"
#include "settings/profile_store.h"
#include "timebase/calendar.h"
#include "ui/cell_window.h"
#include "ui/display_sinks.h"
#include "ui/main_window_handle.h"
#include "ui/profile_list_window.h"
#include "ui/run_notices.h"
#include "ui/shared_resources.h"
#include "ui/window_record.h"

void InitSubsystems() {
  InitDelays();
  InitBusLink();
  ResetCalendarCache();
  InitEngine();
  InitSampleFilters();
  InitProfileSettings();
  MainWindowHandle = nullptr;
  ResetRunNotices();
  ResetCellAnswers();
}

// Dispatching also calls the procedures of thread timers, so waits such as those of the run
// notices end only while a loop like this runs.
int RunMessageLoop() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) != 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

int RunProgram() {
  InitSubsystems();
  if (!CreateSharedResources()) {
    MessageBoxA(nullptr, "Window Creation Failed!", "Error!", MB_ICONWARNING);
    return kStartFailed;
  }
  InstallUserInterfaceSinks();
  // Without its first window the loop would wait for ever on nothing.
  const int quitCode = OpenProfileListWindow() != nullptr ? RunMessageLoop() : kStartFailed;
  UnregisterProgramWindowClass();
  return quitCode;
}
