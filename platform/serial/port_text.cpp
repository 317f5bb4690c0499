/*
 * Parses port names in two steps, letters then decimal digits, with ComPortNumber building on
 * AfterPortLetters.
 */
#include "platform/serial/port_text.h"

#include <cstring>

namespace {

constexpr char kPortLetters[] = "COM";
constexpr char kPortLettersLower[] = "com";
constexpr std::size_t kPortLetterCount = 3;
constexpr int kMostDigits = 3;

bool IsDigit(char character) {
  return character >= '0' && character <= '9';
}

}  // namespace

const char* AfterPortLetters(const char* text) {
  if (std::strncmp(text, kPortLetters, kPortLetterCount) != 0 &&
      std::strncmp(text, kPortLettersLower, kPortLetterCount) != 0) {
    return nullptr;
  }
  return text + kPortLetterCount;
}

int ComPortNumber(const char* text) {
  const char* digits = AfterPortLetters(text);
  if (digits == nullptr || *digits == '0') {
    return 0;
  }
  int number = 0;
  int count = 0;
  for (const char* digit = digits; *digit != '\0'; ++digit) {
    // The three-digit cap also keeps the number at 999 or less, so a long run of digits can't
    // overflow it.
    if (!IsDigit(*digit) || ++count > kMostDigits) {
      return 0;
    }
    number = number * 10 + (*digit - '0');
  }
  // "COM" alone leaves 0 and "COM128" is above the limit, so both give 0.
  return number >= 1 && number <= kHighestPortNumber ? number : 0;
}
