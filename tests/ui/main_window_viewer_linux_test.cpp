// The main window's View with a stand-in viewer on PATH: a shell script, as
// the viewer is started on Linux.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ui/main_window_fixture.h"

namespace {

using namespace main_window_fixture;
using namespace main_window_layout;
using namespace program_state;

// Every test gets its own empty viewer folder, made after the base setup because its path is built
// from folder_. PATH is left alone here, so each test decides before its click whether a viewer
// can be found.
class ViewerTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    viewerFolder_ = folder_ + "/bin";
    std::filesystem::create_directory(viewerFolder_);
  }

  // A stand-in viewer on PATH that writes its one argument beside itself.
  void InstallFakeViewer() {
    const std::string script = viewerFolder_ + "/plotan";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/argument.tmp\" &&\n"
                             "/bin/mv \"${0%/*}/argument.tmp\" \"${0%/*}/argument\"\n";
    // A newly written file has no execute permission, and without it the script could not be
    // started.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("PATH", viewerFolder_.c_str(), 1);
  }

  // What the viewer was started with, once it has written it.
  std::string ViewerArgument() const {
    const std::string path = viewerFolder_ + "/argument";
    // The viewer runs on its own, so its output is polled for: 1000 waits of 10 ms, about ten
    // seconds. If nothing appears, the file fails to open and the result is an empty string, which
    // fails the comparison.
    for (int wait = 0; wait < 1000 && !std::filesystem::exists(path); ++wait) {
      usleep(10000);
    }
    std::ifstream file(path);
    std::string argument;
    std::getline(file, argument);
    return argument;
  }

  std::string viewerFolder_;
};

TEST_F(ViewerTest, ViewStartsTheViewerWithTheUnquotedPath) {
  InstallFakeViewer();
  StoreProfile("4");
  StoreProgram(4, kChargeIdleProgram);
  const HWND window = OpenMainWindow(nullptr, kProfile);
  Tick();

  // The box comes up during the click, so its answer has to be queued first.
  AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(Click(RowControl(4, kViewColumn)));
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].owner, window);
  EXPECT_EQ(ShownMessageBoxes()[0].text, "Need start for first!");
  EXPECT_EQ(ShownMessageBoxes()[0].title, "channel4");
  EXPECT_EQ(ShownMessageBoxes()[0].style, 0x30u);

  // The blank in the name shows that the path reaches the viewer as one argument, without quotes
  // around it.
  StartThroughDialog(4, "with blanks.tlv");
  ASSERT_TRUE(Click(RowControl(4, kStopButtonColumn)));
  ASSERT_TRUE(Click(RowControl(4, kViewColumn)));
  EXPECT_EQ(ViewerArgument(), dataFolder_ + "/with blanks.tlv");
  // The one box is still that of the first click; the second click added none.
  EXPECT_EQ(ShownMessageBoxes().size(), 1u);
}

TEST_F(ViewerTest, MissingViewerIsReportedUnderTheCommandLine) {
  // The folder is empty, so the search fails whatever is installed on the machine.
  setenv("PATH", viewerFolder_.c_str(), 1);
  StoreProfile("4");
  StoreProgram(1, kChargeIdleProgram);
  const HWND window = OpenMainWindow(nullptr, kProfile);
  Tick();
  StartThroughDialog(1, "a.tlv");

  AnswerNextMessageBox(IDOK);
  ASSERT_TRUE(Click(RowControl(1, kViewColumn)));
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].owner, window);
  EXPECT_EQ(ShownMessageBoxes()[0].text, "\"Plotan.exe\" not found");
  EXPECT_EQ(ShownMessageBoxes()[0].title, "plotan.exe " + dataFolder_ + "/a.tlv");
  EXPECT_EQ(ShownMessageBoxes()[0].style, 0x10u);
}

// A viewer that is found but does not start: each reason has its own text.
TEST_F(ViewerTest, ViewerThatDoesNotStartIsReportedWithItsReason) {
  const std::string viewer = viewerFolder_ + "/plotan";
  const std::string filler = "TELVORANT_TEST_FILLER";
  struct Case {
    const char* name;
    std::string content;
    bool hugeEnvironment;  // more than one environment string may hold
    const char* text;
  };
  // The first file has no "#!" line, so the system refuses to execute it. The second names an
  // interpreter below the viewer file itself, which is not a folder. The third is a valid script,
  // but a 256 KiB environment string exceeds Linux's limit of 128 KiB for one string with 4 KiB
  // pages.
  const Case cases[] = {
      {"not a program", "not a program\n", false, "Bad EXE-format"},
      {"interpreter behind a file", "#!" + viewer + "/sh\n", false, "Path not found"},
      {"no room to start it", "#!/bin/sh\n", true, "Out of Memory or Resources"},
  };
  setenv("PATH", viewerFolder_.c_str(), 1);
  StoreProfile("4");
  StoreProgram(1, kChargeIdleProgram);
  const HWND window = OpenMainWindow(nullptr, kProfile);
  Tick();
  StartThroughDialog(1, "a.tlv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening the stream empties the file, so each round replaces the previous content.
    std::ofstream(viewer) << c.content;
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    if (c.hugeEnvironment) {
      setenv(filler.c_str(), std::string(256 * 1024, 'x').c_str(), 1);
    }
    // The records are cleared each round, so the count of one below covers this case's box alone.
    ClearShownRecords();
    AnswerNextMessageBox(IDOK);
    ASSERT_TRUE(Click(RowControl(1, kViewColumn)));
    unsetenv(filler.c_str());
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].owner, window);
    EXPECT_EQ(ShownMessageBoxes()[0].text, c.text);
    EXPECT_EQ(ShownMessageBoxes()[0].title, "plotan.exe " + dataFolder_ + "/a.tlv");
    EXPECT_EQ(ShownMessageBoxes()[0].style, 0x10u);
  }
}

}  // namespace
