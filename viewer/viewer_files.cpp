// The files a viewer shows and what is derived from them for display.
#include "viewer/viewer_files.h"

#include "datafile/data_file_format.h"
#include "platform/text/code_page.h"

namespace {

// Builds the list of files on show: each path gets a display name and a colour, its contents are
// read, then the run's record, and from both the summary is made. RereadRecord and Resummarise can
// also be called on their own to bring a file up to date.
constexpr Colour kFileColours[] = {
    {0.82, 0.16, 0.16}, {0.12, 0.31, 0.78}, {0.10, 0.55, 0.20}, {0.90, 0.50, 0.05},
    {0.55, 0.20, 0.70}, {0.45, 0.30, 0.15}, {0.05, 0.60, 0.65}, {0.85, 0.20, 0.60},
};

}  // namespace

Colour FileColour(std::size_t index) {
  // Colours repeat after the end of the table: with eight entries, index 8 looks like index 0.
  return kFileColours[index % (sizeof kFileColours / sizeof kFileColours[0])];
}

std::string DisplayText(const std::string& text) {
  return AsUtf8(text);
}

std::string DisplayName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return DisplayText(slash == std::string::npos ? path : path.substr(slash + 1));
}

ViewerFile MakeViewerFile(const std::string& path, std::size_t index) {
  ViewerFile file;
  file.path = path;
  file.name = DisplayName(path);
  file.colour = FileColour(index);
  return file;
}

void Resummarise(ViewerFile& file) {
  // Whether the run has ended comes from the record, so that must be current first; no record
  // counts as not ended.
  file.summary = SummariseDataFile(file.contents, file.record && file.record->Ended());
}

bool RereadRecord(ViewerFile& file) {
  std::optional<RunRecord> record = RecordOfDataFile(file.path);
  const auto text = [](const std::optional<RunRecord>& r) {
    return r ? RunRecordText(*r) : std::string();
  };
  // Records are compared by their text, a missing one as empty text, so an unchanged record is
  // left in place.
  if (text(record) == text(file.record)) {
    return false;
  }
  file.record = std::move(record);
  return true;
}

bool ReadViewerFiles(const std::vector<std::string>& paths, FileReading reading,
                     std::vector<ViewerFile>& files, std::string& problem) {
  for (const std::string& path : paths) {
    // Counting from the files already in the list continues their colours rather than starting
    // again at the first.
    ViewerFile file = MakeViewerFile(path, files.size());
    const DataReadResult result =
        reading == FileReading::Whole
            ? ReadDataFile(path.c_str(), file.contents, {}, &problem)
            : ReadDataFileNews(path.c_str(), file.contents, DataReadLimits{kDataFileProbeBytes},
                               &problem);
    // Any other result refuses the file and ends the reading; files appended before it stay in the
    // list.
    if (result != DataReadResult::Grown && result != DataReadResult::Unchanged &&
        result != DataReadResult::Reread) {
      return false;
    }
    // Before the summary, which depends on whether the record says the run has ended.
    RereadRecord(file);
    Resummarise(file);
    files.push_back(std::move(file));
  }
  return true;
}
