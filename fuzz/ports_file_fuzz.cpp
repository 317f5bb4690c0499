// The ports file reader on any file contents, written to a temporary file
// for each input. Whatever it keeps must be an entry the port map can take:
// a trimmed absolute path or kind name, on one line, behind a real port.
// Run it with -close_fd_mask=2: every bad line is reported on standard error.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/log/event_log.h"
#include "platform/serial/port_map.h"
#include "platform/serial/serial.h"

namespace {

std::string PortsFilePath;

void RemovePortsFile() { std::filesystem::remove(PortsFilePath); }

bool IsKindCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool IsEntry(const std::string& entry) {
  constexpr std::string_view kBlanks = " \t\r\n";
  if (entry.empty()) return true;
  if (entry.find('\0') != std::string::npos || entry.find('\n') != std::string::npos ||
      kBlanks.find(entry.front()) != std::string_view::npos ||
      kBlanks.find(entry.back()) != std::string_view::npos) {
    return false;
  }
  if (entry.front() == '/') return true;
  for (const char c : entry) {
    if (!IsKindCharacter(c)) return false;
  }
  return true;
}

[[noreturn]] void Fail(const char* what, int port) {
  std::fprintf(stderr, "ports file: %s (COM%d)\n", what, port);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "telvorant-ports-XXXXXX").string();
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) std::abort();
  close(descriptor);
  PortsFilePath = pattern;
  std::atexit(RemovePortsFile);
  SetEventLogPath("/dev/null");  // the reader logs every entry
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(PortsFilePath.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::abort();
  }
  LoadPortsFile(PortsFilePath);
  if (!PortsFileEntries[0].empty()) Fail("an entry behind port 0", 0);
  for (int port = 1; port <= kHighestPortNumber; ++port) {
    if (!IsEntry(PortsFileEntries[port])) Fail("an entry the port map cannot take", port);
  }
  return 0;
}
