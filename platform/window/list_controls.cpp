// The COMBOBOX (drop-down list) and LISTBOX classes: items, the sorted
// insertion of LBS_SORT/CBS_SORT in case-insensitive order, the selection, and
// the notifications a user's choice (never a programmatic one) sends.
#include <cstring>

#include "platform/text/ascii_case.h"
#include "platform/window/window_core.h"

namespace {

// The messages that differ between the two classes; the item logic is shared.
struct ListMessages {
  // HandleItems compares the incoming message with these fields instead of using a switch, because
  // the numbers differ between the classes.
  UINT addString, insertString, deleteString, resetContent, getCount, getCurSel, setCurSel,
      getText, getTextLen, findStringExact;
  DWORD sortStyle;
  WORD selChange, doubleClick;
  bool notifiesOnlyWithStyle;  // list boxes tell their parent only with LBS_NOTIFY
};

// The initialisers go by position, so both tables must follow the field order of ListMessages
// exactly.
constexpr ListMessages kComboMessages{CB_ADDSTRING,   CB_INSERTSTRING,   CB_DELETESTRING,
                                      CB_RESETCONTENT, CB_GETCOUNT,      CB_GETCURSEL,
                                      CB_SETCURSEL,   CB_GETLBTEXT,      CB_GETLBTEXTLEN,
                                      CB_FINDSTRINGEXACT, CBS_SORT,      CBN_SELCHANGE,
                                      CBN_DBLCLK,     false};
constexpr ListMessages kListMessages{LB_ADDSTRING,   LB_INSERTSTRING,   LB_DELETESTRING,
                                     LB_RESETCONTENT, LB_GETCOUNT,      LB_GETCURSEL,
                                     LB_SETCURSEL,   LB_GETTEXT,        LB_GETTEXTLEN,
                                     LB_FINDSTRINGEXACT, LBS_SORT,      LBN_SELCHANGE,
                                     LBN_DBLCLK,     true};

constexpr LRESULT kError = -1;  // CB_ERR and LB_ERR

// A null text counts as the empty string, so the callers can compare or insert it without a check.
const char* TextOf(LPARAM text) {
  const char* value = reinterpret_cast<const char*>(text);
  return value != nullptr ? value : "";
}

// After every item that sorts before or equal to `text`.
std::size_t SortedPosition(const std::vector<std::string>& items, const char* text) {
  // Walks back from the end while the item before sorts after `text`. For "beta" in {"alpha",
  // "gamma"} it goes from 2 to 1 and stops at "alpha". Stopping at equal items puts a duplicate
  // behind its twins.
  std::size_t at = items.size();
  while (at > 0 && CompareAsListed(items[at - 1], text) > 0) {
    --at;
  }
  return at;
}

LRESULT Insert(HWND handle, Window& list, std::size_t at, const char* text) {
  list.items.insert(list.items.begin() + static_cast<std::ptrdiff_t>(at), text);
  // Keeps the same item selected, not the same index: with selection 1, an insertion at 0 makes it
  // 2. No selection is -1, which is below any position and stays as it is.
  if (list.selection >= static_cast<int>(at)) {
    ++list.selection;
  }
  Renderer().ItemsChanged(handle);
  return static_cast<LRESULT>(at);
}

LRESULT Delete(HWND handle, Window& list, WPARAM index) {
  // The index is unsigned, so a -1 from the caller arrives as a huge value and is refused here
  // too.
  if (index >= list.items.size()) {
    return kError;
  }
  list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(index));
  // Deleting the selected item leaves nothing selected. Deleting an earlier one moves the
  // selection down with its item: selection 3 becomes 2 when item 1 goes.
  if (list.selection == static_cast<int>(index)) {
    list.selection = -1;
  } else if (list.selection > static_cast<int>(index)) {
    --list.selection;
  }
  Renderer().ItemsChanged(handle);
  return static_cast<LRESULT>(list.items.size());
}

// Shared by the program's path (SetSelection) and the user's (Choose). It tells the renderer of a
// real change but not the parent window; that is left to Choose.
void Select(HWND handle, Window& list, int index) {
  if (list.selection != index) {
    list.selection = index;
    Renderer().SelectionChanged(handle);
  }
}

LRESULT SetSelection(HWND handle, Window& list, WPARAM wParam) {
  const auto index = static_cast<std::intptr_t>(wParam);
  if (index < 0 || static_cast<std::size_t>(index) >= list.items.size()) {
    // An index out of range, -1 included, clears the selection and returns the error value. A
    // program that passes -1 to deselect gets -1 back although the clearing worked.
    Select(handle, list, -1);
    return kError;
  }
  Select(handle, list, static_cast<int>(index));
  return index;
}

LRESULT FindExact(const Window& list, WPARAM start, const char* text) {
  const std::size_t count = list.items.size();
  const auto from = static_cast<std::intptr_t>(start);
  // `start` is the item before the first one searched, and the search wraps. With three items and
  // start 1 the order is 2, 0, 1; start -1 begins at item 0. When `start` is the last item,
  // `first` equals the count and the modulo below brings it to 0. An empty list never reaches that
  // modulo.
  const std::size_t first = (from < 0 || static_cast<std::size_t>(from) >= count)
                                ? 0
                                : static_cast<std::size_t>(from) + 1;
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t i = (first + n) % count;
    if (CompareWithoutCase(list.items[i], text) == 0) {
      return static_cast<LRESULT>(i);
    }
  }
  return kError;
}

