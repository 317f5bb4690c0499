// Windows: the answers the tests queue for message boxes and common dialogs,
// given to the system's own boxes. The program's calls come here first (see
// win32/window.h), which records what each box opens with and takes its
// answer; a hook on the thread sees the box's window come up, and a window of
// the driver's own takes one message per pass of the box's modal loop: it
// asks the answer's condition, lets the idle operator and the due timers act
// while it does not hold, and then answers as the operator would, with the
// box's button clicked or the dialog's fields filled in and OK pressed.
// A box with no answer queued, or one whose condition never holds, prints
// what was waiting and aborts the test instead of hanging. A program that
// never uses the driver (no reset, no answer queued) gets the system's boxes
// untouched.
#include <deque>
#include <string>
#include <vector>

#include "platform/answer_queue.h"
#include "platform/clock/clock.h"
#include "platform/window/operator_driver.h"
#include "platform/windows/window/operator_layer.h"

#include <dlgs.h>

namespace {

// Real time a box may wait for its condition before the test is given up.
constexpr long long kStallNanoseconds = 30LL * 1000 * 1000 * 1000;
constexpr char kPassClass[] = "Telvorant operator passes";
constexpr UINT kPassMessage = WM_APP + 0x3A1;

struct QueuedAnswer {
  AnswerKind kind;
  int button;
  std::string path;
  bool hasPath;
  DWORD filterIndex;
  AnswerCondition answerWhen;
};

struct OpenBox {
  WPARAM token;
  QueuedAnswer answer;
  std::string shown;  // what it is, for a loud failure
  HWND window;
  long long openedAt;
  // A box a dialog of the system opens itself (a replace question, say):
  // recorded and given its answer when its modal loop first runs.
  bool bySystem = false;
  bool taken = true;
  size_t record = 0;
  bool answered = false;
  // A pass that came while a box opened after this one was open: given
  // again when that one is gone.
  bool deferred = false;
};

std::deque<QueuedAnswer> answers;
std::vector<OpenBox> openBoxes;
std::vector<ShownMessageBox> messageBoxes;
std::vector<ShownDialog> dialogs;
std::function<void()> idleOperator;
bool driverInUse = false;
HWND passWindow = nullptr;
HHOOK creationHook = nullptr;
WPARAM nextToken = 0;


HWND OwnerOf(HWND owner) { return owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr; }

bool IsDialogWindow(HWND window) {
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  return lstrcmpA(className, "#32770") == 0;
}

OpenBox* FindOpen(WPARAM token) {
  for (OpenBox& box : openBoxes) {
    if (box.token == token) return &box;
  }
  return nullptr;
}

void ClickButton(HWND dialog, int id, const std::string& shown) {
  const HWND button = GetDlgItem(dialog, id);
  if (button == nullptr || (GetWindowLongPtrA(button, GWL_STYLE) & WS_VISIBLE) == 0) {
    FailLoudly("the answer queued is not a button of this box", shown.c_str());
  }
  // What the button's click sends its dialog, whatever holds the mouse.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The operator types a name the way the system writes paths.
std::string SystemPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

void AnswerFileDialog(const OpenBox& box) {
  if (box.answer.button != IDOK) {
    ClickButton(box.window, IDCANCEL, box.shown);
    return;
  }
  if (box.answer.filterIndex != 0) {
    const HWND types = GetDlgItem(box.window, cmb1);
    SendMessageA(types, CB_SETCURSEL, box.answer.filterIndex - 1, 0);
    SendMessageA(box.window, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(types));
  }
  HWND name = GetDlgItem(box.window, cmb13);
  if (name == nullptr) name = GetDlgItem(box.window, edt1);
  SetWindowTextA(name, SystemPath(box.answer.path).c_str());
  ClickButton(box.window, IDOK, box.shown);
}

void AnswerFolderDialog(const OpenBox& box) {
  if (box.answer.button != IDOK) {
    ClickButton(box.window, IDCANCEL, box.shown);
    return;
  }
  if (box.answer.hasPath) {
    SendMessageA(box.window, BFFM_SETSELECTIONA, TRUE,
                 reinterpret_cast<LPARAM>(SystemPath(box.answer.path).c_str()));
  } else {
    // A folder of the shell's own with no place on disk: the computer.
    LPITEMIDLIST computer = nullptr;
    SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer);
    SendMessageA(box.window, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(computer));
    CoTaskMemFree(computer);
  }
  ClickButton(box.window, IDOK, box.shown);
}

void Answer(const OpenBox& box) {
  switch (box.answer.kind) {
    case AnswerKind::MessageBox: ClickButton(box.window, box.answer.button, box.shown); break;
    case AnswerKind::SaveFile:
    case AnswerKind::OpenFile: AnswerFileDialog(box); break;
    case AnswerKind::Folder: AnswerFolderDialog(box); break;
  }
}

// The buttons a box of the system shows, as the style that would show them.
UINT ButtonsStyle(HWND box) {
  const auto shows = [box](int id) {
    const HWND button = GetDlgItem(box, id);
    return button != nullptr && (GetWindowLongPtrA(button, GWL_STYLE) & WS_VISIBLE) != 0;
  };
  if (shows(IDYES)) return shows(IDCANCEL) ? MB_YESNOCANCEL : MB_YESNO;
  if (shows(IDRETRY)) return shows(IDABORT) ? MB_ABORTRETRYIGNORE : MB_RETRYCANCEL;
  return shows(IDCANCEL) ? MB_OKCANCEL : MB_OK;
}

BOOL CALLBACK FindBoxText(HWND child, LPARAM found) {
  char className[16] = "";
  GetClassNameA(child, className, sizeof className);
  if (lstrcmpiA(className, WC_STATICA) != 0 ||
      (GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    return TRUE;
  }
  std::string& text = *reinterpret_cast<std::string*>(found);
  text = WindowText(child);
  return text.empty();
}

void TakeSystemBox(OpenBox& box) {
  std::string text;
  EnumChildWindows(box.window, FindBoxText, reinterpret_cast<LPARAM>(&text));
  messageBoxes.push_back(ShownMessageBox{OwnerOf(GetWindow(box.window, GW_OWNER)), text,
                                         WindowText(box.window), ButtonsStyle(box.window), 0});
  box.shown = "\"" + text + "\" / \"" + messageBoxes.back().title + "\" (the system's own)";
  box.record = messageBoxes.size() - 1;
  box.answer = TakeAnswer(answers, AnswerKind::MessageBox, box.shown);
  box.taken = true;
}

void RunPass(WPARAM token) {
  OpenBox* opened = FindOpen(token);
  if (opened == nullptr || !IsWindow(opened->window)) return;
  if (openBoxes.back().token != token) {
    opened->deferred = true;
    return;
  }
  if (opened->answered) {
    // Still open one pass after its answer: the box took it for something
    // else (a dialog that went into a folder instead of returning, say).
    if ((GetWindowLongPtrA(opened->window, GWL_STYLE) & WS_VISIBLE) != 0) {
      FailLoudly("the box stayed open after its answer", opened->shown.c_str());
    }
    return;
  }
  // A dialog shows itself once its loop first finds nothing to do; the
  // operator answers what is shown, so the pass waits on a timer till then.
  if (!IsWindowVisible(opened->window)) {
    WindowsSetTimer(passWindow, token, USER_TIMER_MINIMUM, nullptr);
    return;
  }
  if (!opened->taken) TakeSystemBox(*opened);
  const OpenBox* box = opened;
  if (box->answer.answerWhen) {
    const AnswerCondition answerWhen = box->answer.answerWhen;
    if (!answerWhen()) {
      RunIdlePass();
      box = FindOpen(token);
      if (box == nullptr) return;
      if (MonotonicNanoseconds() - box->openedAt > kStallNanoseconds) {
        FailLoudly("the answer's condition never held while this box was open",
                   box->shown.c_str());
      }
      PostMessageA(passWindow, kPassMessage, token, 0);
      return;
    }
    box = FindOpen(token);
    if (box == nullptr) return;
  }
  const OpenBox answered = *box;
  FindOpen(token)->answer.answerWhen = nullptr;
  FindOpen(token)->answered = true;
  if (answered.bySystem && answered.record < messageBoxes.size()) {
    messageBoxes[answered.record].answer = answered.answer.button;
  }
  Answer(answered);
  PostMessageA(passWindow, kPassMessage, token, 0);
}

void Close(WPARAM token) {
  std::erase_if(openBoxes, [token](const OpenBox& box) { return box.token == token; });
  if (!openBoxes.empty() && openBoxes.back().deferred) {
    openBoxes.back().deferred = false;
    PostMessageA(passWindow, kPassMessage, openBoxes.back().token, 0);
  }
}

LRESULT CALLBACK PassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPassMessage) {
    RunPass(wParam);
    return 0;
  }
  if (message == WM_TIMER) {
    WindowsKillTimer(window, wParam);
    RunPass(wParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND PassWindow() {
  if (IsWindow(passWindow)) return passWindow;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = PassProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kPassClass;
  WindowsRegisterClassExA(&windowClass);
  passWindow = CreateWindowExA(0, kPassClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               windowClass.hInstance, nullptr);
  return passWindow;
}

// The box's own window is the first top-level dialog made while it opens;
// one made while that is open is a box of the system's own.
LRESULT CALLBACK WindowCreated(int code, WPARAM wParam, LPARAM lParam) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_CREATEWND && !openBoxes.empty()) {
    const auto* creation = reinterpret_cast<const CBT_CREATEWNDA*>(lParam);
    if ((creation->lpcs->style & WS_CHILD) == 0 && IsDialogWindow(window)) {
      if (openBoxes.back().window == nullptr) {
        openBoxes.back().window = window;
      } else {
        OpenBox box{++nextToken, {}, {}, window, MonotonicNanoseconds()};
        box.bySystem = true;
        box.taken = false;
        openBoxes.push_back(std::move(box));
      }
      PostMessageA(passWindow, kPassMessage, openBoxes.back().token, 0);
    }
  } else if (code == HCBT_DESTROYWND) {
    for (const OpenBox& box : openBoxes) {
      if (box.bySystem && box.window == window) {
        Close(box.token);
        break;
      }
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Opens the box through `show` with `answer` for it; gives what `show` gave.
template <typename Show>
auto RunOpen(QueuedAnswer answer, std::string shown, Show show) {
  PassWindow();
  if (creationHook == nullptr) {
    creationHook = SetWindowsHookExA(WH_CBT, WindowCreated, nullptr, GetCurrentThreadId());
  }
  const WPARAM token = ++nextToken;
  openBoxes.push_back(
      OpenBox{token, std::move(answer), std::move(shown), nullptr, MonotonicNanoseconds()});
  const auto result = show();
  Close(token);
  if (openBoxes.empty()) {
    UnhookWindowsHookEx(creationHook);
    creationHook = nullptr;
  }
  return result;
}

std::vector<std::string> Filters(LPCSTR filter) {
  std::vector<std::string> filters;
  while (filter != nullptr && *filter != '\0') {
    const std::string description = filter;
    filter += description.size() + 1;
    if (*filter == '\0') break;
    const std::string pattern = filter;
    filter += pattern.size() + 1;
    filters.push_back(description + "|" + pattern);
  }
  return filters;
}

BOOL RunFileNameDialog(LPOPENFILENAMEA dialog, bool opening) {
  ShownDialog shown{OwnerOf(dialog->hwndOwner),
                    false,
                    dialog->lpstrTitle != nullptr ? dialog->lpstrTitle : "",
                    dialog->lpstrInitialDir != nullptr ? dialog->lpstrInitialDir : "",
                    dialog->lpstrFile != nullptr ? dialog->lpstrFile : "",
                    Filters(dialog->lpstrFilter),
                    0,
                    false,
                    {},
                    opening};
  if (dialog->nFilterIndex != 0 && dialog->nFilterIndex <= shown.filters.size()) {
    shown.filterIndex = static_cast<int>(dialog->nFilterIndex) - 1;
  }
  dialogs.push_back(shown);
  const size_t record = dialogs.size() - 1;
  const AnswerKind kind = opening ? AnswerKind::OpenFile : AnswerKind::SaveFile;
  const std::string described = std::string(AnswerKindName(kind)) + " titled \"" + shown.title +
                                "\" in \"" + shown.initialFolder + "\"";
  QueuedAnswer answer = TakeAnswer(answers, kind, described);
  const bool accepted = answer.button == IDOK;
  const std::string path = answer.path;
  const BOOL result = RunOpen(std::move(answer), described, [&] {
    return opening ? WindowsGetOpenFileNameA(dialog) : WindowsGetSaveFileNameA(dialog);
  });
  if (record < dialogs.size()) {
    dialogs[record].answered = accepted;
    dialogs[record].path = path;
  }
  return result;
}

void Queue(AnswerKind kind, int button, const char* path, bool hasPath, DWORD filterIndex,
           AnswerCondition answerWhen) {
  driverInUse = true;
  answers.push_back(QueuedAnswer{kind, button, path != nullptr ? path : "", hasPath, filterIndex,
                                 std::move(answerWhen)});
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!driverInUse) return WindowsMessageBoxA(owner, text, caption, type);
  messageBoxes.push_back(ShownMessageBox{OwnerOf(owner), text != nullptr ? text : "",
                                         caption != nullptr ? caption : "Error", type, 0});
  const size_t record = messageBoxes.size() - 1;
  const std::string shown =
      "\"" + messageBoxes.back().text + "\" / \"" + messageBoxes.back().title + "\"";
  QueuedAnswer answer = TakeAnswer(answers, AnswerKind::MessageBox, shown);
  const int result =
      RunOpen(std::move(answer), shown, [&] { return WindowsMessageBoxA(owner, text, caption, type); });
  if (record < messageBoxes.size()) messageBoxes[record].answer = result;
  return result;
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA dialog) {
  if (!driverInUse) return WindowsGetSaveFileNameA(dialog);
  return RunFileNameDialog(dialog, false);
}

BOOL GetOpenFileNameA(LPOPENFILENAMEA dialog) {
  if (!driverInUse) return WindowsGetOpenFileNameA(dialog);
  return RunFileNameDialog(dialog, true);
}

namespace {

LPITEMIDLIST AnswerBrowseForFolder(LPBROWSEINFOA browse) {
  dialogs.push_back(ShownDialog{OwnerOf(browse->hwndOwner), true,
                                browse->lpszTitle != nullptr ? browse->lpszTitle : "", "", "",
                                {}, 0, false, {}, false});
  const size_t record = dialogs.size() - 1;
  const std::string described = "a folder dialog titled \"" + dialogs.back().title + "\"";
  QueuedAnswer answer = TakeAnswer(answers, AnswerKind::Folder, described);
  const bool accepted = answer.button == IDOK;
  const std::string path = answer.path;
  LPITEMIDLIST chosen =
      RunOpen(std::move(answer), described, [&] { return WindowsSHBrowseForFolderA(browse); });
  if (record < dialogs.size()) {
    dialogs[record].answered = accepted;
    dialogs[record].path = path;
  }
  return chosen;
}

}  // namespace

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA browse) {
  // The browser lists the shell's folders through COM, which the thread
  // must have started.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  LPITEMIDLIST chosen =
      driverInUse ? AnswerBrowseForFolder(browse) : WindowsSHBrowseForFolderA(browse);
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
  for (;;) {
    if (PeekMessageA(message, window, first, last, PM_REMOVE)) {
      return message->message != WM_QUIT;
    }
    if (DispatchDueLayerTimer()) continue;
    if (!idleOperator) return WindowsGetMessageA(message, window, first, last);
    RunIdlePass();
  }
}

void RunIdlePass() {
  if (idleOperator) {
    const std::function<void()> act = idleOperator;
    act();
  }
  // The system makes WM_TIMER only when nothing is posted; a pass is posted.
  MSG message{};
  if (PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    DispatchMessageA(&message);
  }
  DispatchDueLayerTimer();
  SwitchToThread();
}

void ResetModalAnswers() {
  driverInUse = true;
  answers.clear();
  messageBoxes.clear();
  dialogs.clear();
  idleOperator = nullptr;
}

void SetIdleOperator(std::function<void()> act) { idleOperator = std::move(act); }

void AnswerNextMessageBox(int button, AnswerCondition answerWhen) {
  Queue(AnswerKind::MessageBox, button, nullptr, false, 0, std::move(answerWhen));
}

void AnswerNextSaveDialog(const char* path, DWORD filterIndex, AnswerCondition answerWhen) {
  Queue(AnswerKind::SaveFile, IDOK, path, true, filterIndex, std::move(answerWhen));
}

void CancelNextSaveDialog(AnswerCondition answerWhen) {
  Queue(AnswerKind::SaveFile, IDCANCEL, nullptr, false, 0, std::move(answerWhen));
}

void AnswerNextOpenDialog(const char* path, AnswerCondition answerWhen) {
  Queue(AnswerKind::OpenFile, IDOK, path, true, 0, std::move(answerWhen));
}

void CancelNextOpenDialog(AnswerCondition answerWhen) {
  Queue(AnswerKind::OpenFile, IDCANCEL, nullptr, false, 0, std::move(answerWhen));
}

void AnswerNextFolderDialog(const char* path, AnswerCondition answerWhen) {
  Queue(AnswerKind::Folder, IDOK, path, true, 0, std::move(answerWhen));
}

void AnswerNextFolderDialogWithoutPath() { Queue(AnswerKind::Folder, IDOK, nullptr, false, 0, {}); }

void CancelNextFolderDialog(AnswerCondition answerWhen) {
  Queue(AnswerKind::Folder, IDCANCEL, nullptr, false, 0, std::move(answerWhen));
}

int PendingAnswers() { return static_cast<int>(answers.size()); }

const std::vector<ShownMessageBox>& ShownMessageBoxes() { return messageBoxes; }

const std::vector<ShownDialog>& ShownDialogs() { return dialogs; }

void ClearShownRecords() {
  messageBoxes.clear();
  dialogs.clear();
}
