/*
 * Compares the texts NumText makes from doubles with literal strings, with the C library's "%6.*f"
 * output, and with the 32-character limit beyond which the exponent form takes over. The last test
 * switches the numeric locale of the whole process to show that the decimal point does not follow
 * it, and has to put the locale back.
 */
#include "timebase/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

TEST(NumberTextTest, DecimalsShrinkAsTheMagnitudeGrows) {
  // The limits 1, 10 and 100 belong to the smaller range, and the decimals are chosen before
  // rounding. So 99.96 gets one decimal and becomes " 100.0", while 100.04 gets none and becomes "
  // 100".
  const std::pair<double, const char*> cases[] = {
      {0.5, " 0.500"},     {1.0, " 1.000"},   {4.1234, "  4.12"},  {10.0, " 10.00"},
      {25.46, "  25.5"},   {100.0, " 100.0"}, {4123.7, "  4124"},  {-12.0, " -12.0"},
      {0.0, " 0.000"},     {-1.0, "-1.000"},  {1.004, "  1.00"},   {-10.0, "-10.00"},
      {100.04, "   100"},  {-100.0, "-100.0"}, {99.96, " 100.0"},  {9.996, " 10.00"},
      {0.9996, " 1.000"},  {-4123.7, " -4124"}, {123456.0, "123456"},
      {-1234567.0, "-1234567"}, {1e10, "10000000000"},
  };
  for (const auto& [x, text] : cases) {
    EXPECT_STREQ(NumText(x).text, text) << x;
  }
}

// Rounding is that of the exact binary value, as printf does it.
TEST(NumberTextTest, RoundsLikePrintf) {
  std::mt19937_64 random(20100615);
  std::uniform_real_distribution<double> exponent(-4.0, 5.0);
  // 0.0625 and 10.25 are exact in binary and so are true ties, which go to the even digit: "0.062"
  // and "10.2". 1.005 is stored slightly below its decimal value and gives "1.00".
  const double edges[] = {0.0005, 0.0015, 0.0625, 1.005, 2.675, 10.05, 10.25, 100.5, 0.5, 1.5};
  auto check = [](double x) {
    const double magnitude = std::fabs(x);
    const int decimals = magnitude > 100 ? 0 : magnitude > 10 ? 1 : magnitude > 1 ? 2 : 3;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%6.*f", decimals, x);
    EXPECT_STREQ(NumText(x).text, expected) << x;
  };
  for (const double edge : edges) {
    check(edge);
    check(-edge);
  }
  for (int i = 0; i < 20000; ++i) {
    // Drawing the exponent evenly gives small and large magnitudes the same share between 0.0001
    // and 100000; odd rounds are negative.
    const double x = std::pow(10.0, exponent(random)) * ((i % 2) != 0 ? -1.0 : 1.0);
    check(x);
  }
}

TEST(NumberTextTest, TextNeverExceeds32Characters) {
  for (const double x : {1e31, -1e31, 1e32, -1e32, 1e300, -1.7976931348623157e308}) {
    const NumberText text = NumText(x);
    EXPECT_LE(std::strlen(text.text), 32u) << x;
  }
  // The longest numbers that fit are shown whole; longer ones in exponent form.
  EXPECT_STREQ(NumText(-std::ldexp(1.0, 102)).text, "-5070602400912917605986812821504");
  // 2^106 has exactly 32 digits and still fits; 2^107 has 33.
  EXPECT_STREQ(NumText(std::ldexp(1.0, 106)).text, "81129638414606681695789005144064");
  EXPECT_STREQ(NumText(std::ldexp(1.0, 107)).text, "1.623e+32");
  EXPECT_STREQ(NumText(-1e40).text, "-1.000e+40");
}

TEST(NumberTextTest, DecimalPointIsAFullStopInAnyLocale) {
  bool commaLocale = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr &&
        std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
      commaLocale = true;
      break;
    }
  }
  if (!commaLocale) {
    // The skip leaves the test at once, so the locale is restored before it.
    std::setlocale(LC_NUMERIC, "C");
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  EXPECT_STREQ(NumText(4.1234).text, "  4.12");
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
