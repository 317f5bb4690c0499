// The thread's message queue: posted messages in a ring that only grows, the
// quit flag, timers merged in when nothing is posted, the program's loop
// operations, and the layer's own modal loop; both loops heed a termination
// signal. Messages other threads post wait in an inbox under a lock until
// the windows' thread takes them into its queue.
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/window/window_core.h"

namespace {

constexpr std::size_t kInitialQueueCapacity = 64;

// `head` is the slot of the oldest message and At counts from there: with 64 slots and head 60,
// At(4) is slot 0. References from At do not survive Push or Remove, which may move messages.
struct MessageRing {
  std::vector<MSG> slots = std::vector<MSG>(kInitialQueueCapacity);
  std::size_t head = 0;
  std::size_t count = 0;

  MSG& At(std::size_t i) { return slots[(head + i) % slots.size()]; }

  void Push(const MSG& message) {
    if (count == slots.size()) {
      std::vector<MSG> larger(slots.size() * 2);
      // Copied in queue order, so the oldest message lands in slot 0 and `head` can restart there.
      // Copying slot by slot would split a wrapped queue in the larger ring.
      for (std::size_t i = 0; i < count; ++i) {
        larger[i] = At(i);
      }
      slots.swap(larger);
      head = 0;
    }
    slots[(head + count) % slots.size()] = message;
    ++count;
  }

  void Remove(std::size_t i) {
    // Moves the messages before `i` up by one and then drops the front slot, which keeps the
    // order. Removing C from A B C D moves A and B; removing the front moves nothing.
    for (std::size_t j = i; j > 0; --j) {
      At(j) = At(j - 1);
    }
    head = (head + 1) % slots.size();
    --count;
  }
};

MessageRing Queue;
// The thread that initialises the program's globals, until ResetMessageQueue makes its own caller
// the windows' thread.
std::thread::id WindowsThread = std::this_thread::get_id();
std::mutex InboxLock;
std::vector<MSG> Inbox;
// Lets TakeInbox skip the lock when nothing waits. It changes only while InboxLock is held, so it
// cannot be cleared over a message just added.
std::atomic<bool> InboxFilled{false};
bool QuitPosted = false;
int QuitCode = 0;
unsigned long long Dispatched = 0;

bool InRange(UINT message, UINT first, UINT last) {
  // Zero for both bounds means no filter, as in GetMessage.
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Matches(const MSG& message, HWND filter, UINT first, UINT last) {
  return (filter == nullptr || message.hwnd == filter) && InRange(message.message, first, last);
}

void TakeInbox() {
  if (!InboxFilled.load()) {
    return;
  }
  const std::lock_guard<std::mutex> hold(InboxLock);
  for (const MSG& message : Inbox) {
    Queue.Push(message);
  }
  Inbox.clear();
  InboxFilled.store(false);
}

// Messages for windows destroyed since they were posted are dropped here.
bool TakePosted(MSG* message, HWND filter, UINT first, UINT last, bool remove) {
  // Messages from other threads join the queue here, behind those already in it.
  TakeInbox();
  for (std::size_t i = 0; i < Queue.count;) {
    const MSG& candidate = Queue.At(i);
    if (candidate.hwnd != nullptr && WindowOf(candidate.hwnd) == nullptr) {
      Queue.Remove(i);
      // `i` stays put, because after Remove the same index names the message that followed. The
      // dropping happens even when the caller only peeks.
      continue;
    }
    if (Matches(candidate, filter, first, last)) {
      *message = candidate;
      if (remove) {
        Queue.Remove(i);
      }
      return true;
    }
    ++i;
  }
  return false;
}

// The quit message is made from the flag when asked for and ignores window and range filters. A
// peek without removal leaves the flag set.
bool TakeQuit(MSG* message, bool remove) {
  if (!QuitPosted) {
    return false;
  }
  *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(QuitCode), 0, GetTickCount(), {0, 0}};
  if (remove) {
    QuitPosted = false;
  }
  return true;
}

// For these keys the virtual key code equals the ASCII code (VK_RETURN is 13), so the key serves
// as the character. 0 means the key produces none.
WPARAM CharacterOfKey(WPARAM key) {
  switch (key) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE: return key;
    default: return 0;
  }
}

}  // namespace

