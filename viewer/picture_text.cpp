// Titles, notes and labels of the pictures.
#include "viewer/picture_text.h"

#include <cmath>
#include <cstdio>

namespace {

// Only exactly 1 takes the singular: "1 gap", but "0 gaps" and "2 gaps".
std::string Count(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The separator goes in only when the note already holds something, so callers can add parts in
// any combination without a leading or trailing dot.
void AddPart(std::string& note, const std::string& part) {
  note += note.empty() ? part : " \u00b7 " + part;
}

// " · cell NMC-0042 · started 2027-01-02T06:30:00Z", as far as the record says.
std::string RecordTitle(const std::optional<RunRecord>& record) {
  // Each part brings its own leading separator, because the result is appended straight after the
  // file name; without a record it is empty and the title ends there.
  std::string title;
  if (record && !record->cell.id.empty()) {
    title += " \u00b7 cell " + record->cell.id;
  }
  if (record && record->startedAt) {
    title += " \u00b7 started " + UtcText(*record->startedAt);
  }
  return title;
}

}  // namespace

// NaN stands for a value that does not exist and becomes empty text instead of "nan". Text beyond
// 63 characters is cut off by snprintf.
std::string Fixed(double value, int decimals) {
  if (std::isnan(value)) {
    return "";
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// %g keeps six significant digits and drops trailing zeros: a current of 500.00 ends the label
// with " 500 mA", one of -250.50 with " -250.5 mA". Every kind but Idle and Hold is labelled with
// its current.
std::string StepLabel(const DataStep& step) {
  const std::string word(DataStepWord(step.kind));
  char number[64];
  switch (step.kind) {
    case DataStepKind::Idle: return word;
    case DataStepKind::Hold:
      std::snprintf(number, sizeof number, " %g mV", step.heldVoltage);
      return word + number;
    default:
      std::snprintf(number, sizeof number, " %g mA", step.current);
      return word + number;
  }
}

std::string FilesTitle(const std::vector<ViewerFile>& files) {
  if (files.empty()) {
    return "no file";
  }
  if (files.size() == 1) {
    const DataFileContents& contents = files.front().contents;
    // Without a header there is no channel or date to show, so the name stands alone.
    if (!contents.hasHeader) {
      return files.front().name + " (no header)";
    }
    char date[48];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", static_cast<int>(contents.year),
                  static_cast<int>(contents.month), static_cast<int>(contents.day));
    return "Canal N " + std::to_string(contents.channel) + " \u00b7 " + date + " \u00b7 " +
           files.front().name + RecordTitle(files.front().record);
  }
  std::string title;
  for (const ViewerFile& file : files) {
    title += (title.empty() ? "" : ", ") + file.name;
  }
  return title;
}

// Sums the counts over all files, then joins the parts that apply in a fixed order, for example "2
// gaps in the rows (breaks, not counted) · cycle 5 running". With nothing to report the note is
// empty.
std::string FilesNote(const std::vector<ViewerFile>& files) {
  int gaps = 0;
  int early = 0;
  int skipped = 0;
  std::string running;
  std::string headless;
  for (const ViewerFile& file : files) {
    gaps += file.summary.gaps;
    skipped += static_cast<int>(file.contents.skippedLines);
    for (const CycleSummary& cycle : file.summary.cycles) {
      early += cycle.stepsEndedBetweenSamples;
    }
    // Only a file's last cycle is checked; number 0 is left out, being what rows before the first
    // cycle line carry.
    if (!file.summary.cycles.empty() && !file.summary.cycles.back().complete &&
        file.summary.cycles.back().number > 0) {
      running = "cycle " + std::to_string(file.summary.cycles.back().number) + " running";
    }
    // For a single file FilesTitle already says that the header is missing.
    if (!file.contents.hasHeader && files.size() > 1) {
      headless += (headless.empty() ? "" : ", ") + file.name;
    }
  }
  std::string note;
  if (gaps > 0) {
    AddPart(note, Count(gaps, "gap", "gaps") + " in the rows (breaks, not counted)");
  }
  if (early > 0) {
    AddPart(note, Count(early, "step", "steps") + " ended between samples (NextStep)");
  }
  // Each file overwrites `running`, and its text names no file, so it is shown only when there is
  // just one.
  if (files.size() == 1 && !running.empty()) {
    AddPart(note, running);
  }
  if (!headless.empty()) {
    AddPart(note, "no header: " + headless);
  }
  if (skipped > 0) {
    AddPart(note, Count(skipped, "line", "lines") + " not understood");
  }
  return note;
}
