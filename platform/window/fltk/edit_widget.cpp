// Edit fields on screen: what the operator types goes to the core, which may
// refuse it.
#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <string>

#include "platform/text/code_page.h"
#include "platform/window/fltk/screen_fonts.h"
#include "platform/window/fltk/screen_widget.h"

namespace {

// Ties an FLTK input field to a window of the core: Show copies text and look in, Typed sends each
// change out.
class EditWidget final : public Fl_Input, public ScreenWidget {
 public:
  EditWidget(HWND window, const WindowFacts& facts) : Fl_Input(0, 0, 1, 1), ScreenWidget(window) {
    when(FL_WHEN_CHANGED);
    callback(Typed, this);
    Show(facts);
  }

  Fl_Widget& Widget() override { return *this; }

  void Show(const WindowFacts& facts) override {
    ShowChildBasics(*this, facts);
    box(EdgeOf(facts));
    color(facts.enabled ? FL_BACKGROUND2_COLOR : FL_BACKGROUND_COLOR);
    textfont(PlainFont(IsBoldFont(facts.font)).face);
    textsize(kScreenFontSize);
    readonly((facts.style & ES_READONLY) != 0);
    const std::string text = Utf8FromCodePage(facts.text);
    // Equal text is not set again, because that would move the cursor while the operator types.
    if (text != value()) {
      value(text.c_str());
    }
    redraw();
  }

  int handle(int event) override {
    // Only focus the core does not know of yet is reported.
    if (event == FL_FOCUS && hwnd() != nullptr && GetFocus() != hwnd()) {
      InputFocus(hwnd());
    }
    return Fl_Input::handle(event) != 0 || KeepsArrowKey(event) ? 1 : 0;
  }

 private:
  static void Typed(Fl_Widget*, void* data) {
    auto* self = static_cast<EditWidget*>(data);
    if (self->hwnd() == nullptr) {
      return;
    }
    const std::string text = CodePageFromUtf8(self->value());
    WindowFacts facts{};
    // InputTyped returning false means the change was refused, so the core's text replaces what
    // was typed. If the facts cannot be read, the field stays as it is.
    if (!InputTyped(self->hwnd(), text.c_str()) && GetWindowFacts(self->hwnd(), &facts)) {
      self->value(Utf8FromCodePage(facts.text).c_str());
    }
  }
};

}  // namespace

ScreenWidget* MakeEditWidget(HWND window, const WindowFacts& facts) {
  // Keeps the new field from joining whichever group happens to be current.
  Fl_Group::current(nullptr);
  return new EditWidget(window, facts);
}
