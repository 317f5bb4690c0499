// The plotan program: data files in a window, or exported as pictures and
// tables without one.
#include <cstdio>
#include <string>

#include "platform/window/fltk/fltk_renderer.h"
#include "telvorant_version.h"
#include "viewer/command_line.h"
#include "viewer/export_command.h"
#include "viewer/plot_drawing.h"
#include "viewer/viewer_window.h"

namespace {

constexpr int kFailure = 1;
// Tells a command line that cannot be used from a failure while working, which exits with 1.
constexpr int kUsageError = 2;

int Fail(const std::string& problem) {
  std::fprintf(stderr, "plotan: %s\n", problem.c_str());
  return kFailure;
}

// Reads only the first piece of each file before the window opens, where the exports read files
// whole. A file that fails here ends the program without a window.
int ViewInWindow(const PlotanCommand& command) {
  std::vector<ViewerFile> files;
  std::string problem;
  if (!ReadViewerFiles(command.files, FileReading::FirstPiece, files, problem)) {
    return Fail(problem);
  }
  // A returned text is the reason for failure; null means the window can be made.
  if (const char* screen = UseScreenRenderer()) {
    return Fail(screen);
  }
  if (OpenViewerWindow(std::move(files)) == nullptr) {
    return Fail("the viewer window could not be made");
  }
  return RunViewerLoop();
}

}  // namespace

int main(int argc, char** argv) {
  PlotanCommand command;
  std::string problem;
  if (!ParsePlotanCommand(argc, argv, command, problem)) {
    std::fprintf(stderr, "plotan: %s\n%s\n", problem.c_str(), kPlotanUsage);
    return kUsageError;
  }
  // The order decides: help wins over version, and either one over exports. A command with an
  // export never opens the window.
  if (command.help) {
    std::fputs(PlotanHelp().c_str(), stdout);
    return 0;
  }
  if (command.version) {
    std::printf("plotan %s\n", TELVORANT_VERSION);
    return 0;
  }
  if (WantsExport(command)) {
    // The status is kept so that the drawing caches are released after failed exports as well.
    const int status = RunExports(command);
    ReleaseDrawingCaches();
    return status;
  }
  return ViewInWindow(command);
}
