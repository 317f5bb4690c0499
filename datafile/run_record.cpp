// The run record's JSON through nlohmann-json: every key named once in the
// table below, values checked for their type before they are taken, so a
// record written by a later version (or edited by hand) is read as far as it
// can be and never stops a reader.
#include "datafile/run_record.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/files/whole_file.h"

namespace {

using Json = nlohmann::ordered_json;

// Turns a RunRecord into indented JSON text and back, and moves that text to and from the file
// beside a data file. Writing builds the whole text first and then replaces the file with it.
// Reading parses the text, resets the record, and lets the Take helpers fill it; each leaves its
// target alone when the key is absent or its value does not fit, so defaults stand in for what is
// missing. Times pass through UtcText and ParseUtcText. No state is kept between calls.
constexpr struct {
  const char* format = "format";
  const char* telvorantVersion = "telvorant_version";
  const char* station = "station";
  const char* profile = "profile";
  const char* channel = "channel";
  const char* dataFile = "data_file";
  const char* startedAt = "started_at";
  const char* program = "program";
  const char* programChanges = "program_changes";
  const char* changeWhen = "when";
  const char* changeWhat = "what";
  const char* cell = "cell";
  const char* cellId = "id";
  const char* nominalMah = "nominal_mAh";
  const char* massG = "mass_g";
  const char* note = "note";
  const char* resumes = "resumes";
  const char* resumeAt = "at";
  const char* outage = "outage_s";
  const char* cycle = "cycle";
  const char* step = "step";
  const char* endedAt = "ended_at";
  const char* endReason = "end_reason";
} kKey;

constexpr int kIndent = 2;

Json TimeOrNull(const std::optional<int64_t>& time) {
  return time ? Json(UtcText(*time)) : Json(nullptr);
}

Json TextOrNull(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

Json NumberOrNull(const std::optional<double>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Gives null for a value that is not an object too, so callers may pass any JSON value, such as a
// "cell" that is a plain string. The pointer leads into `object` and lasts only as long as it
// does. A key whose value is null is still found; the callers' type checks turn it away.
const Json* Member(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// The null that TextOrNull writes for an empty text is no string, so it reads back as the target's
// default.
void TakeText(const Json& object, const char* key, std::string& target) {
  if (const Json* value = Member(object, key); value != nullptr && value->is_string()) {
    target = value->get<std::string>();
  }
}

// Whole numbers only, and only those the target holds: a channel of 1e300
// or 4.5 is no channel.
template <typename Integer>
void TakeInteger(const Json& object, const char* key, Integer& target) {
  const Json* value = Member(object, key);
  if (value == nullptr || !value->is_number_integer()) return;
  // Non-negative numbers are parsed as unsigned, and comparing them as such keeps those above the
  // signed 64-bit range from wrapping to negative. For an int target, 3000000000 exceeds
  // 2147483647 and is ignored.
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<Integer>::max())) {
      target = static_cast<Integer>(number);
    }
    return;
  }
  const auto number = value->get<std::int64_t>();
  if (number >= std::numeric_limits<Integer>::min() &&
      number <= std::numeric_limits<Integer>::max()) {
    target = static_cast<Integer>(number);
  }
}

void TakeOptionalNumber(const Json& object, const char* key, std::optional<double>& target) {
  if (const Json* value = Member(object, key); value != nullptr && value->is_number()) {
    const double number = value->get<double>();
    if (std::isfinite(number)) target = number;
  }
}

void TakeTime(const Json& object, const char* key, std::optional<int64_t>& target) {
  int64_t seconds = 0;
  if (const Json* value = Member(object, key);
      value != nullptr && value->is_string() && ParseUtcText(value->get<std::string>(), seconds)) {
    target = seconds;
  }
}

// Tells whether a time was taken, which the list readers need to decide if an entry counts. The
// local optional selects the other overload, so this does not call itself.
bool TakeTime(const Json& object, const char* key, int64_t& target) {
  std::optional<int64_t> time;
  TakeTime(object, key, time);
  if (time) target = *time;
  return time.has_value();
}

void TakeCell(const Json& object, RunCell& cell) {
  const Json* value = Member(object, kKey.cell);
  if (value == nullptr) return;
  TakeText(*value, kKey.cellId, cell.id);
  TakeOptionalNumber(*value, kKey.nominalMah, cell.nominalMah);
  TakeOptionalNumber(*value, kKey.massG, cell.massG);
  TakeText(*value, kKey.note, cell.note);
}

void TakeChanges(const Json& object, std::vector<ProgramChange>& changes) {
  const Json* list = Member(object, kKey.programChanges);
  if (list == nullptr || !list->is_array()) return;
  // An entry without a valid time is skipped and the rest are still read: of three entries whose
  // middle one has the number 5 as "when", two remain. A missing "what" only leaves that text
  // empty.
  for (const Json& entry : *list) {
    ProgramChange change;
    if (TakeTime(entry, kKey.changeWhen, change.when)) {
      TakeText(entry, kKey.changeWhat, change.what);
      changes.push_back(std::move(change));
    }
  }
}

void TakeResumes(const Json& object, std::vector<RunResume>& resumes) {
  const Json* list = Member(object, kKey.resumes);
  if (list == nullptr || !list->is_array()) return;
  for (const Json& entry : *list) {
    RunResume resume;
    if (TakeTime(entry, kKey.resumeAt, resume.at)) {
      // The outage is optional: without a fitting whole number it stays 0 and the resume is still
      // kept.
      TakeInteger(entry, kKey.outage, resume.outageSeconds);
      resumes.push_back(resume);
    }
  }
}

// Days since 1970-01-01 of a civil date, and back, by the C++ calendar.
int64_t DaysOf(int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}}
      .time_since_epoch()
      .count();
}

}  // namespace

