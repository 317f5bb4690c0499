// The renderer behind the core's windows on screen: each notification of the
// core is shown by the window's widget, waiting for input is FLTK's wait, and
// boxes and dialogs are windows of their own that the core's loop polls.
#include "platform/window/fltk/fltk_renderer.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <map>
#include <memory>

#include "platform/window/fltk/screen_dialogs.h"
#include "platform/window/fltk/screen_fonts.h"
#include "platform/window/fltk/screen_widget.h"
#include "platform/window/fltk/x_display.h"
#include "platform/window/renderer.h"

namespace {

// The widget comes back without a parent and not yet registered; WindowCreated does both. A kind
// outside the enumeration gives nullptr.
ScreenWidget* MakeScreenWidget(HWND window, const WindowFacts& facts) {
  switch (facts.kind) {
    case WindowKind::TopLevel:
      return MakeTopLevelWidget(window, facts);
    case WindowKind::Panel:
      return MakePanelWidget(window, facts);
    case WindowKind::Button:
      return MakeButtonWidget(window, facts);
    case WindowKind::Static:
      return MakeStaticWidget(window, facts);
    case WindowKind::Edit:
      return MakeEditWidget(window, facts);
    case WindowKind::ComboBox:
      return MakeComboBoxWidget(window, facts);
    case WindowKind::ListBox:
      return MakeListBoxWidget(window, facts);
    case WindowKind::StatusBar:
      return MakeStatusBarWidget(window, facts);
  }
  return nullptr;
}

Fl_Cursor ScreenCursor(WORD standardCursor) {
  switch (standardCursor) {
    case 32513: return FL_CURSOR_INSERT;  // IDC_IBEAM
    case 32514: return FL_CURSOR_WAIT;    // IDC_WAIT
    case 32515: return FL_CURSOR_CROSS;   // IDC_CROSS
    case 32649: return FL_CURSOR_HAND;    // IDC_HAND
    default: return FL_CURSOR_DEFAULT;
  }
}

// Most notifications say only that something changed: the widget is looked up and shown again from
// a fresh copy of the window's facts. Open dialogs live in dialogs_ under a token until they are
// answered or closed.
class FltkRenderer final : public WindowRenderer {
 public:
  void WindowCreated(HWND window) override {
    WindowFacts facts{};
    if (!GetWindowFacts(window, &facts)) {
      return;
    }
    ScreenWidget* widget = MakeScreenWidget(window, facts);
    if (widget == nullptr) {
      return;
    }
    if (facts.kind != WindowKind::TopLevel) {
      ScreenWidget* parent = ScreenWidgetOf(facts.parent);
      if (parent == nullptr || parent->ChildArea() == nullptr) {
        // The widget is in no group and unknown to the core at this point, so it can be deleted
        // directly.
        delete &widget->Widget();
        return;
      }
      parent->ChildArea()->add(widget->Widget());
      widget->Widget().redraw();
    }
    SetRendererData(window, widget);
  }

  void WindowDestroyed(HWND window) override {
    ScreenWidget* widget = ScreenWidgetOf(window);
    if (widget == nullptr) {
      return;
    }
    // The link between window and widget is cut in both directions before hiding and removing,
    // since these steps can send the widget further events.
    SetRendererData(window, nullptr);
    widget->Forget();
    Fl_Widget& shown = widget->Widget();
    shown.hide();
    if (Fl_Group* parent = shown.parent()) {
      parent->remove(shown);
      parent->redraw();
    }
    // Deletion waits until FLTK is back in its event loop. A click handler may destroy the very
    // window whose widget is still running its callback, and an immediate delete would pull the
    // object from under it.
    Fl::delete_widget(&shown);
  }

  void WindowPlaced(HWND window) override { ShowAgain(window); }
  void VisibilityChanged(HWND window) override { ShowAgain(window); }
  void TextChanged(HWND window) override { ShowAgain(window); }
  void FontChanged(HWND window) override { ShowAgain(window); }
  void EnabledChanged(HWND window) override { ShowAgain(window); }
  void StateChanged(HWND window) override { ShowAgain(window); }
  void ItemsChanged(HWND window) override { ShowAgain(window); }
  void SelectionChanged(HWND window) override { ShowAgain(window); }
  void PartsChanged(HWND window) override { ShowAgain(window); }
  void PartTextChanged(HWND window, int) override { ShowAgain(window); }
  void FocusChanged(HWND window) override { TakeCoreFocus(window); }

  // Shown on every window at once: the caller is about to block.
  void CursorChanged(WORD standardCursor) override {
    const Fl_Cursor cursor = ScreenCursor(standardCursor);
    for (Fl_Window* window = Fl::first_window(); window != nullptr;
         window = Fl::next_window(window)) {
      window->cursor(cursor);
    }
    // Sends the new cursor to the display now, as the program may not return to FLTK's loop for a
    // while.
    Fl::flush();
  }

  void WaitForInput(DWORD timeoutMilliseconds) override {
    if (timeoutMilliseconds == kWaitForever) {
      Fl::wait();
    } else {
      // FLTK takes seconds: 250 becomes 0.25, which an integer division would turn into 0. A
      // timeout of 0 handles what is pending and returns.
      Fl::wait(timeoutMilliseconds / 1000.0);
    }
  }

