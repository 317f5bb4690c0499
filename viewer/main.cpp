// The plotan program: a run's data file in a window, or exported as PNG or
// CSV without one.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/fltk/fltk_renderer.h"
#include "telvorant_version.h"
#include "viewer/csv_export.h"
#include "viewer/data_file_reading.h"
#include "viewer/file_output.h"
#include "viewer/plot_drawing.h"
#include "viewer/png_writer.h"
#include "viewer/viewer_window.h"

namespace {

constexpr char kUsage[] = "usage: plotan [--png OUT.png] [--csv OUT.csv] FILE";
constexpr int kUsageError = 2;
constexpr int kFailure = 1;
constexpr int kPngWidth = 800;
constexpr int kPngHeight = 500;

struct CommandLine {
  const char* dataFile = nullptr;
  const char* pngFile = nullptr;
  const char* csvFile = nullptr;
};

bool ParseCommandLine(int argc, char** argv, CommandLine& line) {
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    const bool hasNext = index + 1 < argc;
    if (std::strcmp(argument, "--png") == 0 && hasNext) {
      line.pngFile = argv[++index];
    } else if (std::strcmp(argument, "--csv") == 0 && hasNext) {
      line.csvFile = argv[++index];
    } else if (argument[0] == '-' || line.dataFile != nullptr) {
      return false;
    } else {
      line.dataFile = argument;
    }
  }
  return line.dataFile != nullptr;
}

int Fail(const std::string& problem) {
  std::fprintf(stderr, "plotan: %s\n", problem.c_str());
  return kFailure;
}

int Export(const CommandLine& line, const DataFileContents& contents) {
  std::string problem;
  if (line.pngFile != nullptr) {
    const std::vector<uint8_t> png = EncodePng(DrawPlot(
        contents, FitAll(contents), kPngWidth, kPngHeight, PlotTitle(contents, line.dataFile)));
    if (!WriteWholeFile(line.pngFile, png.data(), png.size(), &problem)) {
      return Fail(problem);
    }
  }
  if (line.csvFile != nullptr) {
    const std::string csv = CsvText(contents);
    if (!WriteWholeFile(line.csvFile, csv.data(), csv.size(), &problem)) {
      return Fail(problem);
    }
  }
  return 0;
}

int ViewInWindow(const CommandLine& line, DataFileContents contents) {
  if (const char* screen = UseScreenRenderer()) {
    return Fail(screen);
  }
  if (OpenViewerWindow(line.dataFile, std::move(contents)) == nullptr) {
    return Fail("the viewer window could not be made");
  }
  return RunViewerLoop();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("plotan %s\n", TELVORANT_VERSION);
    return 0;
  }
  CommandLine line;
  if (!ParseCommandLine(argc, argv, line)) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kUsageError;
  }
  DataFileContents contents;
  std::string problem;
  if (ReadDataFile(line.dataFile, contents, &problem) == DataReadResult::Unreadable) {
    return Fail(problem);
  }
  if (line.pngFile != nullptr || line.csvFile != nullptr) {
    return Export(line, contents);
  }
  return ViewInWindow(line, std::move(contents));
}
