/*
 * Widens a notice's text to UTF-16 and shortens it only when it exceeds the field, whose last unit
 * stays free for the zero.
 */
#include "notify/windows/notice_area_text.h"

#include <windows.h>

#include "platform/text/code_page.h"

namespace {

constexpr wchar_t kEllipsis = L'\u2026';

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

std::wstring Utf16Of(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
  return wide;
}

}  // namespace

std::wstring NoticeAreaText(std::string_view text, size_t capacity) {
  if (capacity < 2) return {};
  std::wstring wide = Utf16Of(AsUtf8(text));
  const size_t room = capacity - 1;
  if (wide.size() <= room) return wide;
  // With capacity 5, room is 4 and kept 3, which leaves a unit for the ellipsis; a high surrogate
  // ending the kept part goes too.
  size_t kept = room - 1;
  if (kept > 0 && IsHighSurrogate(wide[kept - 1])) --kept;
  wide.resize(kept);
  wide += kEllipsis;
  return wide;
}
