// The program's texts are single-byte characters of its code page, Windows'
// ANSI code page 1252: Latin-1 with printable characters (the euro sign,
// quotation marks, ellipsis...) in place of most controls 80-9F. The screen
// wants UTF-8 and regedit files of Windows bring UTF-16; every such text
// crosses here, so a character reads the same on the screen, in an imported
// profile and on Windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The code page's byte for a character; false when it has none.
bool CodePageByte(unsigned codePoint, char& byte);
// The character of a byte. The five bytes 1252 leaves unassigned stand for
// the controls of the same number, as Windows converts them.
unsigned CodePageCharacter(unsigned char byte);

std::string Utf8FromCodePage(const char* text);
// `text` unchanged when it is well-formed UTF-8, else its bytes taken as code
// page characters: the same text read right whichever the bytes came as.
std::string AsUtf8(std::string_view text);
// Characters beyond the code page become '?'; bytes that are not UTF-8 are
// taken as code page characters.
std::string CodePageFromUtf8(const char* text);
// The same for all of `text`, counting the characters that became '?'.
std::string CodePageFromUtf8(std::string_view text, size_t& replaced);
// True when every character of `text` has a code page character.
bool FitsCodePage(const char* text);

// Two bytes, low byte first, per character.
std::string Utf16FromCodePage(std::string_view text);
// UTF-16LE bytes (an even count) as code page text: a character the code page
// has no byte for, or a broken surrogate, becomes '?' and counts in
// `replaced`.
std::string CodePageFromUtf16(std::string_view bytes, size_t& replaced);
