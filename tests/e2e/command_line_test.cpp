// The telvorant program's command line, run as the operator runs it: what it
// prints, where, and its exit status. No display is given, so a start that
// gets past the command line ends at the screen check.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry/registry.h"
#include "settings/program_commands.h"
#include "telvorant_version.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell with its files in a folder of the test's own, and
// checks the exit status, standard output and standard error. Run() builds the command, sends both
// streams to files and reads them back. In these tests status 0 means done, 2 a refused command
// line, and 1 a start or request that failed, so 1 also shows that a simulated start got past its
// options. Several tests call Run() repeatedly and build on the store, export or log that earlier
// calls left, so the order of those calls matters.
constexpr char kUsageStart[] = "usage: telvorant [--simulate[=COMn]]";

struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

// Reads in binary, so zero bytes and carriage returns are kept for the export checks. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Without a line break find() gives npos and the whole text is returned.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder; tests
    // within one process reuse the name after TearDown() has removed the folder.
    folder_ = fs::temp_directory_path() / ("command-line-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The program with `arguments` (shell words), without a display and with
  // its default files inside the test's folder.
  ProgramRun Run(const std::string& arguments, const std::string& wrapper = "") {
    const fs::path out = folder_ / "out";
    const fs::path err = folder_ / "err";
    const std::string home = folder_.string();
    // HOME and the two XDG folders point into the test's folder, so the default log lands in
    // state/telvorant/telvorant.log there. The wrapper stands after env, so a tracer starts the
    // program itself with this environment. The arguments go in unquoted: the shell splits them,
    // and a test that needs a blank or an empty value inside one argument brings its own quotes.
    const std::string command = "env -u DISPLAY HOME=" + home + " XDG_STATE_HOME=" + home +
                                "/state XDG_CONFIG_HOME=" + home + "/config " + wrapper + " " TELVORANT_PROGRAM
                                " " + arguments + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());
    // std::system returns a wait status, which has to be unpacked first. A shell that did not exit
    // normally gives -1, which no test here expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(out), FileText(err)};
  }

  fs::path folder_;
};

