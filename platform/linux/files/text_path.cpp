// Linux: a path is its bytes, whatever they spell.
#include "platform/files/text_path.h"

std::filesystem::path PathOfSystemText(std::string_view text) {
  return std::filesystem::path(text);
}

std::filesystem::path PathOfUtf8(std::string_view text) { return std::filesystem::path(text); }

std::string SystemTextOfPath(const std::filesystem::path& path) { return path.native(); }
