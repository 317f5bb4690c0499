#include "timebase/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr int kFieldWidth = 6;

int DecimalsFor(double x) {
  const double magnitude = std::fabs(x);
  int decimals = 3;
  if (magnitude > 1) {
    decimals = 2;
  }
  if (magnitude > 10) {
    decimals = 1;
  }
  if (magnitude > 100) {
    decimals = 0;
  }
  return decimals;
}

}  // namespace

// Always a full stop as the decimal point, whatever the locale. A number
// too long for the text (beyond about 10^31) is shown in exponent form rather
// than cut.
NumberText NumText(double x) {
  char digits[kNumTextCapacity + 1];
  char* const last = digits + kNumTextCapacity;
  auto written = std::to_chars(digits, last, x, std::chars_format::fixed, DecimalsFor(x));
  if (written.ec != std::errc{}) {
    written = std::to_chars(digits, last, x, std::chars_format::scientific, 3);
  }
  const int length = static_cast<int>(written.ptr - digits);
  const int padding = length < kFieldWidth ? kFieldWidth - length : 0;
  NumberText result{};
  std::memset(result.text, ' ', static_cast<size_t>(padding));
  std::memcpy(result.text + padding, digits, static_cast<size_t>(length));
  result.text[padding + length] = '\0';
  return result;
}
