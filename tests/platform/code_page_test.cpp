// The code page every text crosses: Windows-1252 against UTF-8 and UTF-16,
// its bytes 80-9F included, and characters it has no byte for.
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePageTest, BytesReadAsWindowsAnsiCodePage) {
  const struct {
    char byte;
    const char* utf8;
    unsigned character;
  } cases[] = {
      {'A', "A", 0x41},
      {'\x80', "\xE2\x82\xAC", 0x20AC},  // euro sign
      {'\x82', "\xE2\x80\x9A", 0x201A},  // low quotation mark
      {'\x85', "\xE2\x80\xA6", 0x2026},  // ellipsis
      {'\x8A', "\xC5\xA0", 0x0160},      // S with caron
      {'\x9F', "\xC5\xB8", 0x0178},      // Y with diaeresis
      {'\x81', "\xC2\x81", 0x0081},      // unassigned: the control of its number
      {'\x9D', "\xC2\x9D", 0x009D},
      {'\xA0', "\xC2\xA0", 0x00A0},
      {'\xE9', "\xC3\xA9", 0x00E9},
      {'\xFF', "\xC3\xBF", 0x00FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const std::string byte(1, c.byte);
    EXPECT_EQ(CodePageCharacter(static_cast<unsigned char>(c.byte)), c.character);
    EXPECT_EQ(Utf8FromCodePage(byte.c_str()), c.utf8);
    EXPECT_EQ(CodePageFromUtf8(c.utf8), byte);
    const std::string utf16 = Utf16FromCodePage(byte);
    EXPECT_EQ(utf16, std::string({static_cast<char>(c.character & 0xFF),
                                  static_cast<char>(c.character >> 8)}));
    size_t replaced = 0;
    EXPECT_EQ(CodePageFromUtf16(utf16, replaced), byte);
    EXPECT_EQ(replaced, 0u);
  }
}

TEST(CodePageTest, CharactersWithoutAByteBecomeQuestionMarks) {
  // The controls whose places 1252 gave to printable characters, and
  // characters beyond it.
  for (const char* utf8 : {"\xC2\x80", "\xC2\x85", "\xC2\x9F", "\xC4\x80", "\xE2\x82\xAD",
                           "\xF0\x9F\x94\x8B"}) {
    SCOPED_TRACE(utf8);
    size_t replaced = 0;
    EXPECT_EQ(CodePageFromUtf8(std::string_view(utf8), replaced), "?");
    EXPECT_EQ(replaced, 1u);
    EXPECT_FALSE(FitsCodePage(utf8));
  }
  size_t replaced = 0;
  EXPECT_EQ(CodePageFromUtf16(std::string("\x80\x00\x00\x01", 4), replaced), "??");
  EXPECT_EQ(replaced, 2u);
}

}  // namespace
