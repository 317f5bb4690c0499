// Reaching a control by its window and identifier, with the text and number
// conversions the dialog item operations make.
#include <cstdio>
#include <string>

#include "platform/window/window_core.h"

namespace {

// Wider than the 32-bit result, so that a value just past a limit can be held and compared instead
// of wrapping round.
constexpr unsigned long long kUnsignedLimit = 0xFFFFFFFFull;
constexpr unsigned long long kSignedLimit = 0x7FFFFFFFull;

std::string TextOfControl(HWND control) {
  // One character more than the length, for the terminator; the count of characters copied then
  // cuts the string to its text.
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Blanks, an optional '-' when signed, decimal digits, blanks; nothing else.
bool ParseDialogInt(const std::string& text, bool isSigned, UINT* value) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) {
    return false;
  }
  // When unsigned, a '-' is not skipped, so no digit is found at `firstDigit` and the text is
  // refused.
  const bool negative = isSigned && text[at] == '-';
  if (negative) {
    ++at;
  }
  const std::size_t firstDigit = at;
  unsigned long long magnitude = 0;
  // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
  const unsigned long long limit = !isSigned ? kUnsignedLimit : kSignedLimit + (negative ? 1 : 0);
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    magnitude = magnitude * 10 + static_cast<unsigned long long>(text[at] - '0');
    // Tested after every digit, so however long the digits run, the magnitude is within the limit
    // before each multiplication and cannot overflow.
    if (magnitude > limit) {
      return false;
    }
  }
  // Refuses a text without digits, such as "-", and one with anything but blanks after them, such
  // as "12x" or "1 2".
  if (at == firstDigit || text.find_first_not_of(' ', at) != std::string::npos) {
    return false;
  }
  *value = static_cast<UINT>(negative ? 0 - magnitude : magnitude);
  return true;
}

}  // namespace

HWND GetDlgItem(HWND window, int id) {
  const Window* parent = WindowOf(window);
  if (parent == nullptr) {
    return nullptr;
  }
  // Looks at direct children only, not at their children; when two share an identifier, the first
  // in the list wins.
  for (HWND child : parent->children) {
    if (WindowOf(child)->id == id) {
      return child;
    }
  }
  return nullptr;
}

LRESULT SendDlgItemMessageA(HWND window, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND control = GetDlgItem(window, id);
  return control != nullptr ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND window, int id, LPCSTR text) {
  const HWND control = GetDlgItem(window, id);
  return control != nullptr ? SetWindowTextA(control, text) : FALSE;
}

UINT GetDlgItemTextA(HWND window, int id, LPSTR buffer, int capacity) {
  // A missing control goes on as a null handle, for which GetWindowTextA empties the buffer and
  // returns 0.
  return static_cast<UINT>(GetWindowTextA(GetDlgItem(window, id), buffer, capacity));
}

BOOL SetDlgItemInt(HWND window, int id, UINT value, BOOL isSigned) {
  // Room enough for the longest result, "-2147483648", at 11 characters and the terminator.
  char text[16];
  if (isSigned != FALSE) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  return SetDlgItemTextA(window, id, text);
}

// A signed negative comes back as its 32-bit pattern: "-5" gives 0xFFFFFFFB, which the caller
// casts to int. Since 0 stands for failure as well as for a real zero, only `translated` tells
// them apart.
UINT GetDlgItemInt(HWND window, int id, BOOL* translated, BOOL isSigned) {
  UINT value = 0;
  const HWND control = GetDlgItem(window, id);
  const bool ok = control != nullptr && ParseDialogInt(TextOfControl(control), isSigned != FALSE, &value);
  if (translated != nullptr) {
    *translated = ok ? TRUE : FALSE;
  }
  return ok ? value : 0;
}
