// The renderer that shows nothing: tests act through the operator driver,
// message boxes and dialogs take their answers from the queue, and a wait
// that nothing can end fails loudly instead of hanging.
#include "platform/window/headless_renderer.h"

#include <algorithm>
#include <chrono>
#include <deque>

#include "platform/clock/clock.h"
#include "platform/window/window_core.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// This step applies while an idle operator is set or a dialog is open. A 250 ms timeout then
// becomes a 10 ms sleep, so the answer condition is asked again soon.
constexpr DWORD kPollMilliseconds = 10;  // while an answer condition or idle operator may act
constexpr auto kStallLimit = std::chrono::seconds(10);
constexpr auto kWaitSeriesGap = std::chrono::seconds(1);

// One dialog that a modal loop is still waiting on. `record` is an index into MessageBoxes or
// Dialogs, chosen by `isMessageBox`; an index stays usable when a nested box makes those vectors
// grow, where a pointer would not.
struct OpenDialog {
  DialogToken token;
  QueuedAnswer answer;
  bool isMessageBox;
  std::size_t record;
  int startFilterIndex;
};

std::deque<QueuedAnswer> Answers;
std::vector<OpenDialog> OpenDialogs;
std::vector<ShownMessageBox> MessageBoxes;
std::vector<ShownDialog> Dialogs;
std::function<void()> IdleOperator;
// Incremented before use, so the first token is 1 and 0 stays free: the modal code reads 0 as a
// dialog that did not open. ResetHeadlessRenderer leaves it running, so an old token cannot name a
// new dialog.
DialogToken NextToken = 0;

// State of the current series of waits. `progress` is when the series began or a message was last
// seen to be dispatched; `lastWait` tells a continued series from a new one.
struct StallWatch {
  unsigned long long dispatched = 0;
  SteadyClock::time_point progress{};
  SteadyClock::time_point lastWait{};
};
StallWatch Stall;


std::string Describe(const ShownMessageBox& box) { return "\"" + box.text + "\" / \"" + box.title + "\""; }

// The search stops at `count` because MessageBoxButtonIds fills unused slots with 0. Searching all
// three would accept a queued 0 for an OK-only box.
void CheckButtonOffered(int button, UINT style, const std::string& shown) {
  int ids[3];
  const int count = MessageBoxButtonIds(style, ids);
  if (std::find(ids, ids + count, button) == ids + count) {
    FailLoudly("the answer queued is not a button of this message box", shown.c_str());
  }
}

std::string OpenDialogsDescription() {
  std::string description;
  for (const OpenDialog& dialog : OpenDialogs) {
    description += dialog.isMessageBox ? "a message box is open" : "a dialog is open";
    description += "; ";
  }
  return description.empty() ? "no box or dialog open" : description + "its answer condition never held";
}

// Called on each wait with a timeout. A changed dispatch count, or more than a second since the
// last wait, restarts the ten seconds; otherwise they run on. Polls of 10 ms with nothing
// dispatched therefore fail after about a thousand rounds, while time the program spends computing
// between waits does not count as a stall.
void WatchForStall() {
  const auto now = SteadyClock::now();
  if (DispatchedMessageCount() != Stall.dispatched || now - Stall.lastWait > kWaitSeriesGap) {
    Stall.dispatched = DispatchedMessageCount();
    Stall.progress = now;
  }
  Stall.lastWait = now;
  if (now - Stall.progress > kStallLimit) {
    FailLoudly("nothing was dispatched for 10 seconds of waiting (a timer the test clock never "
               "reaches?)",
               OpenDialogsDescription().c_str());
  }
}

class Headless final : public WindowRenderer {
 public:
  void WindowCreated(HWND) override {}
  void WindowDestroyed(HWND) override {}
  void WindowPlaced(HWND) override {}
  void VisibilityChanged(HWND) override {}
  void TextChanged(HWND) override {}
  void FontChanged(HWND) override {}
  void EnabledChanged(HWND) override {}
  void StateChanged(HWND) override {}
  void ItemsChanged(HWND) override {}
  void SelectionChanged(HWND) override {}
  void PartsChanged(HWND) override {}
  void PartTextChanged(HWND, int) override {}
  void FocusChanged(HWND) override {}
  void CursorChanged(WORD) override {}

  void WaitForInput(DWORD timeoutMilliseconds) override {
    // The loops pass 0 merely to let a renderer collect input. This one has none to collect, and
    // such polls must not count as waiting.
    if (timeoutMilliseconds == 0) {
      return;
    }
    WatchForStall();
    if (IdleOperator) {
      // The copy keeps the function alive while it runs, since it may call SetHeadlessIdleOperator
      // and replace the original.
      const std::function<void()> act = IdleOperator;
      act();
    }
    // Tested again after the call, because the operator may have removed itself. With a dialog
    // open its condition can become true without a message, so the wait must be short even when no
    // timer runs.
    if (IdleOperator || !OpenDialogs.empty()) {
      Sleep(std::min(timeoutMilliseconds, kPollMilliseconds));
      return;
    }
    if (timeoutMilliseconds == kWaitForever) {
      FailLoudly("the program waits for input that never comes",
                 "no message is queued, no timer runs, no idle operator acts");
    }
    Sleep(timeoutMilliseconds);
  }