TEST_F(CommandLineTest, HelpListsEveryOptionOnItsOwnLine) {
  const ProgramRun run = Run("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind(kUsageStart, 0), 0u) << run.out;
  for (const char* option : {"--simulate[=COMn] ", "--sim-speed N ", "--sim-line-cost MICROSECONDS ",
                             "--registry FILE ",
                             "--demo-profile=FOLDER ", "--log FILE ", "--help ", "--version ",
                             "--import-profiles FILE ", "--replace ",
                             "--export-profiles[=REGEDIT4] FILE [NAME...] ", "--profile NAME ",
                             "--set-program CHANNEL=FILE ", "--get-program CHANNEL "}) {
    SCOPED_TRACE(option);
    // The line break and two blanks in front, with the blank that ends each entry, tie the match
    // to the start of a line and to the whole option, so a mention inside another option's
    // description does not count.
    EXPECT_NE(run.out.find(std::string("\n  ") + option), std::string::npos);
  }
}

TEST_F(CommandLineTest, VersionIsTheProjectsVersion) {
  const ProgramRun run = Run("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "telvorant " TELVORANT_VERSION "\n");
}

TEST_F(CommandLineTest, BadCommandLinesNameTheProblemBeforeTheUsage) {
  // A COM number is plain digits from 1 to 127 without a leading zero, sign or blank. "--registry
  // --log" fails because no word is left that could be its value; a value may otherwise follow
  // later options, as the profile test shows.
  const struct {
    const char* arguments;
    const char* problem;
  } cases[] = {
      {"--foo", "telvorant: unknown option --foo"},
      {"--foo=1", "telvorant: unknown option --foo"},
      {"-h", "telvorant: unexpected argument -h"},
      {"--help=yes", "telvorant: --help takes no value"},
      {"--registry", "telvorant: --registry needs a value"},
      {"--registry --log", "telvorant: --registry needs a value"},
      {"--demo-profile=", "telvorant: --demo-profile=: no folder named"},
      {"--sim-speed 60", "telvorant: --sim-speed needs --simulate"},
      {"--simulate=COM128", "telvorant: --simulate=COM128: not COM1 to COM127"},
      {"--simulate=COM01", "telvorant: --simulate=COM01: not COM1 to COM127"},
      {"--simulate=COM+1", "telvorant: --simulate=COM+1: not COM1 to COM127"},
      {"'--simulate=COM 1'", "telvorant: --simulate=COM 1: not COM1 to COM127"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = Run(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(FirstLine(run.err), c.problem);
    // The usage has to begin right after the first line's break. "telvorant: unknown option --foo"
    // is 31 characters long, so there the usage starts at position 32.
    EXPECT_EQ(run.err.find(kUsageStart), FirstLine(run.err).size() + 1);
  }
}

TEST_F(CommandLineTest, SimSpeedTakesWholeOrDecimalNumbersFromOneToTenThousand) {
  // Both ends of the range are accepted, and leading zeros too, unlike in a COM number.
  for (const char* speed : {"1", "60", "2.5", "10000", "10000.0", "0001"}) {
    SCOPED_TRACE(speed);
    // Past the command line, the start ends at the missing display.
    EXPECT_EQ(Run(std::string("--simulate --sim-speed ") + speed).status, 1);
  }
  // The form counts as well as the value: 1e3, +5 and 0x10 would lie within the range as numbers
  // but are refused for how they are written.
  for (const char* speed : {"0.99", "10000.01", "0", "1e9", "1e3", "-5", "+5", "5.", ".5",
                            "5,5", "' 5'", "0x10", "inf", "nan", "''"}) {
    SCOPED_TRACE(speed);
    // The = form binds the value to its option, so -5 cannot be taken for a word of its own and ''
    // arrives as an empty value.
    const ProgramRun run = Run(std::string("--simulate --sim-speed=") + speed);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("not a number from 1 to 10000"), std::string::npos) << run.err;
  }
}

TEST_F(CommandLineTest, SimLineCostTakesWholeMicrosecondsUpToATenthOfASecond) {
  for (const char* cost : {"0", "22", "1000", "100000", "000022"}) {
    SCOPED_TRACE(cost);
    EXPECT_EQ(Run(std::string("--simulate --sim-line-cost ") + cost).status, 1);
  }
  // 100001 is one past the upper end, and the twenty nines exceed 64 bits, so a conversion that
  // wrapped round or ignored overflow could let them through.
  for (const char* cost : {"100001", "99999999999999999999", "-1", "+22", "2.5", "22us", "' 22'",
                           "0x16", "''"}) {
    SCOPED_TRACE(cost);
    const ProgramRun run = Run(std::string("--simulate --sim-line-cost=") + cost);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(FirstLine(run.err).rfind("telvorant: --sim-line-cost=", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(": not a whole number from 0 to 100000\n"), std::string::npos);
  }
}

TEST_F(CommandLineTest, StartAndEndAreLoggedWhereAsked) {
  const fs::path log = folder_ / "chosen.log";
  // The start fails for want of a display, yet the log must hold both its beginning and its end
  // with the status.
  ASSERT_EQ(Run("--simulate=COM3 --sim-speed 12.5 --log " + log.string()).status, 1);
  const std::string text = FileText(log);
  for (const char* event : {" info start: telvorant " TELVORANT_VERSION " started\n",
                            " info start: station simulator on COM3, clock 12.5 times faster\n",
                            " error start: no screen: ", " info exit: telvorant ended with status 1\n"}) {
    SCOPED_TRACE(event);
    EXPECT_NE(text.find(event), std::string::npos) << text;
  }
  // Checked before the run without options below, which creates this very file.
  EXPECT_FALSE(fs::exists(folder_ / "state/telvorant/telvorant.log"));

  // With - as the log's name the lines go to standard error.
  const ProgramRun toStandardError = Run("--log -");
  EXPECT_NE(toStandardError.err.find(" info start: telvorant " TELVORANT_VERSION " started\n"), std::string::npos);

  Run("");
  EXPECT_NE(FileText(folder_ / "state/telvorant/telvorant.log").find("telvorant " TELVORANT_VERSION " started"),
            std::string::npos);
}

TEST_F(CommandLineTest, ProfilesMoveThroughRegeditFilesWithoutADisplay) {
  const std::string store = (folder_ / "store.reg").string();
  const std::string fresh = (folder_ / "fresh.reg").string();
  const std::string file = (folder_ / "demo.reg").string();
  // One call does both steps: the demo profile is put into the new store and the export then finds
  // it there.
  ProgramRun run = Run("--registry " + store + " --demo-profile=" + folder_.string() +
                       " --export-profiles " + file);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "exported \"Demo\"\n");
  EXPECT_EQ(run.err, "");
  // The export starts with the UTF-16 little-endian byte order mark FF FE and then W as the two
  // bytes 57 00. The length 4 has to be given, or the string would end before its zero byte.
  EXPECT_EQ(FileText(file).substr(0, 4), std::string("\xFF\xFEW\0", 4));

  // These run in order against one store: the first import finds no Demo, the second meets the one
  // just imported and leaves it, the third replaces it. A skipped profile is no failure, so the
  // status stays 0.
  const struct {
    const char* arguments;
    const char* out;
  } imports[] = {
      {"", "imported \"Demo\"\n"},
      {"", "skipped \"Demo\": a profile of that name exists (--replace replaces it)\n"},
      {" --replace", "replaced \"Demo\"\n"},
  };
  for (const auto& c : imports) {
    SCOPED_TRACE(c.out);
    run = Run("--registry " + fresh + " --import-profiles " + file + c.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  // An option's value may come after the options that follow it.
  const struct {
    std::string arguments;
    const char* out;
  } orders[] = {
      {"--import-profiles --replace " + file + " --registry " + fresh, "replaced \"Demo\"\n"},
      {"--registry --import-profiles --replace " + fresh + " " + file, "replaced \"Demo\"\n"},
      {"--replace --registry=" + fresh + " --import-profiles -- " + file,
       "replaced \"Demo\"\n"},
  };
  for (const auto& c : orders) {
    SCOPED_TRACE(c.arguments);
    run = Run(c.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  // Writes over the UTF-16 file from above, so the check also shows that the old content is gone.
  // Demo after the -- is the name of the profile to export.
  run = Run("--registry " + fresh + " --export-profiles=REGEDIT4 " + file + " -- Demo");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(FileText(file).starts_with("REGEDIT4\r\n")) << FileText(file);

  // None of the runs above gave --log, so their lines gather in the default log, and the first
  // export's line must still be there after the later runs.
  const std::string log = FileText(folder_ / "state/telvorant/telvorant.log");
  EXPECT_NE(log.find(" info profiles: exported 1 profiles to " + file + " (Version 5.00)\n"),
            std::string::npos) << log;
  EXPECT_NE(log.find(" info profiles: imported 1 of 1 profiles from " + file + "\n"),
            std::string::npos) << log;
}

TEST_F(CommandLineTest, ProfileTransfersThatCannotBeDoneSayWhy) {
  // Ends in a blank so that each case's arguments can follow directly.
  const std::string store = "--registry " + (folder_ / "store.reg").string() + " ";
  const std::string missing = (folder_ / "missing.reg").string();
  const std::string out = (folder_ / "out.reg").string();
  const struct {
    std::string arguments;
    int status;
    std::string line;
  } cases[] = {
      {"--import-profiles " + missing, 1,
       "telvorant: " + missing + ": cannot be read: No such file or directory"},
      {"--export-profiles " + out + " Nobody", 1,
       "telvorant: no profile named \"Nobody\"; nothing exported"},
      {"--replace", 2, "telvorant: --replace needs --import-profiles"},
      {"--export-profiles", 2, "telvorant: --export-profiles needs a file"},
      {"--export-profiles=UTF-8 " + out, 2,
       "telvorant: --export-profiles=UTF-8: only REGEDIT4 can be chosen"},
      {"--import-profiles a.reg --export-profiles " + out, 2,
       "telvorant: --import-profiles and --export-profiles do not go together"},
      {out, 2, "telvorant: unexpected argument " + out},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = Run(store + c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(FirstLine(run.err), c.line);
    EXPECT_EQ(run.out, "");
  }
  // An export that is refused or finds no such profile must not leave a file behind, not even an
  // empty one.
  EXPECT_FALSE(fs::exists(out));
}

// Seen from outside, as the kernel sees the program: the store's temporary
// reaches the disk before it takes the store's name, or a power cut could
// leave an empty store. Skipped where strace is missing or may not trace.
TEST_F(CommandLineTest, StoreTemporaryIsFlushedBeforeItReplacesTheStore) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace here";
  const std::string store = (folder_ / "store.reg").string();
  const std::string file = (folder_ / "in.reg").string();
  // The unnamed stream is closed at the end of the statement, so the file is complete before the
  // program reads it.
  std::ofstream(file) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\n"
                         "@=\"Lab A\"\n";
  const std::string trace = (folder_ / "trace").string();
  // The trace goes to a file of its own with -o, which keeps it out of the program's standard
  // error, and -f follows threads and child processes too. Both fsync and fdatasync are traced
  // because either one counts as the flush.
  const ProgramRun run = Run("--registry " + store + " --import-profiles " + file, "strace -f -o " +
                             trace + " -e trace=openat,fsync,fdatasync,rename,renameat,renameat2");
  // Where tracing is forbidden, strace's own complaint names ptrace in standard error; that says
  // nothing about the store, so the test is skipped and does not fail.
  if (run.status != 0 && run.err.find("ptrace") != std::string::npos) {
    GTEST_SKIP() << "strace may not trace here: " << run.err;
  }
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(FileText(trace));
  std::string temporaryFd;
  bool flushed = false;
  bool renamed = false;
  for (std::string line; std::getline(lines, line);) {
    // A traced open ends in its result, as in openat(..., "store.reg.tmp", ...) = 5. The text
    // after the last "= " is the descriptor, here 5, and a later fsync(5) is matched against it.
    // Opening the temporary again clears the flag, so each opening needs a flush of its own before
    // the rename.
    if (line.find("openat(") != std::string::npos && line.find(store + ".tmp\"") != std::string::npos) {
      temporaryFd = line.substr(line.rfind("= ") + 2);
      flushed = false;
    } else if (!temporaryFd.empty() && (line.find("fsync(" + temporaryFd + ")") != std::string::npos ||
                                        line.find("fdatasync(" + temporaryFd + ")") != std::string::npos)) {
      flushed = true;
    } else if (line.find("rename") != std::string::npos && line.find(store + ".tmp\"") != std::string::npos) {
      renamed = true;
      EXPECT_TRUE(flushed) << line;
    }
  }
  // Without a rename in the trace the check inside the loop would never have run, so one has to be
  // seen.
  EXPECT_TRUE(renamed) << FileText(trace);
}

// The lab's way of writing a program once: set it from a file, print it,
// and set what was printed, without a display.
TEST_F(CommandLineTest, ProgramFilesSetAndPrintAChannelsProgram) {
  const std::string store = "--registry " + (folder_ / "store.reg").string() + " ";
  // Puts the Demo profile into the store, which the later calls on it need.
  ASSERT_EQ(
      Run(store + "--demo-profile=" + folder_.string() + " --profile Demo --get-program 1").status,
      0);
  const fs::path file = folder_ / "cycling.txt";
  std::ofstream(file) << "# 3 cycles\nsample-rate 10\n1 charge current=500 upper=4200\n"
                         "2 discharge current=-500 lower=3000 charge=900\n3 cycle count=3\n"
                         "safety upper=4250 time=30h\n";
  // The printed form is not the file's text: the comment is dropped and the step kinds are padded
  // to one column. Setting this form and printing it again must give the same text.
  const std::string printed =
      "sample-rate 10\n1 charge    current=500 upper=4200\n"
      "2 discharge current=-500 lower=3000 charge=900\n3 cycle     count=3\n"
      "safety upper=4250 time=30h\n";

  ProgramRun run = Run(store + "--profile Demo --set-program 2=" + file.string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "channel 2 of \"Demo\": program set from " + file.string() + "\n");
  EXPECT_EQ(run.err, "");
  run = Run(store + "--get-program 2 --profile Demo");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, printed);
  std::ofstream(file) << run.out;
  ASSERT_EQ(Run(store + "--profile Demo --set-program 2=" + file.string()).status, 0);
  EXPECT_EQ(Run(store + "--profile Demo --get-program 2").out, printed);

  // Warnings go with the program; errors leave the old one in place.
  std::ofstream(file) << "sample-rate 10\n1 charge current=500\n";
  // A charge step without an end is allowed, so the status is 0 and the warning alone, with file
  // and line, goes to standard error.
  run = Run(store + "--profile Demo --set-program 3=" + file.string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, file.string() +
                         ":2: warning: Charge step 1 has no upper limit, duration or charge end: "
                         "it never ends\n");
  // count=0 stands on the third line, which the message names. The whole file is refused, and
  // channel 2 still prints the program set before.
  std::ofstream(file) << "sample-rate 10\n1 charge current=500 upper=4200\n2 cycle count=0\n";
  run = Run(store + "--profile Demo --set-program 2=" + file.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, file.string() + ":3: count=0: not a whole number from 1 to 1000000\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Run(store + "--profile Demo --get-program 2").out, printed);

  // A running Telvorant holds the profile it has open.
  SetRegistryStorePath((folder_ / "store.reg").c_str());
  // The hold is taken by this test process on the same store file, so the program, a process of
  // its own, meets the profile as open. The file still holds the refused count=0 program, yet only
  // the open profile is reported.
  ASSERT_TRUE(HoldProfileOpen("Demo"));
  run = Run(store + "--profile Demo --set-program 2=" + file.string());
  // The hold and the store's path belong to this process and would outlast the test, so both are
  // given back before the next runs.
  ReleaseRegistryKey();
  SetRegistryStorePath(nullptr);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "telvorant: profile \"Demo\" is open in a running Telvorant, which writes its "
            "programs at its exit: close it there first\n");

  // Channel 5 is a possible channel that Demo, with its 4, does not have, so the request fails
  // with 1. Channel 11 lies outside 1 to 10 for any profile and is refused as a bad command line
  // with 2.
  const struct {
    std::string arguments;
    int status;
    std::string line;
  } refused[] = {
      {"--profile Demo --get-program 5", 1,
       "telvorant: profile \"Demo\" has channels 1 to 4, not 5"},
      {"--profile Lab --get-program 1", 1, "telvorant: no profile named \"Lab\""},
      {"--profile Demo --set-program 1=" + (folder_ / "none.txt").string(), 1,
       (folder_ / "none.txt").string() + ": cannot be read: No such file or directory"},
      {"--profile Demo --get-program 11", 2,
       "telvorant: --get-program 11: not a channel from 1 to 10"},
      {"--profile Demo --set-program 1", 2,
       "telvorant: --set-program 1: not CHANNEL=FILE with a channel from 1 to 10"},
      {"--profile Demo --set-program x=f", 2,
       "telvorant: --set-program x=f: not CHANNEL=FILE with a channel from 1 to 10"},
      {"--get-program 1", 2, "telvorant: --set-program and --get-program need --profile"},
      {"--profile Demo", 2, "telvorant: --profile needs --set-program or --get-program"},
      {"--profile Demo --get-program 1 --set-program 1=f", 2,
       "telvorant: --set-program and --get-program do not go together"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.arguments);
    run = Run(store + c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(FirstLine(run.err), c.line);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
