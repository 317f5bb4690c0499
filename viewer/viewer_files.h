// The data files one plotan shows: each read so far, summarised, named for
// the screen and given its colour.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datafile/cycle_arithmetic.h"
#include "datafile/data_file.h"
#include "datafile/run_record.h"
#include "viewer/picture.h"

struct ViewerFile {
  std::string path;  // as given, the system's bytes
  std::string name;  // the file's name for display, UTF-8
  DataFileContents contents;
  DataFileSummary summary;
  std::optional<RunRecord> record;  // the run's record beside the file, when there is one
  Colour colour;
};

// The colour of the index-th file; the first file's Uw colour.
Colour FileColour(std::size_t index);
// The last part of `path` as UTF-8; bytes that are not UTF-8 are taken as
// the data file's single-byte characters.
std::string DisplayName(const std::string& path);
// `text` as UTF-8, its bytes taken as single-byte characters where it is not
// UTF-8 already.
std::string DisplayText(const std::string& text);
ViewerFile MakeViewerFile(const std::string& path, std::size_t index);

// Whole: each file to its end (the exports). FirstPiece: only as much as
// shows whether it is a data file; the window's timer reads the rest.
enum class FileReading { Whole, FirstPiece };

// The files of `paths` appended to `files`, read as `reading` says; false
// with `problem` at the first that is refused.
bool ReadViewerFiles(const std::vector<std::string>& paths, FileReading reading,
                     std::vector<ViewerFile>& files, std::string& problem);
// After the contents changed.
void Resummarise(ViewerFile& file);
// Reads the file's record again; true when what it says changed.
bool RereadRecord(ViewerFile& file);
