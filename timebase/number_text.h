// Live values as text: fewer decimals as the magnitude grows, right-aligned
// in six characters. Returned by value, so the sample path allocates nothing.
#pragma once

inline constexpr int kNumTextCapacity = 32;

struct NumberText {
  char text[kNumTextCapacity + 1];
};

// 3 decimals up to 1 in magnitude, 2 up to 10, 1 up to 100, none above;
// rounded to the last shown digit.
NumberText NumText(double x);
