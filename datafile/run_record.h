// A run's record: a JSON file beside its data file (the data file's name and
// ".json") saying when the run began and ended and why, on which cell, with
// which program and how often it was resumed. The engine writes it whole at
// the run's start, at every step, resume and end; plotan and telvorant-sync
// read it. Texts are UTF-8; times are whole seconds since 1970 (UTC), written
// as "2027-01-02T06:30:00Z". docs/data-file-format.md describes every key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kRunRecordFormat = 1;
// What a data file's name gets to name its record.
inline constexpr std::string_view kRunRecordEnding = ".json";

// What the operator said of the cell at the start; each part may be missing.
struct RunCell {
  std::string id;
  std::optional<double> nominalMah;
  std::optional<double> massG;
  std::string note;
};

struct RunResume {
  int64_t at = 0;             // when the run went on
  int64_t outageSeconds = 0;  // how long it had not been in force
};

// The program as the operator set it while the run went on.
struct ProgramChange {
  int64_t when = 0;
  std::string what;  // the whole program after the change, in the program-file form
};

struct RunRecord {
  int format = kRunRecordFormat;
  std::string telvorantVersion;
  std::string station;
  std::string profile;
  int channel = 0;
  std::string dataFile;
  std::optional<int64_t> startedAt;  // the moment of the rows' elapsed 0
  std::string program;               // at the start, in the program-file form
  std::vector<ProgramChange> programChanges;
  RunCell cell;
  std::vector<RunResume> resumes;
  int cycle = 0;  // where the run was at the record's last writing
  int step = 0;
  std::optional<int64_t> endedAt;
  std::string endReason;  // "stop step", "operator stop", "halted: ..." ...

  bool Ended() const { return endedAt.has_value(); }
};

// The record's path for the data file at `dataFilePath`.
std::string RunRecordPath(std::string_view dataFilePath);

std::string RunRecordText(const RunRecord& record);
// Takes every key it knows with a value of the right type; other keys and
// values are left alone. False when `text` is not a JSON object.
bool ParseRunRecord(std::string_view text, RunRecord& record);

// Written whole (a reader never sees part of it); false with `problem`
// ("PATH: why").
bool WriteRunRecord(const std::string& path, const RunRecord& record, std::string* problem);

enum class RunRecordRead { Read, Missing, Unreadable };
// `problem` gets one line for Unreadable (the file cannot be read or is not a
// record).
RunRecordRead ReadRunRecord(const std::string& path, RunRecord& record, std::string* problem);
// The record beside a data file, when there is one that can be read.
std::optional<RunRecord> RecordOfDataFile(std::string_view dataFilePath);

// "2027-01-02T06:30:00Z" and back; false for a text of any other form.
std::string UtcText(int64_t epochSeconds);
bool ParseUtcText(std::string_view text, int64_t& epochSeconds);
