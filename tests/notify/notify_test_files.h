// The notices' tests keep their hooks, logs and configuration in a fresh
// temporary folder, and read the event log they wrote.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/event_log.h"
#include "tests/support/temporary_folder.h"

namespace notify_test {

class TestFolder {
 public:
  explicit TestFolder(const char* prefix) : path_(MakeTemporaryFolder(prefix)) {
    SetEventLogPath((path_ + "/test.log").c_str());
  }
  ~TestFolder() {
    SetEventLogPath(nullptr);
    std::filesystem::remove_all(path_);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  // An executable shell script, the hook under test (the program runs it
  // without a shell; the script is a shell's own file).
  std::string Script(const std::string& name, const std::string& body) const {
    const std::string path = File(name);
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  std::string Log() const { return Read(File("test.log")); }
  // The log's lines that hold `text`.
  std::vector<std::string> LogLines(const std::string& text) const {
    std::vector<std::string> lines;
    std::istringstream log(Log());
    for (std::string line; std::getline(log, line);) {
      if (line.find(text) != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
};

// A hook script that appends each call's arguments to `record`, each
// argument ended by a zero byte and each call by a line break.
inline std::string RecordingHook(const TestFolder& folder, const std::string& record) {
  return folder.Script("record-hook", "printf '%s\\0' \"$@\" >> '" + record +
                                          "'\nprintf '\\n' >> '" + record + "'\n");
}

// The calls `RecordingHook` recorded, each as its arguments.
inline std::vector<std::vector<std::string>> RecordedCalls(const std::string& record) {
  std::vector<std::vector<std::string>> calls;
  std::istringstream text(TestFolder::Read(record));
  for (std::string line; std::getline(text, line);) {
    std::vector<std::string> arguments;
    size_t start = 0;
    for (size_t end; (end = line.find('\0', start)) != std::string::npos; start = end + 1) {
      arguments.push_back(line.substr(start, end - start));
    }
    calls.push_back(arguments);
  }
  return calls;
}

}  // namespace notify_test