// The ending is added after the full name, not put in place of its extension: "a.csv" gives
// "a.csv.json", so "a.csv" and "a.txt" get separate records.
std::string RunRecordPath(std::string_view dataFilePath) {
  return std::string(dataFilePath).append(kRunRecordEnding);
}

std::string RunRecordText(const RunRecord& record) {
  // Made an array explicitly, since a default Json is null and a run without changes would then be
  // written as null instead of [].
  Json changes = Json::array();
  for (const ProgramChange& change : record.programChanges) {
    changes.push_back({{kKey.changeWhen, UtcText(change.when)}, {kKey.changeWhat, change.what}});
  }
  Json resumes = Json::array();
  for (const RunResume& resume : record.resumes) {
    resumes.push_back({{kKey.resumeAt, UtcText(resume.at)}, {kKey.outage, resume.outageSeconds}});
  }
  // Json is the ordered kind, so the keys appear in the file in the order they are assigned below.
  Json json = Json::object();
  json[kKey.format] = record.format;
  json[kKey.telvorantVersion] = record.telvorantVersion;
  json[kKey.station] = record.station;
  json[kKey.profile] = record.profile;
  json[kKey.channel] = record.channel;
  json[kKey.dataFile] = record.dataFile;
  json[kKey.startedAt] = TimeOrNull(record.startedAt);
  json[kKey.program] = record.program;
  json[kKey.programChanges] = std::move(changes);
  json[kKey.cell] = {{kKey.cellId, TextOrNull(record.cell.id)},
                     {kKey.nominalMah, NumberOrNull(record.cell.nominalMah)},
                     {kKey.massG, NumberOrNull(record.cell.massG)},
                     {kKey.note, TextOrNull(record.cell.note)}};
  json[kKey.resumes] = std::move(resumes);
  json[kKey.cycle] = record.cycle;
  json[kKey.step] = record.step;
  // Both end keys are left out while the run has no end time; a reader then finds endedAt empty
  // and Ended() false. An endReason without an end time is not written.
  if (record.endedAt) {
    json[kKey.endedAt] = UtcText(*record.endedAt);
    json[kKey.endReason] = record.endReason;
  }
  // Bytes that are not UTF-8 cannot be in JSON text: they are replaced
  // rather than refused, so the record is always written.
  return json.dump(kIndent, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool ParseRunRecord(std::string_view text, RunRecord& record) {
  // The last argument turns exceptions off: malformed text yields a discarded value, which the
  // next check catches.
  const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    return false;
  }
  // Reset only after the checks, so a failed parse leaves the caller's record untouched, while a
  // successful one keeps nothing of its earlier contents.
  record = RunRecord{};
  TakeInteger(json, kKey.format, record.format);
  TakeText(json, kKey.telvorantVersion, record.telvorantVersion);
  TakeText(json, kKey.station, record.station);
  TakeText(json, kKey.profile, record.profile);
  TakeInteger(json, kKey.channel, record.channel);
  TakeText(json, kKey.dataFile, record.dataFile);
  TakeTime(json, kKey.startedAt, record.startedAt);
  TakeText(json, kKey.program, record.program);
  TakeChanges(json, record.programChanges);
  TakeCell(json, record.cell);
  TakeResumes(json, record.resumes);
  TakeInteger(json, kKey.cycle, record.cycle);
  TakeInteger(json, kKey.step, record.step);
  TakeTime(json, kKey.endedAt, record.endedAt);
  TakeText(json, kKey.endReason, record.endReason);
  return true;
}

bool WriteRunRecord(const std::string& path, const RunRecord& record, std::string* problem) {
  if (ReplaceFileWhole(path, RunRecordText(record))) {
    return true;
  }
  *problem = path + ": " + std::strerror(errno);
  return false;
}

RunRecordRead ReadRunRecord(const std::string& path, RunRecord& record, std::string* problem) {
  std::string text;
  if (!ReadFileWhole(path, text)) {
    // errno must still be the one ReadFileWhole left; a call put in between could change it and
    // make a missing record look unreadable. A missing file sets no problem text.
    if (errno == ENOENT) {
      return RunRecordRead::Missing;
    }
    *problem = path + ": " + std::strerror(errno);
    return RunRecordRead::Unreadable;
  }
  if (!ParseRunRecord(text, record)) {
    *problem = path + ": not a run record (no JSON object)";
    return RunRecordRead::Unreadable;
  }
  return RunRecordRead::Read;
}

// Missing and unreadable records both give nullopt, and the problem text is dropped; call
// ReadRunRecord to tell them apart.
std::optional<RunRecord> RecordOfDataFile(std::string_view dataFilePath) {
  RunRecord record;
  std::string problem;
  if (ReadRunRecord(RunRecordPath(dataFilePath), record, &problem) != RunRecordRead::Read) {
    return std::nullopt;
  }
  return record;
}

std::string UtcText(int64_t epochSeconds) {
  using namespace std::chrono;
  const sys_seconds moment{seconds{epochSeconds}};
  // Rounds down rather than towards zero, so the time of day is never negative: -1 gives day -1
  // and 23:59:59, that is 1969-12-31T23:59:59Z.
  const sys_days day = floor<days>(moment);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{moment - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

bool ParseUtcText(std::string_view text, int64_t& epochSeconds) {
  // Exactly YYYY-MM-DDTHH:MM:SSZ.
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != kShape.size()) return false;
  for (size_t at = 0; at < kShape.size(); ++at) {
    const bool digit = text[at] >= '0' && text[at] <= '9';
    // A 'd' in the shape asks for a digit, any other character for itself. This must pass before
    // `number` runs, which subtracts '0' unchecked.
    if (kShape[at] == 'd' ? !digit : text[at] != kShape[at]) return false;
  }
  const auto number = [&](size_t from, size_t count) {
    int value = 0;
    for (size_t at = from; at < from + count; ++at) value = value * 10 + (text[at] - '0');
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  const int hour = number(11, 2);
  const int minute = number(14, 2);
  const int second = number(17, 2);
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // ok() refuses dates the calendar lacks, such as 2027-02-30. A leap second written as 60 is
  // refused too, and epochSeconds stays as it was.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return false;
  // DaysOf returns 64 bits, so late years do not overflow the product. 1970-01-02T01:00:05Z gives
  // 1 * 86400 + 3600 + 0 + 5 = 90005.
  epochSeconds = DaysOf(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                 hour * 3600 + minute * 60 + second;
  return true;
}
