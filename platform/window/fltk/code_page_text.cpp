#include "platform/window/fltk/code_page_text.h"

namespace {

// Length of the UTF-8 sequence starting at `text`, and its code point; 0 for
// a byte that does not start a well-formed sequence.
int DecodeUtf8(const unsigned char* text, unsigned* codePoint) {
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

}  // namespace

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
  std::string result;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    unsigned codePoint = 0;
    const int length = DecodeUtf8(p, &codePoint);
    if (length == 0) {
      result += static_cast<char>(*p++);
      continue;
    }
    result += codePoint <= 0xFF ? static_cast<char>(codePoint) : '?';
    p += length;
  }
  return result;
}

bool FitsCodePage(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    unsigned codePoint = 0;
    const int length = DecodeUtf8(p, &codePoint);
    if (length == 0) {
      ++p;
      continue;
    }
    if (codePoint > 0xFF) {
      return false;
    }
    p += length;
  }
  return true;
}