  // Records the box, takes its answer from the queue and checks it at once, but hands it over
  // later through DialogAnswered. The record's answer stays 0 until then.
  DialogToken OpenMessageBox(const MessageBoxRequest& request) override {
    MessageBoxes.push_back(ShownMessageBox{request.owner, request.text, request.title,
                                           request.style, 0});
    const std::string shown = Describe(MessageBoxes.back());
    QueuedAnswer answer = TakeAnswer(Answers, AnswerKind::MessageBox, shown);
    CheckButtonOffered(answer.button, request.style, shown);
    OpenDialogs.push_back(OpenDialog{++NextToken, std::move(answer), true,
                                     MessageBoxes.size() - 1, 0});
    return NextToken;
  }

  DialogToken OpenFileDialog(const FileDialogRequest& request) override {
    ShownDialog shown{request.owner,
                      request.chooseFolder,
                      request.title != nullptr ? request.title : "",
                      request.initialFolder != nullptr ? request.initialFolder : "",
                      request.initialName != nullptr ? request.initialName : "",
                      {},
                      request.filterIndex,
                      false,
                      {},
                      request.openExisting};
    for (int i = 0; i < request.filterCount; ++i) {
      shown.filters.push_back(std::string(request.filters[i].description) + "|" +
                              request.filters[i].pattern);
    }
    Dialogs.push_back(std::move(shown));
    // A folder request is tested first, so `openExisting` has no say in it.
    const AnswerKind kind = request.chooseFolder   ? AnswerKind::Folder
                            : request.openExisting ? AnswerKind::OpenFile
                                                   : AnswerKind::SaveFile;
    QueuedAnswer answer = TakeAnswer(Answers, kind, "\"" + Dialogs.back().title + "\"");
    OpenDialogs.push_back(OpenDialog{++NextToken, std::move(answer), false, Dialogs.size() - 1,
                                     request.filterIndex});
    return NextToken;
  }

  // Polled by RunModalLoop before each message. False means the answer condition does not hold
  // yet; true ends the loop, and the dialog is then forgotten. An unknown token also gives true,
  // leaving `answer` as the caller set it, so a loop cannot wait on a dialog that is gone.
  bool DialogAnswered(DialogToken dialog, DialogAnswer* answer) override {
    const auto find = [dialog] {
      return std::find_if(OpenDialogs.begin(), OpenDialogs.end(),
                          [dialog](const OpenDialog& open) { return open.token == dialog; });
    };
    auto open = find();
    if (open == OpenDialogs.end()) {
      return true;
    }
    if (open->answer.answerWhen) {
      // The condition is test code that may open or close dialogs, which moves the elements of
      // OpenDialogs. It therefore runs from a copy, and the entry is looked up again afterwards.
      const AnswerCondition answerWhen = open->answer.answerWhen;
      if (!answerWhen()) {
        return false;
      }
      open = find();
    }
    answer->button = open->answer.button;
    answer->path = open->answer.path;
    // Queued indexes are 1-based and the answer's are 0-based: 2 becomes 1, while 0 falls back to
    // the filter the dialog opened with.
    answer->filterIndex = open->answer.filterIndex == 0
                              ? open->startFilterIndex
                              : static_cast<int>(open->answer.filterIndex) - 1;
    // ClearHeadlessRecords may run while a dialog is open, so the record's index can lie past the
    // end by now.
    if (open->isMessageBox && open->record < MessageBoxes.size()) {
      MessageBoxes[open->record].answer = answer->button;
    } else if (!open->isMessageBox && open->record < Dialogs.size()) {
      Dialogs[open->record].answered = answer->button == IDOK;
      Dialogs[open->record].path = open->answer.path;
    }
    OpenDialogs.erase(open);
    return true;
  }

  void CloseDialog(DialogToken dialog) override {
    std::erase_if(OpenDialogs, [dialog](const OpenDialog& open) { return open.token == dialog; });
  }
};

}  // namespace

WindowRenderer* HeadlessRenderer() {
  static Headless renderer;
  return &renderer;
}

void QueueAnswer(QueuedAnswer answer) { Answers.push_back(std::move(answer)); }

int QueuedAnswerCount() { return static_cast<int>(Answers.size()); }

void SetHeadlessIdleOperator(std::function<void()> act) { IdleOperator = std::move(act); }

const std::vector<ShownMessageBox>& HeadlessMessageBoxes() { return MessageBoxes; }

const std::vector<ShownDialog>& HeadlessDialogs() { return Dialogs; }

void ClearHeadlessRecords() {
  MessageBoxes.clear();
  Dialogs.clear();
}

void ResetHeadlessRenderer() {
  Answers.clear();
  OpenDialogs.clear();
  ClearHeadlessRecords();
  IdleOperator = nullptr;
  // Without this, the next test could inherit the waiting time of the last one.
  Stall = StallWatch{};
}
