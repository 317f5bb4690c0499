// The ports file: one "COMn=/dev/path" or "COMn=<kind>" per line. Its values
// are only ever opened as devices or looked up as kind names; nothing in it
// is run or expanded.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/log/event_log.h"
#include "platform/serial/port_map.h"
#include "platform/serial/system_ports.h"

namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool IsKindName(std::string_view text) {
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain) {
      return false;
    }
  }
  return true;
}

struct PortsLine {
  const std::string& filePath;
  int number;
};

// One problem of a line, on standard error and in the log.
void ReportLine(const PortsLine& line, LogLevel level, const char* problem) {
  const char* kind = level == LogLevel::kWarning ? "warning: " : "";
  std::fprintf(stderr, "telvorant: ports file %s, line %d: %s%s\n", line.filePath.c_str(),
               line.number, kind, problem);
  LogEvent(level, "ports", "ports file %s, line %d: %s", line.filePath.c_str(), line.number,
           problem);
}

// A device that is neither a path from the root nor a known kind opens nothing;
// it is kept, so that the port fails and says so, but the file's author hears
// about it now.
void WarnOfRelativeDevice(const PortsLine& line, int portNumber, const std::string& device) {
  if (IsDevicePath(device) || IsPortDeviceKind(device)) {
    return;
  }
  char problem[512];
  std::snprintf(problem, sizeof problem,
                "COM%d=%.200s is not an absolute device path (such as %s%.200s)", portNumber,
                device.c_str(), kDevicePathExamplePrefix, device.c_str());
  ReportLine(line, LogLevel::kWarning, problem);
}

// Stores the entry of one line and sets its port number, or says what is
// wrong with it.
const char* ApplyPortsLine(std::string_view line, int& portNumber) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) {
    return "expected COMn=/dev/path or COMn=kind";
  }
  const std::string key(Trimmed(line.substr(0, equals)));
  const std::string_view value = Trimmed(line.substr(equals + 1));
  portNumber = ComPortNumber(key.c_str());
  if (portNumber == 0 || key.find('\0') != std::string::npos) {
    return "the name before '=' is not a port COM1..COM127";
  }
  if (value.empty() || value.find('\0') != std::string_view::npos ||
      (!IsDevicePath(value) && !IsKindName(value))) {
    return "the device is neither an absolute path nor a device kind";
  }
  PortsFileEntries[portNumber] = std::string(value);
  return nullptr;
}


}  // namespace

bool LoadPortsFile(const std::string& path) {
  PortsFileEntries.fill(std::string{});
  const std::string filePath = path.empty() ? DefaultPortsFilePath() : path;
  if (filePath.empty()) {
    return true;
  }
  std::FILE* file = std::fopen(filePath.c_str(), "rb");
  if (file == nullptr) {
    // No ports file at the usual place just means no overrides.
    if (path.empty() && errno == ENOENT) {
      return true;
    }
    const char* reason = std::strerror(errno);
    std::fprintf(stderr, "telvorant: cannot read the ports file %s: %s\n", filePath.c_str(),
                 reason);
    LogEvent(LogLevel::kError, "ports", "cannot read the ports file %s: %s", filePath.c_str(),
             reason);
    return false;
  }
  std::string text;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    text.append(chunk, got);
  }
  std::fclose(file);
  bool allGood = true;
  int lineNumber = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = Trimmed(std::string_view(text).substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const PortsLine where{filePath, lineNumber};
    int portNumber = 0;
    if (const char* problem = ApplyPortsLine(line, portNumber)) {
      ReportLine(where, LogLevel::kError, problem);
      allGood = false;
      continue;
    }
    WarnOfRelativeDevice(where, portNumber, PortsFileEntries[portNumber]);
    LogEvent(LogLevel::kInfo, "ports", "COM%d is %s (ports file %s)", portNumber,
             PortsFileEntries[portNumber].c_str(), filePath.c_str());
  }
  return allGood;
}
