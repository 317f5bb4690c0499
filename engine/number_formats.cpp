/*
 * Builds text in a fixed buffer, turning each number into digits in a local array and copying them
 * behind what is there. Two helpers do all the appending: they stop at the capacity and put the
 * closing zero back. A text must start from EmptySinkText, because they write at its length.
 */
#include "engine/number_formats.h"

#include <charconv>
#include <cstring>

namespace {

// Room for any double in fixed point with two decimals (309 digits, a sign, a
// point and the decimals).
constexpr int kFixedDigitsCapacity = 320;

// With 250 characters held and 10 offered, room is 5 and the last 5 are dropped.
void AppendCharacters(SinkText& out, const char* first, int count) {
  const int room = kSinkTextCapacity - out.length;
  const int kept = count < room ? count : room;
  std::memcpy(out.text + out.length, first, static_cast<size_t>(kept));
  out.length += kept;
  out.text[out.length] = '\0';
}

void AppendSpaces(SinkText& out, int count) {
  for (int n = 0; n < count && out.length < kSinkTextCapacity; ++n) {
    out.text[out.length++] = ' ';
  }
  out.text[out.length] = '\0';
}

// A count above the width makes the padding negative, which adds no spaces, so a long number runs
// wide. In width 8, -12.50 gets two spaces before it.
void AppendRightAligned(SinkText& out, const char* first, int count, int width) {
  AppendSpaces(out, width - count);
  AppendCharacters(out, first, count);
}

}  // namespace

SinkText EmptySinkText() {
  SinkText empty;
  empty.text[0] = '\0';
  empty.length = 0;
  return empty;
}

void AppendWord(SinkText& out, const char* word) {
  AppendCharacters(out, word, static_cast<int>(std::strlen(word)));
}

void AppendPlain(SinkText& out, int64_t value) {
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  AppendCharacters(out, digits, static_cast<int>(result.ptr - digits));
}

void AppendInteger(SinkText& out, int32_t value, int width) {
  char digits[16];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  AppendRightAligned(out, digits, static_cast<int>(result.ptr - digits), width);
}

void AppendFixed2(SinkText& out, double value, int width) {
  char digits[kFixedDigitsCapacity];
  // to_chars ignores the locale, so the separator stays a point; it writes no closing zero, hence
  // the length taken from result.ptr.
  const std::to_chars_result result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
  AppendRightAligned(out, digits, static_cast<int>(result.ptr - digits), width);
}

void AppendLineEnd(SinkText& out) {
  AppendWord(out, "\r\n");
}
