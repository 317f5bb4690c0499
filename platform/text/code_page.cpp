// Conversions between the code page and UTF-8 or UTF-16, all through one
// character mapping.
#include "platform/text/code_page.h"

namespace {

// Length of the UTF-8 sequence starting at `text` (of `available` bytes), and
// its code point; 0 for a byte that does not start a well-formed sequence.
int DecodeUtf8(const unsigned char* text, size_t available, unsigned* codePoint) {
  const unsigned char lead = text[0];
  int length = 0;
  unsigned value = 0;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (static_cast<size_t>(length) > available) {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) {
      return 0;
    }
    value = (value << 6) | (text[i] & 0x3F);
  }
  static constexpr unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length]) {
    return 0;
  }
  *codePoint = value;
  return length;
}

constexpr unsigned kHighestCodePageCharacter = 0xFF;
constexpr unsigned kFirstHighSurrogate = 0xD800;
constexpr unsigned kFirstLowSurrogate = 0xDC00;
constexpr unsigned kLastSurrogate = 0xDFFF;

unsigned Utf16Unit(std::string_view bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

}  // namespace

bool CodePageByte(unsigned codePoint, char& byte) {
  if (codePoint > kHighestCodePageCharacter) return false;
  byte = static_cast<char>(codePoint);
  return true;
}

std::string Utf8FromCodePage(const char* text) {
  std::string result;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p < 0x80) {
      result += static_cast<char>(*p);
    } else {
      result += static_cast<char>(0xC0 | (*p >> 6));
      result += static_cast<char>(0x80 | (*p & 0x3F));
    }
  }
  return result;
}

std::string CodePageFromUtf8(const char* text) {
  size_t replaced = 0;
  return CodePageFromUtf8(std::string_view(text), replaced);
}

std::string CodePageFromUtf8(std::string_view text, size_t& replaced) {
  std::string result;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned codePoint = 0;
    const int length = DecodeUtf8(p, static_cast<size_t>(end - p), &codePoint);
    if (length == 0) {
      result += static_cast<char>(*p++);
      continue;
    }
    char byte = '?';
    if (!CodePageByte(codePoint, byte)) ++replaced;
    result += byte;
    p += length;
  }
  return result;
}

bool FitsCodePage(const char* text) {
  size_t replaced = 0;
  CodePageFromUtf8(std::string_view(text), replaced);
  return replaced == 0;
}

std::string Utf16FromCodePage(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

std::string CodePageFromUtf16(std::string_view bytes, size_t& replaced) {
  std::string text;
  text.reserve(bytes.size() / 2);
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const unsigned unit = Utf16Unit(bytes, at);
    char byte = '?';
    const bool surrogate = unit >= kFirstHighSurrogate && unit <= kLastSurrogate;
    if (surrogate && unit < kFirstLowSurrogate && at + 3 < bytes.size()) {
      const unsigned low = Utf16Unit(bytes, at + 2);
      // A whole pair is one character beyond the code page.
      if (low >= kFirstLowSurrogate && low <= kLastSurrogate) at += 2;
    }
    if (surrogate || !CodePageByte(unit, byte)) ++replaced;
    text += byte;
  }
  return text;
}
