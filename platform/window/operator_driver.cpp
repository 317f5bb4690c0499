// The operator driver: the tests' hands and eyes under the headless renderer.
#include "platform/window/operator_driver.h"

#include <cctype>

#include "platform/window/headless_renderer.h"
#include "platform/window/window_core.h"

namespace {

// Lets a test act as the operator of the program's windows. Input calls check or reshape their
// arguments and hand them to the Input functions, which queue messages, so a window procedure sees
// the input once the queue is pumped, by ProcessPendingMessages or by the program's own loop.
// Answers to boxes and dialogs go into a separate queue and must be there before the box opens.
// Readers take the state the core holds at that moment, so a test normally sends input, pumps,
// then reads.
constexpr int kMaxPendingMessages = 1000000;

// The result of GetWindowFacts is ignored: the facts start zeroed, so whatever it leaves unwritten
// reads as 0, false or NULL. Callers for which zero is a real value must check the handle
// themselves, as ControlSelection does.
WindowFacts FactsOf(HWND control) {
  WindowFacts facts{};
  GetWindowFacts(control, &facts);
  return facts;
}

}  // namespace

void ResetWindowSystem() {
  ResetWindowTable();
  ResetWindowClasses();
  ResetMessageQueue();
  ResetTimers();
  ResetFocus();
  ResetGraphicsObjects();
  ResetModalDialogs();
  ResetDefaultPlacements();
  ResetHeadlessRenderer();
  // NULL makes CurrentRenderer fall back to the headless renderer; until this last step the
  // previously selected one is still current.
  SelectRenderer(nullptr);
}

bool ClickControl(HWND control) { return InputClick(control); }

bool ClickDialogItem(HWND window, int id) { return InputClick(GetDlgItem(window, id)); }

// The edit is checked before InputFocus so that a read-only or disabled one is refused without the
// focus having moved to it.
bool TypeText(HWND edit, const char* text) {
  const Window* target = WindowOf(edit);
  if (target == nullptr || target->kind != WindowKind::Edit || (target->style & ES_READONLY) != 0 ||
      !TakesInput(edit)) {
    return false;
  }
  return InputFocus(edit) && InputTyped(edit, text);
}

bool ChooseItem(HWND control, int index) { return InputChoose(control, index, false); }

bool DoubleClickItem(HWND control, int index) { return InputChoose(control, index, true); }

bool FocusControl(HWND control) { return InputFocus(control); }

bool PressKey(HWND window, UINT virtualKey) { return InputKey(window, virtualKey); }

bool PressTab(HWND window) { return InputKey(window, VK_TAB); }

bool CloseWithCloseBox(HWND window) { return InputCloseBox(window); }

bool MinimizeWindow(HWND window) { return InputMinimized(window, true); }

bool RestoreWindow(HWND window) { return InputMinimized(window, false); }

bool ResizeWindow(HWND window, int clientWidth, int clientHeight) {
  return InputResized(window, clientWidth, clientHeight);
}

bool PressMouse(HWND window, int x, int y) { return InputMouseButton(window, x, y, true, false); }

bool ReleaseMouse(HWND window, int x, int y) {
  return InputMouseButton(window, x, y, false, false);
}

bool MoveMouse(HWND window, int x, int y, bool buttonDown) {
  return InputMouseMove(window, x, y, buttonDown);
}

// Stops at the first refused step, so false can mean that the press was already queued. All three
// steps are queued before the window handles any of them.
bool DragMouse(HWND window, int fromX, int fromY, int toX, int toY) {
  return PressMouse(window, fromX, fromY) && MoveMouse(window, toX, toY, true) &&
         ReleaseMouse(window, toX, toY);
}

// Queues down, up, down, up, with only the second press flagged as a double click. A class without
// CS_DBLCLKS gets an ordinary second WM_LBUTTONDOWN instead.
bool DoubleClickMouse(HWND window, int x, int y) {
  return PressMouse(window, x, y) && ReleaseMouse(window, x, y) &&
         InputMouseButton(window, x, y, true, true) && ReleaseMouse(window, x, y);
}

// Turns whole notches into wheel units: with WHEEL_DELTA at 120, -2 notches give -240, towards the
// operator.
bool TurnWheel(HWND window, int x, int y, int notches) {
  return InputMouseWheel(window, x, y, notches * WHEEL_DELTA);
}

