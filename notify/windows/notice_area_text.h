// The texts of a notice in the notification area's fixed fields: UTF-16 with
// room for its zero.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `text` (UTF-8, or the code page's bytes where it is not well-formed UTF-8)
// in at most `capacity - 1` UTF-16 units. A text that does not fit is cut on
// a character's boundary, never inside a surrogate pair, and ends with an
// ellipsis so that the reader sees it goes on.
std::wstring NoticeAreaText(std::string_view text, size_t capacity);
