// The one case fold of the program: ASCII letters compared as upper case,
// every other byte as it is. The registry orders key names so (its subkeys
// enumerate in this order, and the store writes them in it), which puts
// "[\]^_" after the letters; the window layer's sorted lists and name
// lookups use the same fold.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

inline unsigned char FoldedCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Negative, zero or positive as `a` sorts before, with or after `b`.
inline int CompareWithoutCase(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char left = FoldedCase(a[i]);
    const unsigned char right = FoldedCase(b[i]);
    if (left != right) return left < right ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

inline bool SameWithoutCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareWithoutCase(a, b) == 0;
}
