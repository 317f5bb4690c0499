// Paths made from the program's texts. The system's file calls take a path
// as the file system's bytes on Linux and in the ANSI code page on Windows,
// where std::filesystem would read a narrow text otherwise; a name made for
// a file (UTF-8) is read as UTF-8 on both.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A path in the form the system's narrow file calls take.
std::filesystem::path PathOfSystemText(std::string_view text);
// A path written in UTF-8.
std::filesystem::path PathOfUtf8(std::string_view text);
// The path in the form the system's narrow file calls take; on Windows a
// character the code page lacks becomes '?'.
std::string SystemTextOfPath(const std::filesystem::path& path);
