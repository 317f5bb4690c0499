// The program's case folds: ASCII letters compared without regard to case,
// every other byte as it is. The registry orders key names as upper case
// (its subkeys enumerate in this order, and the store writes them in it),
// which puts "[\]^_" after the letters; the window layer's sorted lists
// order as lower case, as the list boxes always have ("_spare" before
// "alpha"). Equality is the same under both.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

inline unsigned char FoldedCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

inline unsigned char FoldedLowerCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Negative, zero or positive as `a` sorts before, with or after `b`.
template <unsigned char (*Fold)(char)>
int CompareFolded(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char left = Fold(a[i]);
    const unsigned char right = Fold(b[i]);
    if (left != right) return left < right ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// In the registry's order.
inline int CompareWithoutCase(std::string_view a, std::string_view b) {
  return CompareFolded<FoldedCase>(a, b);
}

// In a sorted list box's order.
inline int CompareAsListed(std::string_view a, std::string_view b) {
  return CompareFolded<FoldedLowerCase>(a, b);
}

inline bool SameWithoutCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareWithoutCase(a, b) == 0;
}
