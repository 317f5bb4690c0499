// Drop-down lists on screen. The list that drops down is a window of its own
// that takes the pointer while it is open, and it runs no loop of its own
// (FLTK's menus do), so the program's timers keep firing while it is open.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/window/fltk/control_look.h"
#include "platform/window/fltk/screen_fonts.h"
#include "platform/window/fltk/screen_widget.h"

namespace {

// The closed control is this high whatever height the list was given; the
// rest of that height is how far the list may drop.
constexpr int kClosedHeight = 20;
// Narrower than a scroll bar, so that the longest kind fits a 70-pixel list.
constexpr int kArrowWidth = 13;
constexpr int kRowHeight = 15;

class ComboBoxWidget;

class DropList final : public Fl_Menu_Window {
 public:
  explicit DropList(ComboBoxWidget& combo) : Fl_Menu_Window(1, 1), combo_(combo) {
    end();
    set_override();
    set_menu_window();
  }

  void Open(int screenX, int screenY, int width, int current);
  void Close();
  int handle(int event) override;
  void draw() override;

 private:
  int RowAt(int y) const { return y < 1 ? -1 : (y - 1) / kRowHeight; }
  void Choose(int row);

  ComboBoxWidget& combo_;
  int hover_ = -1;
};

class ComboBoxWidget final : public Fl_Widget, public ScreenWidget {
 public:
  ComboBoxWidget(HWND window, const WindowFacts& facts)
      : Fl_Widget(0, 0, 1, 1), ScreenWidget(window), dropList_(std::make_unique<DropList>(*this)) {
    Show(facts);
  }

  ~ComboBoxWidget() override { dropList_->Close(); }

  Fl_Widget& Widget() override { return *this; }

  void Show(const WindowFacts& facts) override {
    WindowFacts closed = facts;
    closed.windowRect.bottom = std::min(closed.windowRect.bottom, closed.windowRect.top + kClosedHeight);
    ShowChildBasics(*this, closed);
    bold_ = IsBoldFont(facts.font);
    items_.clear();
    for (int i = 0; i < facts.itemCount; ++i) {
      const char* item = ItemText(hwnd(), i);
      items_.push_back(Utf8FromCodePage(item != nullptr ? item : ""));
    }
    selection_ = facts.selection;
    if (!facts.visible || !facts.enabled) {
      dropList_->Close();
    }
    redraw();
  }

  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        if (Fl::visible_focus() && Fl::focus() != this) {
          take_focus();
        }
        OpenList();
        return 1;
      case FL_FOCUS:
        if (hwnd() != nullptr && GetFocus() != hwnd()) {
          InputFocus(hwnd());
        }
        redraw();
        return 1;
      case FL_UNFOCUS:
        redraw();
        return 1;
      case FL_KEYBOARD:
        return HandleKey();
      default:
        return Fl_Widget::handle(event);
    }
  }

  void draw() override {
    const bool active = active_r();
    fl_draw_box(FL_DOWN_BOX, x(), y(), w(), h(), active ? FL_BACKGROUND2_COLOR : FL_BACKGROUND_COLOR);
    const int inner = Fl::box_dx(FL_DOWN_BOX);
    const int arrowWidth = std::min(kArrowWidth, w() - 2 * inner);
    const int arrowX = x() + w() - inner - arrowWidth;
    DrawDropArrowButton(arrowX, y() + inner, arrowWidth, h() - 2 * inner, active);
    const int textX = x() + inner + 1;
    const int textY = y() + inner + 1;
    const int textWidth = arrowX - 1 - textX;
    const int textHeight = h() - 2 * inner - 2;
    const bool focused = Fl::focus() == this && active;
    if (focused) {
      fl_rectf(textX, textY, textWidth, textHeight, FL_SELECTION_COLOR);
    }
    if (selection_ >= 0 && selection_ < static_cast<int>(items_.size())) {
      DrawFittedText(items_[static_cast<size_t>(selection_)].c_str(), bold_, textX + 1, textY,
                     arrowX - textX - 1, textHeight, FL_ALIGN_LEFT, false,
                     focused ? fl_contrast(FL_FOREGROUND_COLOR, FL_SELECTION_COLOR)
                             : ControlTextColor(active));
    }
  }

  const std::vector<std::string>& items() const { return items_; }
  bool bold() const { return bold_; }

  // The operator chose `index` in the dropped list or with the arrow keys.
  void Chosen(int index) {
    if (hwnd() == nullptr || index < 0 || index >= static_cast<int>(items_.size())) {
      return;
    }
    WindowFacts facts{};
    if (InputChoose(hwnd(), index, false)) {
      selection_ = index;
      redraw();
    } else if (GetWindowFacts(hwnd(), &facts)) {
      Show(facts);
    }
  }

 private:
  void OpenList() {
    if (items_.empty()) {
      return;
    }
    Fl_Window* top = Fl_Widget::window();
    int screenX = x();
    int screenY = y() + h();
    for (Fl_Window* w = top; w != nullptr; w = w->window()) {
      screenX += w->x();
      screenY += w->y();
    }
    dropList_->Open(screenX, screenY, w(), selection_);
  }

  int HandleKey() {
    const int count = static_cast<int>(items_.size());
    switch (Fl::event_key()) {
      case FL_Down:
        if ((Fl::event_state() & FL_ALT) != 0) {
          OpenList();
        } else if (selection_ + 1 < count) {
          Chosen(selection_ + 1);
        }
        return 1;
      case FL_Up:
        if (selection_ > 0) {
          Chosen(selection_ - 1);
        }
        return 1;
      case FL_F + 4:
        OpenList();
        return 1;
      default:
        return KeepsArrowKey(FL_KEYBOARD) ? 1 : 0;
    }
  }

  std::unique_ptr<DropList> dropList_;
  std::vector<std::string> items_;
  int selection_ = -1;
  bool bold_ = false;
};

