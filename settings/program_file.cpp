// The program-file reader and printer. Each line is split into words; a step
// line's key=value words are checked field by field with the setup window's
// step-field check, the Hold rules once every step is known, and the
// plausibility findings become warnings. Nothing is given back on an error.
#include "settings/program_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/files/whole_file.h"
#include "settings/program_slips.h"
#include "settings/step_parameters.h"

namespace {

// The reader looks a kind up by its word and the printer a word by its kind in the same table, so
// a kind without a row can be neither read nor printed.
struct KindWord {
  const char* word;
  StepKind kind;
};

// The data file's words, plus stop and cycle.
constexpr KindWord kKindWords[] = {
    {"stop", StepKind::Stop},   {"charge", StepKind::Charge}, {"discharge", StepKind::Discharge},
    {"idle", StepKind::Idle},   {"cycle", StepKind::Cycle},   {"hold", StepKind::Hold},
};
// Repeats the words of kKindWords for the messages; a kind added there has to be added here by
// hand.
constexpr char kKindList[] = "stop, charge, discharge, idle, hold or cycle";
// Kinds are padded to the longest word, so that the keys line up.
constexpr int kKindColumn = 9;

// The functions that switch on a key handle Count after the switch, so that they return a value on
// every path.
enum class StepKey { Current, Lower, Upper, Time, Charge, Count };

// A row's place in kStepKeys is also its index in the `texts` and `seen` arrays of a step line, so
// reading, checking and printing share one order.
struct KeyRule {
  const char* name;
  StepKey key;
  const char* refusal;  // why a value the window would refuse is wrong
};

// In the order the printer writes them and the window checks them.
constexpr KeyRule kStepKeys[] = {
    {"current", StepKey::Current, "not a current in mA (such as 500 or -1000)"},
    {"lower", StepKey::Lower, "not a voltage in mV (such as 2500)"},
    {"upper", StepKey::Upper, "not a voltage in mV (such as 4200)"},
    {"time", StepKey::Time, "not a duration (such as 90, 10m, 3h or 1h30m)"},
    {"charge", StepKey::Charge, "not a charge in mAh above 0"},
    {"count", StepKey::Count, "not a whole number from 1 to 1000000"},
};
constexpr int kStepKeyCount = static_cast<int>(std::size(kStepKeys));

struct SafetyRule {
  const char* name;
  SafetyField field;
  const char* refusal;
};

// The order here is the order AppendSafety prints, and a row's place is its index in ReadSafety's
// `seen`.
constexpr SafetyRule kSafetyKeys[] = {
    {"upper", SafetyField::Upper, "not a voltage in mV above 0"},
    {"lower", SafetyField::Lower, "not a voltage in mV above 0"},
    {"current", SafetyField::Current, "not a current in mA above 0"},
    {"charge", SafetyField::Charge, "not a charge in mAh above 0"},
    {"time", SafetyField::Time, "not a duration above 0 s (such as 30h or 1d6h)"},
};
constexpr int kSafetyKeyCount = static_cast<int>(std::size(kSafetyKeys));

// Lines count from 1. Finish sorts by them, and puts the file name in front only then.
struct Problem {
  int line;
  std::string reason;
};

// The words of a line, a comment and blanks left out.
std::vector<std::string> WordsOf(const std::string& line) {
  std::vector<std::string> words;
  // A '#' starts a comment even inside a word: "2 charge current=500#slow" gives the words 2,
  // charge and current=500. Without one, find gives npos and substr takes the whole line.
  const std::string text = line.substr(0, line.find('#'));
  size_t at = 0;
  while (at < text.size()) {
    // The carriage return counts as a blank, so lines ending in CR LF read the same as those
    // ending in LF.
    const size_t start = text.find_first_not_of(" \t\r\f\v", at);
    if (start == std::string::npos) break;
    // The last word has no blank after it; min turns the npos of that search into the end of the
    // text.
    const size_t end = std::min(text.find_first_of(" \t\r\f\v", start), text.size());
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  return words;
}

// Null for a kind without a word. AppendStep checks for that; the reader's messages need not, as
// their kind came from FindKind.
const char* KindWordOf(StepKind kind) {
  for (const KindWord& entry : kKindWords) {
    if (entry.kind == kind) return entry.word;
  }
  return nullptr;
}

// The match is exact, case included: "Charge" is an unknown kind.
const KindWord* FindKind(const std::string& word) {
  for (const KindWord& entry : kKindWords) {
    if (word == entry.word) return &entry;
  }
  return nullptr;
}

// The reader refuses a key by this rule and the printer leaves it out by the same one, so a
// printed step has no key its kind would be refused for. Lower, upper and time go together.
bool KeyApplies(StepKey key, StepKind kind) {
  const StepFieldUse use = FieldUseOf(kind);
  switch (key) {
    case StepKey::Current: return use.usesCurrent;
    case StepKey::Lower:
    case StepKey::Upper:
    case StepKey::Time: return use.usesLimits;
    case StepKey::Charge: return use.usesChargeEnd;
    case StepKey::Count: break;
  }
  return use.usesCount;
}

// The step's stored text of a key.
const char* StepText(const ProgramStep& step, StepKey key) {
  switch (key) {
    case StepKey::Current: return step.currentText;
    case StepKey::Lower: return step.uLowText;
    case StepKey::Upper: return step.uUpText;
    case StepKey::Time: return step.timeText;
    case StepKey::Charge: return step.chargeEndText;
    case StepKey::Count: break;
  }
  return step.cycleCountText;
}

// Checks one field alone, so that a refusal can be put down to one key. The text goes into its
// slot, in the order current, lower, upper, time, and the flags pick the same slot; the two have
// to agree.
bool CheckStepKey(ProgramStep& step, StepKind kind, StepKey key, const char* text) {
  switch (key) {
    case StepKey::Current:
      return ValidateStepFieldsOf(step, true, kind, {text, "", "", ""},
                                  {true, false, false, false});
    case StepKey::Lower:
      return ValidateStepFieldsOf(step, true, kind, {"", text, "", ""},
                                  {false, true, false, false});
    case StepKey::Upper:
      return ValidateStepFieldsOf(step, true, kind, {"", "", text, ""},
                                  {false, false, true, false});
    case StepKey::Time:
      return ValidateStepFieldsOf(step, true, kind, {"", "", "", text},
                                  {false, false, false, true});
    case StepKey::Charge: return ValidateChargeEnd(step, true, kind, text);
    case StepKey::Count: break;
  }
  return ValidateCycleCount(step, true, kind, text);
}

// A key=value word split at its first '='; false when there is none.
bool SplitKeyValue(const std::string& word, std::string& key, std::string& value) {
  const size_t equals = word.find('=');
  // "=500" is refused for its missing key, while "current=" passes with an empty value. Later '='
  // signs stay in the value.
  if (equals == std::string::npos || equals == 0) return false;
  key = word.substr(0, equals);
  value = word.substr(equals + 1);
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Shows the whole key=value word, though the limit counts the value alone.
std::string TooLong(const std::string& word) {
  return word + ": longer than " + std::to_string(kStepTextCapacity) + " characters";
}

// One character only, so "03" and "10" are refused as step numbers. `step` is left as it was on
// false.
bool ReadStepNumber(const std::string& word, int16_t& step) {
  if (word.size() != 1 || word[0] < '1' || word[0] > '0' + kStepCount) return false;
  step = static_cast<int16_t>(word[0] - '0');
  return true;
}

// Wider than ReadStepNumber on purpose of the message: a line starting with 12 goes to ReadStep
// and is told the range of step numbers, not that the line is unknown.
bool IsNumberWord(const std::string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
}

// Builds a program from lines given in order, then judged once by Finish. Problems are collected
// instead of ending the reading, so one run reports faults on several lines. program_ fills up as
// lines are read and may be half done; it leaves the class only when problems_ is empty. Finish
// adds problems of its own, so a second call would report them twice.
class ProgramReader {
 public:
  explicit ProgramReader(std::string fileName) : fileName_(std::move(fileName)) {}

  void ReadLine(int line, const std::vector<std::string>& words) {
    // Set for blank lines too, so that a missing sample-rate is reported at the end of the file.
    lastLine_ = line;
    if (words.empty()) return;
    const std::string& first = words[0];
    if (first == "sample-rate") {
      ReadSampleRate(line, words);
    } else if (first == "safety") {
      ReadSafety(line, words);
    } else if (IsNumberWord(first)) {
      ReadStep(line, words);
    } else if (FindKind(first) != nullptr) {
      Report(line, Quoted(first) + ": a step line begins with its number, 1 to 8");
    } else {
      Report(line, "unknown line " + Quoted(first) +
                       " (a step number, sample-rate or safety)");
    }
  }

  ProgramFileReading Finish() {
    if (sampleRateLine_ == 0) {
      Report(std::max(lastLine_, 1), "no sample-rate line (such as sample-rate 60)");
    }
    // Has to come before `reading` is made, because its ok is taken from problems_ at that moment.
    CheckHoldSteps();
    ProgramFileReading reading{problems_.empty(), {}, {}, {}};
    // The missing sample-rate and the Hold problems were added last, whatever their lines. The
    // stable sort puts them in file order and keeps problems of one line in the order they were
    // found.
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    for (const Problem& problem : problems_) reading.errors.push_back(Located(problem));
    if (!reading.ok) return reading;
    reading.program = program_;
    for (const Problem& warning : Warnings()) {
      reading.warnings.push_back(fileName_ + ":" + std::to_string(warning.line) +
                                 ": warning: " + warning.reason);
    }
    return reading;
  }

 private:
  void Report(int line, std::string reason) { problems_.push_back({line, std::move(reason)}); }

  std::string Located(const Problem& problem) const {
    return fileName_ + ":" + std::to_string(problem.line) + ": " + problem.reason;
  }

  void ReadSampleRate(int line, const std::vector<std::string>& words) {
    if (sampleRateLine_ != 0) {
      Report(line, "sample-rate given twice (first on line " + std::to_string(sampleRateLine_) +
                       ")");
      return;
    }
    // Noted before the value is checked: a bad line still counts as given, so Finish does not call
    // it missing and a second one is reported as a repeat.
    sampleRateLine_ = line;
    int32_t seconds = 0;
    if (words.size() != 2) {
      // A duration of 0 parses but is refused here, as the rate has to be at least 1 s.
      Report(line, "sample-rate takes one duration (such as sample-rate 60)");
    } else if (!ParseDuration(words[1].c_str(), seconds) || seconds < 1) {
      Report(line, "sample-rate " + words[1] + ": not a duration of at least 1 s");
    } else {
      program_.sampleRate = seconds;
    }
  }

  void ReadSafety(int line, const std::vector<std::string>& words) {
    if (safetyLine_ != 0) {
      Report(line, "safety given twice (first on line " + std::to_string(safetyLine_) + ")");
      return;
    }
    // The word safety alone is accepted and sets no limit.
    safetyLine_ = line;
    bool seen[kSafetyKeyCount] = {};
    for (size_t at = 1; at < words.size(); ++at) {
      std::string key;
      std::string value;
      if (!SplitKeyValue(words[at], key, value)) {
        Report(line, Quoted(words[at]) + ": not key=value");
        continue;
      }
      const auto rule = std::find_if(std::begin(kSafetyKeys), std::end(kSafetyKeys),
                                     [&](const SafetyRule& r) { return key == r.name; });
      if (rule == std::end(kSafetyKeys)) {
        Report(line, "unknown safety key " + Quoted(key) +
                         " (upper, lower, current, charge or time)");
        continue;
      }
      bool& keySeen = seen[rule - std::begin(kSafetyKeys)];
      if (keySeen) {
        Report(line, "safety " + key + " given twice");
        continue;
      }
      // Marked before the value is checked, so a second upper= is a repeat even when the first was
      // refused.
      keySeen = true;
      if (value.size() > static_cast<size_t>(kStepTextCapacity)) {
        Report(line, TooLong(words[at]));
      } else if (!ValidateSafetyField(program_.safety, true, rule->field, value.c_str())) {
        Report(line, words[at] + ": " + rule->refusal);
      }
    }
  }

  void ReadStep(int line, const std::vector<std::string>& words) {
    int16_t step = 0;
    if (!ReadStepNumber(words[0], step)) {
      Report(line, "step " + words[0] + ": steps are numbered 1 to 8");
      return;
    }
    // The first line of a number stands and a later one is only reported, even when the first had
    // a problem.
    if (stepLines_[step - 1] != 0) {
      Report(line, "step " + words[0] + " given twice (first on line " +
                       std::to_string(stepLines_[step - 1]) + ")");
      return;
    }
    stepLines_[step - 1] = line;
    if (words.size() < 2) {
      Report(line, "step " + words[0] + " has no kind (" + kKindList + ")");
      return;
    }
    const KindWord* kind = FindKind(words[1]);
    if (kind == nullptr) {
      Report(line, "unknown kind " + Quoted(words[1]) + " (" + kKindList + ")");
      return;
    }
    std::string texts[kStepKeyCount];
    // The fields are checked only when the words were all good. Otherwise a misspelled key,
    // already reported as unknown, could be reported again as a missing field.
    if (ReadStepKeys(line, words, kind->kind, texts)) {
      CheckStepFields(line, step, kind->kind, texts);
    } else {
      stepsRefused_[step - 1] = true;
    }
  }

  // The values of a step's keys by kStepKeys' order; false after a problem.
  bool ReadStepKeys(int line, const std::vector<std::string>& words, StepKind kind,
                    std::string (&texts)[kStepKeyCount]) {
    // Goes on after a bad word, so that each one on the line is reported. A key not given leaves
    // its text empty, and CheckStepFields finds out whether the kind can do without it.
    bool seen[kStepKeyCount] = {};
    bool good = true;
    for (size_t at = 2; at < words.size(); ++at) {
      std::string key;
      std::string value;
      if (!SplitKeyValue(words[at], key, value)) {
        Report(line, Quoted(words[at]) + ": not key=value");
        good = false;
        continue;
      }
      const auto rule = std::find_if(std::begin(kStepKeys), std::end(kStepKeys),
                                     [&](const KeyRule& r) { return key == r.name; });
      if (rule == std::end(kStepKeys)) {
        Report(line, "unknown key " + Quoted(key) +
                         " (current, lower, upper, time, charge or count)");
        good = false;
        continue;
      }
      const auto index = rule - std::begin(kStepKeys);
      if (!KeyApplies(rule->key, kind)) {
        Report(line, std::string("a ") + KindWordOf(kind) + " step takes no " + key);
        good = false;
      } else if (seen[index]) {
        Report(line, key + " given twice");
        good = false;
      } else {
        seen[index] = true;
        texts[index] = value;
      }
    }
    return good;
  }

  // Every field the kind uses, checked in the window's order.
  void CheckStepFields(int line, int16_t step, StepKind kind,
                       const std::string (&texts)[kStepKeyCount]) {
    ProgramStep& target = program_.steps[step];
    target.kind = kind;
    // Goes through the keys the kind does not use as well; their texts are empty here, since
    // ReadStepKeys refuses a line that gives one. The first refused field ends the check, so a
    // step gets at most one problem from this loop.
    for (int index = 0; index < kStepKeyCount; ++index) {
      const KeyRule& rule = kStepKeys[index];
      const std::string& text = texts[index];
      const std::string word = std::string(rule.name) + "=" + text;
      if (text.size() > static_cast<size_t>(kStepTextCapacity)) {
        stepsRefused_[step - 1] = true;
        Report(line, TooLong(word));
        return;
      }
      if (CheckStepKey(target, kind, rule.key, text.c_str())) continue;
      stepsRefused_[step - 1] = true;
      // A key left out and a key with nothing after its '=' both arrive as an empty text, and both
      // are told as missing.
      if (text.empty()) {
        Report(line, std::string("a ") + KindWordOf(kind) + " step needs " + rule.name + "=");
      } else {
        Report(line, word + ": " + rule.refusal);
      }
      return;
    }
  }

  // The limits are looked at before `fault`: with both or neither given, the message is about
  // that, whatever the fault. From there on exactly one limit is set, so `upper` alone tells which
  // side the message names. A fault other than Current is then told as a wrong step before.
  std::string HoldFaultReason(const ProgramStep& hold, HoldStepFault fault) const {
    const bool upper = hold.uUpText[0] != '\0';
    const bool lower = hold.uLowText[0] != '\0';
    if (upper && lower) return "a hold step holds one limit, upper= or lower=, not both";
    if (!upper && !lower) return "a hold step needs the voltage it holds, upper= or lower=";
    if (fault == HoldStepFault::Current) {
      return std::string("a hold step's current is the current it ends at: not 0, ") +
             (upper ? "above 0 when it holds upper=" : "below 0 when it holds lower=");
    }
    return upper ? "a hold step holding upper= must follow a charge step"
                 : "a hold step holding lower= must follow a discharge step";
  }

  // Runs after the last line because a Hold step is judged by the step numbered before it, and the
  // lines may come in another order: step 3 can stand above step 2.
  void CheckHoldSteps() {
    for (int16_t step = 1; step <= kStepCount; ++step) {
      const ProgramStep& hold = program_.steps[step];
      // A step already refused is passed over, so that its line does not get a second problem for
      // the same mistake.
      if (stepLines_[step - 1] == 0 || stepsRefused_[step - 1] || hold.kind != StepKind::Hold) {
        continue;
      }
      // Step 1 has nothing before it and is judged as if a Stop came first. A step the file leaves
      // out counts with the kind program_ started with.
      const StepKind before = step > 1 ? program_.steps[step - 1].kind : StepKind::Stop;
      const HoldStepFault fault = FindHoldStepFault(
          {hold.currentText, hold.uLowText, hold.uUpText, hold.timeText}, before);
      if (fault != HoldStepFault::None) {
        Report(stepLines_[step - 1], HoldFaultReason(hold, fault));
      }
    }
  }

  // Called only for a program without problems, so the texts have passed their checks. Steps the
  // file does not give are left out, as a warning needs a line to point at.
  std::vector<Problem> Warnings() const {
    std::vector<Problem> warnings;
    for (int16_t step = 1; step <= kStepCount; ++step) {
      if (stepLines_[step - 1] == 0) continue;
      const ProgramStep& s = program_.steps[step];
      std::vector<ProgramSlip> slips;
      FindStepSlips(step, {s.kind, s.currentText, s.uLowText, s.uUpText, s.timeText,
                           s.chargeEndText},
                    slips);
      for (const ProgramSlip& slip : slips) warnings.push_back({stepLines_[step - 1], slip.text});
    }
    return warnings;
  }

  std::string fileName_;
  ChannelProgram program_{};
  // 0 means no such line yet, which works because lines count from 1.
  int sampleRateLine_ = 0;
  int safetyLine_ = 0;
  // These two arrays start at 0 while program_.steps is numbered from 1, hence step - 1 here and
  // step there.
  int stepLines_[kStepCount] = {};
  bool stepsRefused_[kStepCount] = {};  // a step whose line had a problem
  int lastLine_ = 0;
  std::vector<Problem> problems_;
};

// A text as the printer writes it: blanks before a number read the same and
// would end the word.
std::string PrintedText(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

// A kind without a word is written as a comment line, so the text can still be read back, with
// that step left out.
void AppendStep(std::string& out, int16_t step, const ProgramStep& source) {
  const char* word = KindWordOf(source.kind);
  if (word == nullptr) {
    out += "# step " + std::to_string(step) + " has the kind code " +
           std::to_string(static_cast<int16_t>(source.kind)) + ", which no program file holds\n";
    return;
  }
  std::string line = std::to_string(step) + " " + word;
  std::string keys;
  for (const KeyRule& rule : kStepKeys) {
    const std::string text = PrintedText(StepText(source, rule.key));
    // A step can hold text for a field its kind does not use; such text is not printed, since the
    // reader would refuse the key.
    if (!KeyApplies(rule.key, source.kind) || text.empty()) continue;
    // Piece by piece: GCC 12 at -O3 takes a literal plus a temporary
    // string for an overlapping copy (a false -Wrestrict).
    keys += ' ';
    keys += rule.name;
    keys += '=';
    keys += text;
  }
  if (!keys.empty()) {
    // Fills the kind up to 9 characters, and `keys` brings one more blank: "charge" gets 3 and 1,
    // "discharge" 0 and 1, so the keys start in the same column. A word longer than kKindColumn
    // would wrap the count to a huge size. Without keys nothing is added and the line has no
    // trailing blanks.
    line.append(static_cast<size_t>(kKindColumn) - std::strlen(word), ' ');
    line += keys;
  }
  out += line + "\n";
}

void AppendSafety(std::string& out, const SafetyLimits& safety) {
  std::string keys;
  for (const SafetyRule& rule : kSafetyKeys) {
    const std::string text = PrintedText(SafetyText(safety, rule.field));
    if (text.empty()) continue;
    keys += ' ';
    keys += rule.name;
    keys += '=';
    keys += text;
  }
  // With no limit set there is no safety line at all. `keys` begins with its own blank.
  if (!keys.empty()) out += "safety" + keys + "\n";
}

}  // namespace

ProgramFileReading ReadProgramText(const std::string& text, const std::string& fileName) {
  ProgramReader reader(fileName);
  int line = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    reader.ReadLine(++line, WordsOf(text.substr(at, end - at)));
    at = end + 1;
  }
  return reader.Finish();
}

ProgramFileReading ReadProgramFile(const std::string& path) {
  std::string bytes;
  if (!ReadFileWhole(path, bytes)) {
    // errno is read right after the failed call, before another file operation can change it. This
    // error names the file without a line number.
    return {false, {}, {path + ": cannot be read: " + std::strerror(errno)}, {}};
  }
  // A file of exactly kLargestProgramFile bytes is still read.
  if (bytes.size() > kLargestProgramFile) {
    return {false,
            {},
            {path + ": cannot be read: larger than " + std::to_string(kLargestProgramFile) +
             " bytes"},
            {}};
  }
  return ReadProgramText(bytes, path);
}

std::string ProgramFileText(const ChannelProgram& program) {
  std::string out = "sample-rate " + std::to_string(program.sampleRate) + "\n";
  for (int16_t step = 1; step <= kStepCount; ++step) {
    if (program.steps[step].kind != StepKind::Stop) AppendStep(out, step, program.steps[step]);
  }
  AppendSafety(out, program.safety);
  return out;
}

// `problem` is set only on failure; on success it keeps what the caller had in it.
bool WriteProgramFile(const std::string& path, const ChannelProgram& program,
                      std::string& problem) {
  if (!ReplaceFileWhole(path, ProgramFileText(program))) {
    problem = path + ": cannot be written: " + std::strerror(errno);
    return false;
  }
  return true;
}
