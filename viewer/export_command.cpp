// The exports of plotan's command line.
#include "viewer/export_command.h"

#include <cstdio>

#include "viewer/bdf_export.h"
#include "viewer/plot_drawing.h"
#include "viewer/table_export.h"
#include "viewer/view_drawing.h"

namespace {

constexpr int kFailure = 1;

int Fail(const std::string& problem) {
  std::fprintf(stderr, "plotan: %s\n", problem.c_str());
  return kFailure;
}

// Writes each picture whose path is set, in the order PNG, SVG, PDF. The first failure returns at
// once, leaving `problem` as WritePicture set it; pictures written before it stay on disk.
bool WritePictures(const PlotanCommand& command, const std::vector<ViewerFile>& files,
                   std::string& problem) {
  const struct {
    // A reference into `command`, so the table copies no strings and must not outlive it.
    const std::string& path;
    PictureFormat format;
  } pictures[] = {{command.png, PictureFormat::Png},
                  {command.svg, PictureFormat::Svg},
                  {command.pdf, PictureFormat::Pdf}};
  bool drawn = false;
  Picture picture;
  for (const auto& wanted : pictures) {
    if (wanted.path.empty()) {
      continue;
    }
    // The picture is built at the first wanted format and reused for the others, so a command that
    // asks only for CSV or BDF never builds one.
    if (!drawn) {
      picture = ViewPicture(files, command.view, FittedRanges(), command.width, command.height,
                            command.capacityUnit);
      drawn = true;
    }
    if (!WritePicture(wanted.path.c_str(), wanted.format, command.width, command.height,
                      ViewDrawing(files, command.view, picture, 0, command.width, command.height),
                      &problem)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Runs the exports one after another: pictures, rows, summary, BDF. The first problem ends the run
// with status 1, so later exports are not tried while files already written remain.
int RunExports(const PlotanCommand& command) {
  UseExportFonts();
  std::vector<ViewerFile> files;
  std::string problem;
  if (!ReadViewerFiles(command.files, FileReading::Whole, files, problem)) {
    return Fail(problem);
  }
  if (!WritePictures(command, files, problem)) {
    return Fail(problem);
  }
  // The pictures take every file, but this export and the two below take only the first, so
  // `files` must not be empty here.
  if (!command.csv.empty() &&
      !WriteRowsCsv(command.csv.c_str(), files.front().contents, &problem)) {
    return Fail(problem);
  }
  // The record is optional: a null pointer tells the writer that the run has none.
  if (!command.summary.empty() &&
      !WriteSummaryCsv(command.summary.c_str(), files.front().summary, &problem,
                       files.front().record ? &*files.front().record : nullptr)) {
    return Fail(problem);
  }
  if (!command.bdf.empty() &&
      !WriteBdf(command.bdf, files.front().contents,
                files.front().record ? &*files.front().record : nullptr, &problem)) {
    return Fail(problem);
  }
  return 0;
}
