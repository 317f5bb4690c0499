// List boxes on screen: the core's items and selection, and the operator's
// clicks and double clicks reported to it.
#include <FL/Fl.H>
#include <FL/Fl_Hold_Browser.H>

#include <string>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/window/fltk/screen_fonts.h"
#include "platform/window/fltk/screen_widget.h"

namespace {

class ListBoxWidget final : public Fl_Hold_Browser, public ScreenWidget {
 public:
  ListBoxWidget(HWND window, const WindowFacts& facts)
      : Fl_Hold_Browser(0, 0, 1, 1), ScreenWidget(window) {
    // Turns off the browser's '@' formatting codes, so an item that contains '@' is shown as
    // written.
    format_char(0);
    // The callback must run even when the click lands on the row already chosen, or a double click
    // there would never reach Chosen.
    when(FL_WHEN_RELEASE_ALWAYS);
    callback(Chosen, this);
    Show(facts);
  }

  Fl_Widget& Widget() override { return *this; }

  void Show(const WindowFacts& facts) override {
    ShowChildBasics(*this, facts);
    box(EdgeOf(facts));
    color(FL_BACKGROUND2_COLOR);
    has_scrollbar((facts.style & WS_VSCROLL) != 0 ? Fl_Browser_::VERTICAL : 0);
    textfont(PlainFont(IsBoldFont(facts.font)).face);
    textsize(kScreenFontSize);
    ShowItems(facts);
    selection_ = facts.selection;
    if (selection_ >= 0 && selection_ < size()) {
      select(selection_ + 1);
    } else {
      deselect();
    }
    redraw();
  }

  int handle(int event) override {
    // Focus that FLTK moved by itself is passed on to the core; when the core already has it here,
    // nothing is reported back.
    if (event == FL_FOCUS && hwnd() != nullptr && GetFocus() != hwnd()) {
      InputFocus(hwnd());
    }
    return Fl_Hold_Browser::handle(event) != 0 || KeepsArrowKey(event) ? 1 : 0;
  }

 private:
  void ShowItems(const WindowFacts& facts) {
    std::vector<std::string> items;
    for (int i = 0; i < facts.itemCount; ++i) {
      const char* item = ItemText(hwnd(), i);
      items.push_back(Utf8FromCodePage(item != nullptr ? item : ""));
    }
    // Show runs for every change, but refilling the browser loses its selection and scroll
    // position, so equal texts leave it alone. After a refill, Show selects the row again.
    if (items == items_) {
      return;
    }
    items_ = items;
    clear();
    for (const std::string& item : items_) {
      add(item.c_str());
    }
  }

  static void Chosen(Fl_Widget*, void* data) {
    auto* self = static_cast<ListBoxWidget*>(data);
    // With no line chosen value() is 0, which gives -1 here and is dropped below.
    const int index = self->value() - 1;
    // FLTK keeps the click count after the clicks, also for keys.
    const bool doubleClick = Fl::event() == FL_RELEASE && Fl::event_clicks() != 0;
    if (self->hwnd() == nullptr || index < 0 || (index == self->selection_ && !doubleClick)) {
      return;
    }
    WindowFacts facts{};
    // The browser has already moved its own highlight. When the core does not take the choice,
    // showing its facts again puts the old selection back.
    if (!InputChoose(self->hwnd(), index, doubleClick) &&
        GetWindowFacts(self->hwnd(), &facts)) {
      self->Show(facts);
    }
  }

  std::vector<std::string> items_;
  int selection_ = -1;
};

}  // namespace

ScreenWidget* MakeListBoxWidget(HWND window, const WindowFacts& facts) {
  // An open FLTK group would adopt the new widget as its child, so none may be current.
  Fl_Group::current(nullptr);
  return new ListBoxWidget(window, facts);
}