  DialogToken OpenMessageBox(const MessageBoxRequest& request) override {
    return Keep(OpenScreenMessageBox(request));
  }

  DialogToken OpenFileDialog(const FileDialogRequest& request) override {
    return Keep(OpenScreenFileDialog(request));
  }

  bool DialogAnswered(DialogToken dialog, DialogAnswer* answer) override {
    const auto found = dialogs_.find(dialog);
    // Asking is also what moves a dialog on, since Answered may show it again. An unknown token
    // reads as not answered.
    if (found == dialogs_.end() || !found->second->Answered(answer)) {
      return false;
    }
    // The answer is already filled in, so the dialog can go. Its token is then spent, and asking
    // again gives false.
    dialogs_.erase(found);
    return true;
  }

  void CloseDialog(DialogToken dialog) override { dialogs_.erase(dialog); }

 private:
  static void ShowAgain(HWND window) {
    WindowFacts facts{};
    ScreenWidget* widget = ScreenWidgetOf(window);
    if (widget != nullptr && GetWindowFacts(window, &facts)) {
      widget->Show(facts);
    }
  }

  DialogToken Keep(std::unique_ptr<ScreenDialog> dialog) {
    // Counting up before use makes the first token 1.
    const DialogToken token = ++lastToken_;
    dialogs_[token] = std::move(dialog);
    return token;
  }

  std::map<DialogToken, std::unique_ptr<ScreenDialog>> dialogs_;
  DialogToken lastToken_ = 0;
};

// Release, drag and plain movement are not listed, so they still reach a disabled window and FLTK
// can finish a press that began earlier.
bool IsOperatorInput(int event) {
  switch (event) {
    case FL_PUSH:
    case FL_MOUSEWHEEL:
    case FL_KEYBOARD:
    case FL_KEYUP:
    case FL_SHORTCUT:
    case FL_PASTE:
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE:
      return true;
    default:
      return false;
  }
}

// Keys that FLTK moves its focus with (Enter moves it down), which the
// program's windows handle themselves.
struct WindowKey {
  int fltkKey;
  UINT virtualKey;
};

constexpr WindowKey kWindowKeys[] = {
    {FL_Tab, VK_TAB},
    {FL_Enter, VK_RETURN},
    {FL_KP_Enter, VK_RETURN},
};

const WindowKey* WindowKeyOf(int fltkKey) {
  for (const WindowKey& key : kWindowKeys) {
    if (key.fltkKey == fltkKey) {
      return &key;
    }
  }
  return nullptr;
}

// Every event passes here first: a window the core holds disabled takes no
// input, and the window keys go to the core instead of moving FLTK's focus.
int DispatchScreenEvent(int event, Fl_Window* window) {
  // FLTK's own windows, such as the file chooser, are no ScreenWidget; the cast gives null and
  // their events take the normal path.
  auto* widget = dynamic_cast<ScreenWidget*>(window);
  if (widget != nullptr && IsOperatorInput(event)) {
    const HWND handle = widget->hwnd();
    if (handle == nullptr || !IsWindowEnabled(handle)) {
      // Returning 1 marks the event as used, so FLTK does not offer it elsewhere.
      return 1;
    }
    // Only the key press is turned into a virtual key; the matching FL_KEYUP goes on to FLTK. Both
    // Enter keys arrive at the core as VK_RETURN.
    const WindowKey* key = event == FL_KEYBOARD ? WindowKeyOf(Fl::event_key()) : nullptr;
    if (key != nullptr) {
      InputKey(handle, key->virtualKey);
      return 1;
    }
  }
  // handle_ is FLTK's standard handling without the dispatch hook. Fl::handle would call this
  // function again without end.
  return Fl::handle_(event, window);
}

}  // namespace

// The display, fonts and event hook are set up once, while the renderer is selected on every call.
// If the display does not open, displayOpen stays false and a later call tries again.
bool UseFltkRenderer() {
  static FltkRenderer renderer;
  static bool displayOpen = false;
  if (!displayOpen) {
    // FLTK gives up the whole program when it cannot open the display
    // itself, so it is handed one that is open already.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      return false;
    }
    SetUpScreenFonts();
    fl_open_display(display);
    Fl::event_dispatch(DispatchScreenEvent);
    // Watching this descriptor lets a termination request end Fl::wait(). It has to be drained, or
    // it would stay readable and every later wait would return at once.
    if (const int wakeup = TerminationWakeupDescriptor(); wakeup >= 0) {
      Fl::add_fd(wakeup, FL_READ, [](int, void*) { DrainTerminationWakeup(); });
    }
    displayOpen = true;
  }
  SelectRenderer(&renderer);
  return true;
}

// Returns nullptr on success, otherwise a message to show. ScreenProblem is asked first, so its
// more specific reason wins over the general one about the display.
const char* UseScreenRenderer() {
  if (const char* problem = ScreenProblem(); problem != nullptr) {
    return problem;
  }
  if (!UseFltkRenderer()) {
    return "the display cannot be opened: set DISPLAY to a running X server, or run the "
           "program under xvfb-run";
  }
  return nullptr;
}