void Notify(const Window& list, HWND handle, WORD code) {
  SendMessageA(list.parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(list.id), code),
               reinterpret_cast<LPARAM>(handle));
}

// The user's way to select: takes the focus, selects, then tells the parent, so a parent that asks
// for the selection in its handler sees the new one. The parent is told even when the item was
// already selected. A double click sends the selection change first and the double click after it.
void Choose(HWND handle, const ListMessages& messages, WPARAM index, bool doubleClick) {
  if (!TakesInput(handle)) {
    return;
  }
  SetFocus(handle);
  // The window is looked up and the index checked after SetFocus, since focus handlers can run
  // program code that destroys the list or changes its items.
  Window* list = WindowOf(handle);
  if (list == nullptr || index >= list->items.size()) {
    return;
  }
  Select(handle, *list, static_cast<int>(index));
  const bool notifies = messages.notifiesOnlyWithStyle ? (list->style & LBS_NOTIFY) != 0 : true;
  if (notifies) {
    Notify(*list, handle, messages.selChange);
  }
  // The parent may have destroyed the list while handling the selection change, so the old pointer
  // must not be used for the second notification.
  list = WindowOf(handle);
  if (doubleClick && notifies && list != nullptr) {
    Notify(*list, handle, messages.doubleClick);
  }
}

// Carries out the item messages for both classes. True means the message was handled and `*result`
// holds its return value; false leaves it to the calling procedure. Apart from
// kInputChooseMessage, no branch notifies the parent.
bool HandleItems(HWND handle, Window& list, const ListMessages& messages, UINT message,
                 WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == messages.addString) {
    const char* text = TextOf(lParam);
    const std::size_t at = (list.style & messages.sortStyle) != 0
                               ? SortedPosition(list.items, text)
                               : list.items.size();
    *result = Insert(handle, list, at, text);
  } else if (message == messages.insertString) {
    // An insertion ignores the sort style. -1 appends, as does an index equal to the count; beyond
    // that is an error.
    const auto index = static_cast<std::intptr_t>(wParam);
    if (index > static_cast<std::intptr_t>(list.items.size()) || index < -1) {
      *result = kError;
    } else {
      const std::size_t at = index == -1 ? list.items.size() : static_cast<std::size_t>(index);
      *result = Insert(handle, list, at, TextOf(lParam));
    }
  } else if (message == messages.deleteString) {
    *result = Delete(handle, list, wParam);
  } else if (message == messages.resetContent) {
    list.items.clear();
    list.selection = -1;
    Renderer().ItemsChanged(handle);
    *result = 0;
  } else if (message == messages.getCount) {
    *result = static_cast<LRESULT>(list.items.size());
  } else if (message == messages.getCurSel) {
    *result = list.selection;
  } else if (message == messages.setCurSel) {
    *result = SetSelection(handle, list, wParam);
  } else if (message == messages.getText) {
    if (wParam >= list.items.size() || lParam == 0) {
      *result = kError;
    } else {
      const std::string& item = list.items[wParam];
      // The message carries no buffer size, so the caller must provide the length from
      // `getTextLen` plus one byte for the terminator.
      std::memcpy(reinterpret_cast<char*>(lParam), item.c_str(), item.size() + 1);
      *result = static_cast<LRESULT>(item.size());
    }
  } else if (message == messages.getTextLen) {
    *result = wParam < list.items.size() ? static_cast<LRESULT>(list.items[wParam].size()) : kError;
  } else if (message == messages.findStringExact) {
    *result = FindExact(list, wParam, TextOf(lParam));
  } else if (message == kInputChooseMessage) {
    // A nonzero lParam marks a double click. The handlers Choose runs may destroy the window, so
    // `list` must not be touched after this call.
    Choose(handle, messages, wParam, lParam != 0);
    *result = 0;
  } else {
    return false;
  }
  return true;
}

bool IsDropDownList(const Window& combo) {
  // CBS_DROPDOWNLIST is 3, the bits of CBS_SIMPLE (1) and CBS_DROPDOWN (2) together. Testing for
  // any bit would also match those two styles, hence the comparison with the whole value.
  return (combo.style & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST;
}

}  // namespace

LRESULT ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* combo = WindowOf(window);
  if (combo == nullptr) {
    return 0;
  }
  LRESULT result = 0;
  if (HandleItems(window, *combo, kComboMessages, message, wParam, lParam, &result)) {
    return result;
  }
  // The text of a drop-down list is its selected item, or empty without a selection, so it is
  // answered here from `items`. Other combo styles go on to DefWindowProcA.
  if (IsDropDownList(*combo) && (message == WM_GETTEXT || message == WM_GETTEXTLENGTH)) {
    const std::string none;
    const std::string& shown =
        combo->selection >= 0 ? combo->items[static_cast<std::size_t>(combo->selection)] : none;
    return message == WM_GETTEXTLENGTH
               ? static_cast<LRESULT>(shown.size())
               : CopyText(shown, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT ListBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* list = WindowOf(window);
  if (list == nullptr) {
    return 0;
  }
  LRESULT result = 0;
  if (HandleItems(window, *list, kListMessages, message, wParam, lParam, &result)) {
    return result;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
