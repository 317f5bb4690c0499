// The program's texts are single-byte characters of its code page (Latin-1);
// FLTK wants UTF-8. Every text crosses here on its way to and from the screen.
#pragma once

#include <string>

std::string Utf8FromCodePage(const char* text);
// Characters beyond the code page become '?'; bytes that are not UTF-8 are
// taken as code page characters.
std::string CodePageFromUtf8(const char* text);
// True when every character of `text` has a code page character.
bool FitsCodePage(const char* text);