void DropList::Open(int screenX, int screenY, int width, int current) {
  const int count = static_cast<int>(combo_.items().size());
  const int height = count * kRowHeight + 2;
  if (screenY + height > Fl::h()) {
    screenY = std::max(0, screenY - kClosedHeight - height);
  }
  resize(screenX, screenY, width, height);
  hover_ = current;
  show();
  Fl::grab(this);
}

void DropList::Close() {
  if (Fl::grab() == this) {
    Fl::grab(nullptr);
  }
  if (shown()) {
    hide();
  }
}

void DropList::Choose(int row) {
  Close();
  combo_.Chosen(row);
}

int DropList::handle(int event) {
  const int count = static_cast<int>(combo_.items().size());
  const bool inside = Fl::event_x() >= 0 && Fl::event_x() < w() && Fl::event_y() >= 0 &&
                      Fl::event_y() < h();
  switch (event) {
    case FL_PUSH:
      if (!inside) {
        Close();
      }
      return 1;
    case FL_MOVE:
    case FL_DRAG:
      if (inside && RowAt(Fl::event_y()) < count && RowAt(Fl::event_y()) != hover_) {
        hover_ = RowAt(Fl::event_y());
        redraw();
      }
      return 1;
    case FL_RELEASE:
      if (inside && RowAt(Fl::event_y()) >= 0 && RowAt(Fl::event_y()) < count) {
        Choose(RowAt(Fl::event_y()));
      }
      return 1;
    case FL_KEYBOARD:
      switch (Fl::event_key()) {
        case FL_Down:
          hover_ = std::min(hover_ + 1, count - 1);
          redraw();
          return 1;
        case FL_Up:
          hover_ = std::max(hover_ - 1, 0);
          redraw();
          return 1;
        case FL_Enter:
        case FL_KP_Enter:
          if (hover_ >= 0) {
            Choose(hover_);
          } else {
            Close();
          }
          return 1;
        default:
          Close();
          return 1;
      }
    case FL_SHORTCUT:
      return 1;
    default:
      return Fl_Menu_Window::handle(event);
  }
}

void DropList::draw() {
  fl_draw_box(FL_BORDER_BOX, 0, 0, w(), h(), FL_BACKGROUND2_COLOR);
  const auto& items = combo_.items();
  for (int row = 0; row < static_cast<int>(items.size()); ++row) {
    const int rowY = 1 + row * kRowHeight;
    Fl_Color textColor = FL_FOREGROUND_COLOR;
    if (row == hover_) {
      fl_rectf(1, rowY, w() - 2, kRowHeight, FL_SELECTION_COLOR);
      textColor = fl_contrast(FL_FOREGROUND_COLOR, FL_SELECTION_COLOR);
    }
    DrawFittedText(items[static_cast<size_t>(row)].c_str(), combo_.bold(), 3, rowY, w() - 6,
                   kRowHeight, FL_ALIGN_LEFT, false, textColor);
  }
}

}  // namespace

ScreenWidget* MakeComboBoxWidget(HWND window, const WindowFacts& facts) {
  Fl_Group::current(nullptr);
  return new ComboBoxWidget(window, facts);
}
