// The plotan program run as a lab runs it: options, exports, and the inputs
// it refuses (with one line and exit status 1) or cannot parse (status 2).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "telvorant_version.h"
#include "tests/datafile/data_file_fixture.h"

namespace {

// What one run left behind. A status of -1 means the command ended without an exit status, which
// matches none of the expected 0, 1 and 2.
struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the built program through the shell, so the tests judge it by its exit status, its two
// output streams and the files it writes.
class PlotanCommandTest : public DataFileTest {
 protected:
  // plotan with `arguments` (shell words), without a display; `timeout`
  // turns a program that would hang into a failure.
  ProgramRun Run(const std::string& arguments) {
    // Every run reuses these two files: the shell empties them when it starts the command, and
    // their text is copied into the result before Run returns, so an earlier ProgramRun stays
    // valid.
    const std::string out = PathOf("out");
    const std::string err = PathOf("err");
    // PLOTAN_PROGRAM has to be a string literal, as it is joined to its neighbours at compile
    // time. A run stopped by timeout after 20 s gives status 124, which fails every status check
    // here.
    const std::string command = "env -u DISPLAY timeout 20 " PLOTAN_PROGRAM " " + arguments +
                                " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
  }

  // One charge step with two rows 60 s apart. EveryExportInOneRun counts the lines of its CSV, so
  // a row added here changes the number expected there.
  std::string WrittenRun() {
    const std::string path = PathOf("run.dat");
    WriteFile(path, DataHeader(1, 2026, 1, 1) + "n= 1\r\ncharge 500.00\r\n" +
                        DataRowLine(0, 3600, 3700) + DataRowLine(60, 3650, 3750));
    return path;
  }
};

TEST_F(PlotanCommandTest, HelpAndVersion) {
  const ProgramRun help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: plotan ", 0), 0u);
  // The line break and two spaces before each option, and the space after it, make it match only
  // as an entry of its own in the option list, not as a mention inside other text.
  for (const char* option : {"--png OUT.png ", "--svg OUT.svg ", "--pdf OUT.pdf ",
                             "--view voltage|capacity ", "--size WxH ", "--csv OUT.csv ",
                             "--summary OUT.csv ", "--help ", "--version "}) {
    SCOPED_TRACE(option);
    EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos);
  }
  const ProgramRun version = Run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "plotan " TELVORANT_VERSION "\n");
}

