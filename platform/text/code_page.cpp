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
  // Checked before the loop reads on, so a sequence cut off by the end of the text is refused
  // without touching bytes past `available`.
  if (static_cast<size_t>(length) > available) {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) {
      return 0;
    }
    // Each following byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC, the euro
    // sign.
    value = (value << 6) | (text[i] & 0x3F);
  }
  // Indexed by length, so the first two entries are only padding. A value that a shorter sequence
  // could hold is refused: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  static constexpr unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length]) {
    return 0;
  }
  *codePoint = value;
  return length;
}

// The characters of bytes 80 to 9F; an unassigned byte stands for itself.
constexpr unsigned kWindowsCharacters[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
constexpr unsigned kFirstWindowsByte = 0x80;
constexpr unsigned kFirstLatin1Byte = 0xA0;
constexpr unsigned kHighestCodePageCharacter = 0xFF;

// Three bytes are enough here: the characters passed in come from CodePageCharacter, whose highest
// is 0x2122.
void AppendUtf8(std::string& out, unsigned codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}
constexpr unsigned kFirstHighSurrogate = 0xD800;
constexpr unsigned kFirstLowSurrogate = 0xDC00;
constexpr unsigned kLastSurrogate = 0xDFFF;

// The unit at byte offset `at`, low byte first: AC 20 gives 0x20AC. The caller makes sure that `at
// + 1` is inside `bytes`. Going through unsigned char keeps a byte of 80 or more from being
// sign-extended into the upper bits.
unsigned Utf16Unit(std::string_view bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

}  // namespace

// Leaves `byte` alone when it returns false; the converters rely on that by setting it to '?'
// beforehand.
bool CodePageByte(unsigned codePoint, char& byte) {
  const bool latin1 = codePoint < kFirstWindowsByte ||
                      (codePoint >= kFirstLatin1Byte && codePoint <= kHighestCodePageCharacter);
  if (latin1) {
    byte = static_cast<char>(codePoint);
    return true;
  }
  // The table read backwards: 0x20AC is found at 0 and gives byte 80. An unassigned byte's entry
  // is its own number, so 0x81 gives 81, but 0x80 is not in the table and has no byte.
  for (unsigned at = 0; at < kFirstLatin1Byte - kFirstWindowsByte; ++at) {
    if (kWindowsCharacters[at] == codePoint) {
      byte = static_cast<char>(kFirstWindowsByte + at);
      return true;
    }
  }
  return false;
}

unsigned CodePageCharacter(unsigned char byte) {
  if (byte < kFirstWindowsByte || byte >= kFirstLatin1Byte) return byte;
  return kWindowsCharacters[byte - kFirstWindowsByte];
}

std::string Utf8FromCodePage(const char* text) {
  std::string result;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    AppendUtf8(result, CodePageCharacter(*p));
  }
  return result;
}

// One malformed sequence anywhere makes the whole text count as code page bytes, the well-formed
// parts before it included. In "caf" followed by E9, the last byte announces three bytes where one
// is left, so the text is converted and E9 comes out as C3 A9.
std::string AsUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t at = 0; at < text.size();) {
    unsigned codePoint = 0;
    const int length = DecodeUtf8(bytes + at, text.size() - at, &codePoint);
    if (length == 0) {
      return Utf8FromCodePage(std::string(text).c_str());
    }
    at += static_cast<size_t>(length);
  }
  return std::string(text);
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
      // Only this one byte is passed over, so decoding picks up again at the very next one. It is
      // not counted in `replaced`, since nothing is lost.
      result += static_cast<char>(*p++);
      continue;
    }
    char byte = '?';
    // `replaced` is added to and never reset here, so the caller sets it to zero first.
    if (!CodePageByte(codePoint, byte)) ++replaced;
    result += byte;
    p += length;
  }
  return result;
}

// Runs the full conversion for its count alone. Bytes that are not UTF-8 are kept rather than
// replaced, so they count as fitting.
bool FitsCodePage(const char* text) {
  size_t replaced = 0;
  CodePageFromUtf8(std::string_view(text), replaced);
  return replaced == 0;
}

std::string Utf16FromCodePage(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char c : text) {
    // Each code page character lies below 0x10000 and outside the surrogates, so one unit is
    // enough: byte 80 becomes AC 20.
    const unsigned unit = CodePageCharacter(static_cast<unsigned char>(c));
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string CodePageFromUtf16(std::string_view bytes, size_t& replaced) {
  std::string text;
  text.reserve(bytes.size() / 2);
  // An odd last byte has no partner and is left out.
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const unsigned unit = Utf16Unit(bytes, at);
    char byte = '?';
    const bool surrogate = unit >= kFirstHighSurrogate && unit <= kLastSurrogate;
    // Only a high surrogate with a complete unit after it can start a pair. If that unit is not a
    // low surrogate it is not skipped, and the next round converts it as a character of its own.
    if (surrogate && unit < kFirstLowSurrogate && at + 3 < bytes.size()) {
      const unsigned low = Utf16Unit(bytes, at + 2);
      // A whole pair is one character beyond the code page.
      if (low >= kFirstLowSurrogate && low <= kLastSurrogate) at += 2;
    }
    // A surrogate, paired or alone, is never looked up and keeps the '?'. The pair D83D DE00 takes
    // four bytes and gives one '?' and one count.
    if (surrogate || !CodePageByte(unit, byte)) ++replaced;
    text += byte;
  }
  return text;
}