int ProcessPendingMessages() {
  int count = 0;
  MSG message{};
  while (TakeNextMessage(&message, nullptr, 0, 0, true, false)) {
    // Counted before dispatch: exactly 1,000,000 messages pass, and the next one fails. This ends
    // a run in which handlers keep queueing new messages, which the loop would otherwise follow
    // forever.
    if (++count > kMaxPendingMessages) {
      FailLoudly("messages keep coming", "more than a million without a pause");
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return count;
}

void SetIdleOperator(std::function<void()> act) { SetHeadlessIdleOperator(std::move(act)); }

// QueuedAnswer is filled by position: kind, button, path, filter index, condition. A message box
// uses neither path nor filter, hence the empty values.
void AnswerNextMessageBox(int button, AnswerCondition answerWhen) {
  QueueAnswer(QueuedAnswer{AnswerKind::MessageBox, button, {}, 0, std::move(answerWhen)});
}

void AnswerNextSaveDialog(const char* path, DWORD filterIndex, AnswerCondition answerWhen) {
  QueueAnswer(QueuedAnswer{AnswerKind::SaveFile, IDOK, path, filterIndex, std::move(answerWhen)});
}

void CancelNextSaveDialog(AnswerCondition answerWhen) {
  QueueAnswer(QueuedAnswer{AnswerKind::SaveFile, IDCANCEL, {}, 0, std::move(answerWhen)});
}

void AnswerNextOpenDialog(const char* path, AnswerCondition answerWhen) {
  QueueAnswer(QueuedAnswer{AnswerKind::OpenFile, IDOK, path, 0, std::move(answerWhen)});
}

void CancelNextOpenDialog(AnswerCondition answerWhen) {
  QueueAnswer(QueuedAnswer{AnswerKind::OpenFile, IDCANCEL, {}, 0, std::move(answerWhen)});
}

void AnswerNextFolderDialog(const char* path, AnswerCondition answerWhen) {
  QueueAnswer(QueuedAnswer{AnswerKind::Folder, IDOK, path, 0, std::move(answerWhen)});
}

// IDOK with an empty path is what sets this apart from cancelling, which queues IDCANCEL.
void AnswerNextFolderDialogWithoutPath() {
  QueueAnswer(QueuedAnswer{AnswerKind::Folder, IDOK, {}, 0, {}});
}

void CancelNextFolderDialog(AnswerCondition answerWhen) {
  QueueAnswer(QueuedAnswer{AnswerKind::Folder, IDCANCEL, {}, 0, std::move(answerWhen)});
}

int PendingAnswers() { return QueuedAnswerCount(); }

const std::vector<ShownMessageBox>& ShownMessageBoxes() { return HeadlessMessageBoxes(); }

const std::vector<ShownDialog>& ShownDialogs() { return HeadlessDialogs(); }

void ClearShownRecords() { ClearHeadlessRecords(); }

std::string ControlText(HWND control) {
  const WindowFacts facts = FactsOf(control);
  if (facts.kind == WindowKind::ComboBox) {
    // With nothing selected the index is -1, for which ItemText gives NULL, and the result is an
    // empty string.
    const char* item = ItemText(control, facts.selection);
    return item != nullptr ? item : "";
  }
  return facts.text != nullptr ? facts.text : "";
}

std::string ControlClassName(HWND control) {
  const Window* window = WindowOf(control);
  if (window == nullptr || window->windowClass == nullptr) {
    return {};
  }
  std::string name = window->windowClass->name;
  for (char& c : name) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can be.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name;
}

int ControlCheck(HWND control) { return FactsOf(control).check; }

bool ControlPushed(HWND control) { return FactsOf(control).pushed; }

bool ControlModified(HWND control) { return FactsOf(control).modified; }

RECT ControlRect(HWND control) { return FactsOf(control).placement; }

bool ControlEnabled(HWND control) { return IsWindowEnabled(control) != FALSE; }

bool ControlTakesInput(HWND control) { return TakesInput(control); }

bool ControlVisible(HWND control) { return IsWindowVisible(control) != FALSE; }

HICON ControlImage(HWND control) { return FactsOf(control).image; }

HBITMAP ControlBitmap(HWND control) { return FactsOf(control).bitmap; }

HFONT ControlFont(HWND control) { return FactsOf(control).font; }

// A handle that is no window gives -1, as no selection does; zeroed facts would read as item 0
// being selected.
int ControlSelection(HWND control) {
  return IsWindow(control) ? FactsOf(control).selection : -1;
}

std::vector<std::string> ControlItems(HWND control) {
  std::vector<std::string> items;
  // ItemText returns NULL past the last item, which ends the loop: with three items, indexes 0 to
  // 2 are copied and 3 stops it.
  for (int i = 0; const char* item = ItemText(control, i); ++i) {
    items.emplace_back(item);
  }
  return items;
}

std::vector<std::string> StatusBarTexts(HWND statusBar) {
  std::vector<std::string> texts;
  for (int i = 0; const char* text = StatusPartText(statusBar, i); ++i) {
    texts.emplace_back(text);
  }
  return texts;
}

std::vector<int> StatusBarParts(HWND statusBar) {
  std::vector<int> parts;
  // The end is found through the text, not the edge, because an edge of -1 is valid and means "to
  // the right edge". Parts ending at 100 and at the right edge give {100, -1}.
  for (int i = 0; StatusPartText(statusBar, i) != nullptr; ++i) {
    parts.push_back(StatusPartRight(statusBar, i));
  }
  return parts;
}

HWND FindTopLevelWindow(const char* title) {
  for (HWND window : TopLevelWindowList()) {
    if (WindowOf(window)->text == title) {
      return window;
    }
  }
  return nullptr;
}

std::vector<HWND> TopLevelWindows() { return TopLevelWindowList(); }