TEST_F(PlotanCommandTest, BadCommandLinesNameTheProblemThenTheUsage) {
  const std::string run = WrittenRun();
  // Where a command line has two faults, the expected text fixes which is named: a lone --png
  // lacks both a value and a data file, and the value is reported. An option name is not taken as
  // the value of the option before it.
  const struct {
    std::string arguments;
    std::string problem;
  } cases[] = {
      {"--bogus " + run, "unknown option --bogus"},
      {"--png", "--png needs a value"},
      {"--png --png x.png " + run, "--png needs a value"},
      {"--csv --summary x.csv " + run, "--csv needs a value"},
      {"--help=1", "--help takes no value"},
      {"--view pie --png x.png " + run, "--view pie: not voltage or capacity"},
      {"--size 10x10 --png x.png " + run, "--size 10x10: not WIDTHxHEIGHT, each 100 to 20000"},
      {"--csv x.csv " + run + " " + run, "--csv, --summary and --bdf take exactly one data file"},
      {"--bdf x.bdf.csv " + run + " " + run,
       "--csv, --summary and --bdf take exactly one data file"},
      {"--capacity-unit Ah --png x.png " + run, "--capacity-unit Ah: not mAh, mAh/g or %"},
      {"--png x.png", "an export needs a data file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun result = Run(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "plotan: " + c.problem);
    // The usage goes to the error stream here, after the problem's line; with --help it goes to
    // standard output.
    EXPECT_NE(result.err.find("\nusage: plotan "), std::string::npos);
  }
}

TEST_F(PlotanCommandTest, InputThatIsNoDataFileIsRefusedInOneLine) {
  // Nobody writes to this FIFO, so a program that simply opened it for reading would block until
  // the timeout.
  const std::string fifo = PathOf("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string noise = PathOf("noise.bin");
  std::string bytes;
  for (int i = 0; i < 100000; ++i) {
    // Gives the same bytes at every run, starting 13, 151, and takes in values from 0 to 250. The
    // largest product, 99999 x 7919, is about 792 million and fits an int.
    bytes += static_cast<char>((i * 7919 + 13) % 251);
  }
  WriteFile(noise, bytes);
  const std::string huge = PathOf("huge.dat");
  // The file must exist before resize_file can extend it.
  WriteFile(huge, "");
  std::filesystem::resize_file(huge, 40'000'000'000ull);  // sparse: no disk used
  const struct {
    std::string path;
    std::string line;
  } cases[] = {
      {fifo, fifo + ": a FIFO, not a data file"},
      {PathOf(""), PathOf("") + ": a folder, not a data file"},
      {"/dev/null", "/dev/null: a device, not a data file"},
      {PathOf("missing.dat"), PathOf("missing.dat") + ": No such file or directory"},
      {noise, noise + ": not a data file"},
      {huge, huge + ": 40.0 GB (40000000000 bytes) is more than the 1 GiB memory limit for its "
                    "rows allows"},
  };
  for (const auto& c : cases) {
    for (const char* output : {"--csv", "--png"}) {
      SCOPED_TRACE(c.path + " " + output);
      const ProgramRun result = Run(std::string(output) + " " + PathOf("out.x") + " " + c.path);
      EXPECT_EQ(result.status, 1);
      // Comparing the whole error text also proves that no usage follows: a bad input file is
      // status 1 with one line, a bad command line status 2 with the usage.
      EXPECT_EQ(result.err, "plotan: " + c.line + "\n");
    }
  }
}

// A folder that is not there fails the open; a full disk (/dev/full) fails a
// write part way, which libpng reports by a longjmp out of its calls.
TEST_F(PlotanCommandTest, OutputThatCannotBeWrittenSaysWhy) {
  const std::string run = WrittenRun();
  for (const std::string& target : {PathOf("no-such-folder/out"), std::string("/dev/full")}) {
    // The run is tiny, so a buffered export may meet the full disk only when it is flushed or
    // closed; an error at that point must be reported too.
    for (const char* output : {"--png", "--svg", "--pdf", "--csv", "--summary"}) {
      SCOPED_TRACE(target + " " + output);
      const ProgramRun result = Run(std::string(output) + " " + target + " " + run);
      EXPECT_EQ(result.status, 1);
      // Only the start is compared, because the reason after the path differs between a missing
      // folder and a full disk.
      EXPECT_EQ(result.err.rfind("plotan: " + target + ": ", 0), 0u) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
  }
}

TEST_F(PlotanCommandTest, EveryExportInOneRun) {
  const std::string run = WrittenRun();
  const ProgramRun result =
      Run("--size 640x400 --png " + PathOf("v.png") + " --svg " + PathOf("v.svg") + " --pdf " +
          PathOf("v.pdf") + " --csv " + PathOf("rows.csv") + " --summary " + PathOf("sum.csv") +
          " --bdf " + PathOf("run.bdf.csv") + " --capacity-unit %  " + run);
  EXPECT_EQ(result.status, 0) << result.err;
  // A PNG file begins with a byte that is no letter, so its name is at positions 1 to 3.
  EXPECT_EQ(ReadFile(PathOf("v.png")).substr(1, 3), "PNG");
  EXPECT_NE(ReadFile(PathOf("v.svg")).find("<svg"), std::string::npos);
  EXPECT_EQ(ReadFile(PathOf("v.pdf")).substr(0, 5), "%PDF-");
  const std::string rows = ReadFile(PathOf("rows.csv"));
  // The heading and the two rows of WrittenRun.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3);
  EXPECT_EQ(ReadFile(PathOf("sum.csv")).rfind("cycle,complete,", 0), 0u);
  EXPECT_EQ(ReadFile(PathOf("run.bdf.csv")).rfind("Test Time / s,Voltage / V,", 0), 0u);
  // The command line does not name this file; its path is derived from the one given to --bdf.
  EXPECT_NE(ReadFile(PathOf("run.bdf.metadata.json")).find("\"ontology_version\""),
            std::string::npos);
}

}  // namespace