// For the windows' thread alone, since Queue has no lock; other threads go through
// PostFromOtherThread.
void PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Queue.Push(MSG{window, message, wParam, lParam, GetTickCount(), {0, 0}});
}

bool OnWindowsThread() { return std::this_thread::get_id() == WindowsThread; }

void PostFromOtherThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  {
    const std::lock_guard<std::mutex> hold(InboxLock);
    Inbox.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
    InboxFilled.store(true);
  }
  // Called after the lock is released, so the windows' thread does not wake just to wait for
  // InboxLock.
  WakeWindowsThread();
}

bool TakeNextMessage(MSG* message, HWND filter, UINT first, UINT last, bool remove,
                     bool takeQuit) {
  // The order is the rule: posted messages first, then quit, then timers. Work already posted is
  // thus done before the program is told to end, and a busy timer cannot hold back either.
  return TakePosted(message, filter, first, last, remove) ||
         (takeQuit && TakeQuit(message, remove)) ||
         TakeDueTimer(message, filter, first, last, remove);
}

unsigned long long DispatchedMessageCount() { return Dispatched; }

void ResetMessageQueue() {
  WindowsThread = std::this_thread::get_id();
  {
    const std::lock_guard<std::mutex> hold(InboxLock);
    Inbox.clear();
    InboxFilled.store(false);
  }
  Queue = MessageRing{};
  QuitPosted = false;
  QuitCode = 0;
}

BOOL GetMessageA(LPMSG message, HWND window, UINT firstMessage, UINT lastMessage) {
  for (;;) {
    EndOnTerminationSignal();
    // Posted messages are taken without asking the renderer. Only when none matches is it polled
    // for input, and the full search after that puts whatever the poll posted ahead of quit and
    // timers.
    if (TakePosted(message, window, firstMessage, lastMessage, true)) {
      return message->message != WM_QUIT ? TRUE : FALSE;
    }
    Renderer().WaitForInput(0);
    if (TakeNextMessage(message, window, firstMessage, lastMessage, true, true)) {
      return message->message != WM_QUIT ? TRUE : FALSE;
    }
    Renderer().WaitForInput(TimeToNextTimer());
  }
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT firstMessage, UINT lastMessage, UINT remove) {
  Renderer().WaitForInput(0);
  return TakeNextMessage(message, window, firstMessage, lastMessage, (remove & PM_REMOVE) != 0,
                         true)
             ? TRUE
             : FALSE;
}

BOOL TranslateMessage(const MSG* message) {
  if (message == nullptr || message->message != WM_KEYDOWN) {
    return FALSE;
  }
  const WPARAM character = CharacterOfKey(message->wParam);
  if (character == 0) {
    return FALSE;
  }
  // The character goes to the end of the queue, behind messages already posted.
  PostToQueue(message->hwnd, WM_CHAR, character, message->lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* message) {
  if (message == nullptr) {
    return 0;
  }
  // Counted before the handler runs, so a wait inside it already sees progress.
  ++Dispatched;
  if (message->message == WM_TIMER && message->lParam != 0) {
    const auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
    // lParam is called as a function only when window, timer id and procedure match together;
    // otherwise the message ends here without effect.
    if (TimerProcedureMatches(message->hwnd, message->wParam, procedure)) {
      procedure(message->hwnd, WM_TIMER, message->wParam, message->time);
    }
    return 0;
  }
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exitCode) {
  QuitPosted = true;
  QuitCode = exitCode;
}

// Runs until the renderer has an answer, dispatching messages for all windows meanwhile. The
// answer is asked for again after each message, since a handler may have brought it about.
void RunModalLoop(DialogToken dialog, DialogAnswer* answer) {
  MSG message{};
  while (!Renderer().DialogAnswered(dialog, answer)) {
    // The program's own loop ends the program; the box's caller goes back
    // to it without an answer.
    if (TerminationSignalCaught()) {
      Renderer().CloseDialog(dialog);
      // 0 is no button id: RunBox returns it as it is, and the file dialogs treat it as a cancel
      // because it is not IDOK.
      answer->button = 0;
      return;
    }
    Renderer().WaitForInput(0);
    // Quit is not taken here. The flag stays set for the program's own loop, which would otherwise
    // never learn of it.
    if (TakeNextMessage(&message, nullptr, 0, 0, true, false)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
      continue;
    }
    Renderer().WaitForInput(TimeToNextTimer());
  }
}
