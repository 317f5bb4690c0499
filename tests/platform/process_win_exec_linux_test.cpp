// WinExec: the command line reaches the program as one argument without any
// shell, the program is looked for by the .exe rule, and failures give the
// documented codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process/process.h"

namespace {

constexpr UINT kShowDefault = 10;

// Records its argument count, first argument and open descriptors beside
// itself, as "<program>.out" (written last, whole).
constexpr char kRecorder[] =
    "#!/bin/sh\n"
    "PATH=/usr/bin:/bin\n"
    "ls -l /proc/$$/fd > \"$0.fds\" 2>&1\n"
    "{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > \"$0.tmp\"\n"
    "mv \"$0.tmp\" \"$0.out\"\n";

// A file that cannot be opened gives empty text, because nothing is copied from the stream.
// AwaitRecord relies on this when the record never came.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteProgram(const std::string& path, const std::string& text, mode_t mode = 0755) {
  // The temporary stream closes at the end of this statement. A program still open for writing
  // could not be executed.
  std::ofstream(path, std::ios::binary) << text;
  // Sets the mode outright, so the mask of whoever runs the tests has no influence.
  chmod(path.c_str(), mode);
}

// Waits for the started program's record; empty if it never came.
std::string AwaitRecord(const std::string& program) {
  const std::string out = program + ".out";
  // Looks up to 1000 times, 10 ms apart, so it gives up after about ten seconds.
  for (int attempt = 0; attempt < 1000 && !std::filesystem::exists(out); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return FileText(out);
}

std::string ExecutableFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

class WinExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes into the pattern, hence a string that is not const and its data().
    std::string pattern = (std::filesystem::temp_directory_path() / "telvorant-exec-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    recorder_ = folder_ + "/recorder";
    WriteProgram(recorder_, kRecorder);
    // Copied into a string because the pointer from getenv may become invalid once a test calls
    // setenv.
    const char* path = getenv("PATH");
    oldPath_ = path == nullptr ? "" : path;
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }

  std::string folder_;
  std::string recorder_;
  std::string oldPath_;
};

TEST_F(WinExecTest, RestOfTheLineReachesTheProgramAsOneArgumentAndRunsNothingElse) {
  const std::string marker = folder_ + "/ran";
  // Several of these would create the marker file if a shell ever read the line. The others check
  // that only the first blank separates: double, leading and trailing blanks must arrive
  // unchanged, and nothing after the blank still counts as one empty argument.
  const std::vector<std::string> arguments = {
      "/data/run 1/cell  A.tlv",
      "x; touch " + marker,
      "$(touch " + marker + ")",
      "`touch " + marker + "`",
      "'single' \"double\" \\ back",
      "a && touch " + marker + " | cat > " + marker + " &",
      " leading and trailing ",
      "",
  };
  for (const std::string& argument : arguments) {
    SCOPED_TRACE(argument);
    // Without this AwaitRecord would find the record of the turn before and return at once.
    std::filesystem::remove(recorder_ + ".out");
    EXPECT_GE(WinExec((recorder_ + " " + argument).c_str(), kShowDefault), 33u);
    EXPECT_EQ(AwaitRecord(recorder_), "1\n" + argument);
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
}

TEST_F(WinExecTest, LineWithoutBlankStartsTheProgramWithoutArgument) {
  EXPECT_GE(WinExec(recorder_.c_str(), kShowDefault), 33u);
  // With no blank at all the count is 0, unlike a line ending in a blank, which gives 1 and an
  // empty argument.
  EXPECT_EQ(AwaitRecord(recorder_), "0\n");
}

TEST_F(WinExecTest, ProgramEndingInExeIsFoundWithoutThatEnding) {
  // The first folder does not exist, so the search has to go on to the second.
  setenv("PATH", ("/nonexistent:" + folder_).c_str(), 1);
  EXPECT_GE(WinExec("recorder.exe on path", kShowDefault), 33u);
  EXPECT_EQ(AwaitRecord(recorder_), "1\non path");

  std::filesystem::remove(recorder_ + ".out");
  // The ending is dropped in capitals too, and also when the line names a full path.
  EXPECT_GE(WinExec((recorder_ + ".EXE as written").c_str(), kShowDefault), 33u);
  EXPECT_EQ(AwaitRecord(recorder_), "1\nas written");
}

TEST_F(WinExecTest, FolderOfTheRunningExecutableComesBeforePath) {
  // The process id keeps runs that share the executable's folder from using the same file.
  const std::string name = "winexec-probe-" + std::to_string(getpid());
  const std::string beside = ExecutableFolder() + "/" + name;
  WriteProgram(beside, kRecorder);
  // Both copies are the same script. It records beside itself, so the place of the record tells
  // which one ran.
  WriteProgram(folder_ + "/" + name, kRecorder);
  setenv("PATH", folder_.c_str(), 1);

  EXPECT_GE(WinExec((name + ".exe arg").c_str(), kShowDefault), 33u);
  EXPECT_EQ(AwaitRecord(beside), "1\narg");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/" + name + ".out"));
  // TearDown clears only the temporary folder, so the program and its two records beside the
  // executable are removed here.
  for (const char* ending : {"", ".out", ".fds"}) std::filesystem::remove(beside + ending);
}

TEST_F(WinExecTest, FailuresGiveTheDocumentedCodes) {
  const std::string marker = folder_ + "/ran";
  // Having no "#!" line, this file is refused by the kernel, but a shell or execvp would run it as
  // a script and create the marker.
  WriteProgram(folder_ + "/script-without-interpreter", "touch " + marker + "\n");
  WriteProgram(folder_ + "/not-executable", kRecorder, 0644);
  setenv("PATH", folder_.c_str(), 1);

  struct Case {
    std::string line;
    UINT result;
  };
  // 2 stands for a program not found, 3 for a missing folder on its path and 11 for a file that is
  // there but cannot be run. A line that starts with a blank has an empty program name and gives
  // 2.
  const std::vector<Case> cases = {
      {"no-such-program.exe " + folder_ + "/file.tlv", 2},
      {folder_ + "/missing arg", 2},
      {folder_ + "/no-such-folder/program.exe arg", 3},
      {"", 2},
      {" leading blank", 2},
      {folder_ + "/script-without-interpreter", 11},
      {"script-without-interpreter.exe arg", 11},
      {folder_ + "/not-executable", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(WinExec(c.line.c_str(), kShowDefault), c.result);
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(WinExecTest, StartedProgramGetsNoStrayDescriptorAndLeavesNoChild) {
  const std::string marker = folder_ + "/open-descriptor";
  // Opened without O_CLOEXEC, so the started program would inherit it unless WinExec prevents
  // that.
  const int open = ::open(marker.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(open, 0);

  EXPECT_GE(WinExec((recorder_ + " x").c_str(), kShowDefault), 33u);
  EXPECT_EQ(AwaitRecord(recorder_), "1\nx");
  // The script writes this list before its record, so it is complete once AwaitRecord returns.
  const std::string descriptors = FileText(recorder_ + ".fds");
  // Makes sure the list was really produced; an empty one would pass the next check for nothing.
  EXPECT_NE(descriptors.find("0 ->"), std::string::npos) << descriptors;
  EXPECT_EQ(descriptors.find(marker), std::string::npos) << descriptors;
  close(open);

  // waitpid reports ECHILD only if there is no child at all, neither running nor ended and waiting
  // to be collected.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
