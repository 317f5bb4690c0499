// Windows: Ctrl-C, Ctrl-Break, the console's close, the logoff, the shutdown
// (CTRL_SHUTDOWN_EVENT) and the session's end (WM_ENDSESSION) end the program
// as closing its windows does, without a question. The request reaches the
// windows' thread as a thread message; a hook on that thread's messages
// destroys every top-level window there, so the windows' own WM_DESTROY
// switches the currents off as on Linux. The hook sees the message in a box's
// or a common dialog's own loop too: the box, owned by a window destroyed,
// ends with answer 0. For the requests after which the
// system ends the process, the handler waits until that is done.
#include <atomic>

#include "platform/log/event_log.h"
#include "platform/window/window.h"

namespace {

// Long enough for every channel's current to be switched off.
constexpr DWORD kEndWaitMilliseconds = 10000;

std::atomic<const char*> requestName{nullptr};
DWORD windowsThread = 0;
UINT endMessage = 0;
HANDLE windowsEnded = nullptr;
bool ending = false;

const char* ConsoleEventName(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return "Ctrl-C";
    case CTRL_BREAK_EVENT: return "Ctrl-Break";
    case CTRL_CLOSE_EVENT: return "the console's close";
    case CTRL_LOGOFF_EVENT: return "the logoff";
    default: return "the shutdown";
  }
}

BOOL CALLBACK DestroyTopLevel(HWND window, LPARAM) {
  if (GetParent(window) == nullptr) DestroyWindow(window);
  return TRUE;
}

// On the windows' thread.
void EndEveryWindow() {
  if (ending) return;
  ending = true;
  LogEvent(LogLevel::kInfo, "exit", "%s: closing every window without asking",
           requestName.load());
  EnumThreadWindows(GetCurrentThreadId(), DestroyTopLevel, 0);
  SetEvent(windowsEnded);
}

bool Request(const char* name) {
  const char* none = nullptr;
  return requestName.compare_exchange_strong(none, name);
}

BOOL WINAPI ConsoleRequest(DWORD event) {
  if (Request(ConsoleEventName(event))) {
    PostThreadMessageA(windowsThread, endMessage, 0, 0);
  }
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    WaitForSingleObject(windowsEnded, kEndWaitMilliseconds);
  }
  return TRUE;
}

LRESULT CALLBACK RetrievedMessage(int code, WPARAM removed, LPARAM parameter) {
  const MSG* message = reinterpret_cast<const MSG*>(parameter);
  if (code == HC_ACTION && removed == PM_REMOVE && message->hwnd == nullptr &&
      message->message == endMessage) {
    EndEveryWindow();
  }
  return CallNextHookEx(nullptr, code, removed, parameter);
}

// After a window has had WM_ENDSESSION: the session ends once it returns.
LRESULT CALLBACK HandledMessage(int code, WPARAM sent, LPARAM parameter) {
  const CWPRETSTRUCT* message = reinterpret_cast<const CWPRETSTRUCT*>(parameter);
  if (code == HC_ACTION && message->message == WM_ENDSESSION && message->wParam != FALSE) {
    Request("the session's end");
    EndEveryWindow();
  }
  return CallNextHookEx(nullptr, code, sent, parameter);
}

}  // namespace

void QuitOnTerminationSignals() {
  if (endMessage != 0) return;
  windowsThread = GetCurrentThreadId();
  endMessage = RegisterWindowMessageA("Telvorant end requested");
  windowsEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetWindowsHookExA(WH_GETMESSAGE, RetrievedMessage, nullptr, windowsThread);
  SetWindowsHookExA(WH_CALLWNDPROCRET, HandledMessage, nullptr, windowsThread);
  SetConsoleCtrlHandler(ConsoleRequest, TRUE);
}

const char* TerminationSignalName() {
  return requestName.load();
}
