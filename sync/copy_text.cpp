/*
 * Appends single pieces of COPY text to a string the caller owns: a number, a word, a missing
 * value, a tab or a row end. No function adds a separator by itself, so the caller sets the tabs
 * and the row end. Nothing is cleared or escaped on the way.
 */
#include "sync/copy_text.h"

#include <charconv>
#include <cstdio>

void AppendCopyInteger(std::string& out, int64_t value) {
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendCopyHundredths(std::string& out, int64_t hundredths) {
  // Negated as unsigned, because the lowest int64_t has no positive counterpart in its own type.
  const unsigned long long magnitude = hundredths < 0
                                           ? 0ULL - static_cast<unsigned long long>(hundredths)
                                           : static_cast<unsigned long long>(hundredths);
  if (hundredths < 0) {
    out.push_back('-');
  }
  char digits[24];
  const std::to_chars_result whole = std::to_chars(digits, digits + sizeof digits, magnitude / 100);
  out.append(digits, whole.ptr);
  // Trailing zeros are dropped: 365025 gives 3650.25, 305 gives 3.05, and -50 gives the sign, a
  // whole part of 0 and .5.
  const unsigned fraction = static_cast<unsigned>(magnitude % 100);
  if (fraction != 0) {
    out.push_back('.');
    out.push_back(static_cast<char>('0' + fraction / 10));
    if (fraction % 10 != 0) {
      out.push_back(static_cast<char>('0' + fraction % 10));
    }
  }
}

void AppendCopyFixed2(std::string& out, double value) {
  // The largest double has 309 digits before the point, so %.2f of any value fits.
  char text[400];
  const int length = std::snprintf(text, sizeof text, "%.2f", value);
  out.append(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

void AppendCopyNull(std::string& out) { out.append("\\N"); }

void AppendCopyWord(std::string& out, std::string_view word) { out.append(word); }

void AppendCopyTab(std::string& out) { out.push_back('\t'); }

void AppendCopyRowEnd(std::string& out) { out.push_back('\n'); }
