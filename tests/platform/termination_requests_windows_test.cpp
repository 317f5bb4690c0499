// A request to end while a box or a common dialog waits in its own modal
// loop: the box ends without a yes, the dialog without a file, and every
// window closes. Ctrl-C is raised as the console raises it, by a thread of
// the system's console routine started in the process.
#include <windows.h>
#include <commdlg.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/window/window.h"

namespace {

constexpr char kClassName[] = "TerminationRequestTestMain";
constexpr char kBoxTitle[] = "Termination request test: question";
constexpr char kDialogTitle[] = "Termination request test: save";

LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeMainWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = MainProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, kClassName, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                         nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

LPTHREAD_START_ROUTINE ConsoleRoutine() {
  return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernelbase.dll"), "CtrlRoutine")));
}

// Ctrl-C once the window of that title shows. A window still open long
// after is answered `fallback`, so that the test fails rather than hangs.
std::thread CtrlCWhenShown(const char* title, WPARAM fallback) {
  return std::thread([title, fallback] {
    HWND shown = nullptr;
    while ((shown = FindWindowA(nullptr, title)) == nullptr) Sleep(10);
    const HANDLE routine =
        CreateThread(nullptr, 0, ConsoleRoutine(),
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(CTRL_C_EVENT)), 0, nullptr);
    WaitForSingleObject(routine, INFINITE);
    CloseHandle(routine);
    for (int wait = 0; wait < 1000 && IsWindow(shown); ++wait) Sleep(10);
    if (IsWindow(shown)) PostMessageA(shown, WM_COMMAND, fallback, 0);
  });
}

// The quit that the main window's destruction posted, once the modal loop
// has ended.
bool QuitFollows() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return message.message == WM_QUIT;
}

class TerminationRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A process takes one request only: each case runs in a process of its
    // own, as ctest runs them.
    if (TerminationSignalName() != nullptr) GTEST_SKIP() << "a request was taken already";
    if (ConsoleRoutine() == nullptr) GTEST_SKIP() << "no console routine to raise Ctrl-C with";
    main_ = MakeMainWindow();
    if (main_ == nullptr) GTEST_SKIP() << "no windows here (under Wine: no X server)";
    QuitOnTerminationSignals();
  }

  void ExpectEveryWindowClosed(const char* title) {
    EXPECT_STREQ(TerminationSignalName(), "Ctrl-C");
    EXPECT_EQ(FindWindowA(nullptr, title), nullptr);
    ASSERT_FALSE(IsWindow(main_));
    EXPECT_TRUE(QuitFollows());
  }

  HWND main_ = nullptr;
};

TEST_F(TerminationRequestTest, OpenBoxEndsWithoutAYesAndEveryWindowCloses) {
  std::thread request = CtrlCWhenShown(kBoxTitle, IDYES);
  const int answer = MessageBoxA(main_, "Delete the profile?", kBoxTitle, MB_YESNO);
  request.join();
  EXPECT_EQ(answer, 0);
  ExpectEveryWindowClosed(kBoxTitle);
}

TEST_F(TerminationRequestTest, OpenSaveDialogEndsWithoutAFileAndEveryWindowCloses) {
  std::thread request = CtrlCWhenShown(kDialogTitle, IDCANCEL);
  char file[MAX_PATH] = "";
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = main_;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrTitle = kDialogTitle;
  dialog.Flags = OFN_OVERWRITEPROMPT;
  const BOOL saved = GetSaveFileNameA(&dialog);
  request.join();
  EXPECT_FALSE(saved);
  ExpectEveryWindowClosed(kDialogTitle);
}

// The system may end the process as soon as WM_ENDSESSION returns, so the
// windows (whose destruction switches the currents off) must be gone by then;
// an end the session called off leaves them alone.
TEST_F(TerminationRequestTest, SessionEndClosesEveryWindowBeforeItsMessageReturns) {
  SendMessageA(main_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
  SendMessageA(main_, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_TRUE(IsWindow(main_));
  EXPECT_EQ(TerminationSignalName(), nullptr);

  SendMessageA(main_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_FALSE(IsWindow(main_));
  EXPECT_STREQ(TerminationSignalName(), "the session's end");
  EXPECT_TRUE(QuitFollows());
}

}  // namespace
