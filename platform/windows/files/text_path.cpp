// Windows: a path is UTF-16; the system converts the narrow texts of its A
// calls from the ANSI code page, and so does this.
#include "platform/files/text_path.h"

#include "platform/win_types.h"

namespace {

// Turns narrow text into a path and back by way of UTF-16, the path's native form here. Both
// directions convert twice, first to measure and then to fill, and answer empty input early
// because the system's converters reject a length of 0.
std::filesystem::path Converted(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // With no output buffer the call returns the length needed. The explicit size keeps a terminator
  // out of the count: the two UTF-8 bytes of "é" give 1.
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(codePage, 0, text.data(), size,
                                                            nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return std::filesystem::path(wide);
}

}  // namespace

std::filesystem::path PathOfSystemText(std::string_view text) { return Converted(CP_ACP, text); }

std::filesystem::path PathOfUtf8(std::string_view text) { return Converted(CP_UTF8, text); }

std::string SystemTextOfPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  std::string text(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr,
                                                           0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), static_cast<int>(text.size()),
                      nullptr, nullptr);
  return text;
}
