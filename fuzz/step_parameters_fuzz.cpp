// The step-parameter readers on any texts, each a zero-terminated heap copy
// so that a read past its zero is caught.
//
// Input: a byte of field choices (bits 0-3), a byte of kind code (signed),
// then a text. The whole text goes to the duration and number readers; its
// first four lines, cut to 40 characters, are the field texts of
// ValidateStepFields, which is checked without and then with storing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/channel_table.h"
#include "fuzz/program_step_checks.h"
#include "settings/step_parameters.h"

namespace {

// The slot that CheckStepFields overwrites with the sentinel for each input, so nothing stored by
// an earlier input affects the next.
constexpr int16_t kChannel = 1;
constexpr int16_t kStep = 1;
constexpr size_t kFieldTextLimit = 40;
// The largest int32_t, the type ParseDuration writes. Held in 64 bits so that sums can exceed it
// and be compared.
constexpr int64_t kLargestSeconds = 2147483647;

[[noreturn]] void Fail(const char* what, std::string_view text) {
  // The length is passed because the view has no terminating zero; printing still stops at a zero
  // byte inside the text.
  std::fprintf(stderr, "step parameters: %s for \"%.*s\"\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

// The block is exactly one byte longer than the text, so the terminator is its last byte. A zero
// byte within the input ends the string early for the readers, which take a plain char pointer.
struct Text {
  std::unique_ptr<char[]> chars;

  explicit Text(std::string_view text) : chars(std::make_unique<char[]>(text.size() + 1)) {
    text.copy(chars.get(), text.size());
    chars[text.size()] = '\0';
  }
  const char* get() const { return chars.get(); }
};

// The duration rule as written down, totals kept exact up to the limit.
std::optional<int64_t> ExpectedDuration(const char* text) {
  int64_t total = 0;
  int64_t number = 0;
  int digits = 0;
  for (const char* p = text;; ++p) {
    if (*p >= '0' && *p <= '9') {
      number = number * 10 + (*p - '0');
      // Checked at each digit, so `number` is within the limit before the next multiplication by
      // 10 and the later one by 86400; neither can overflow 64 bits.
      if (number > kLargestSeconds) return std::nullopt;
      ++digits;
      continue;
    }
    // The end with no digits pending accepts the empty text as 0 and a text that closed with a
    // unit, such as "2m", as 120.
    if (*p == '\0' && digits == 0) return total;
    if (digits == 0) return std::nullopt;
    // Trailing digits without a unit count as seconds: "1m30" adds 60 at the 'm' and 30 at the
    // end, giving 90. Units may repeat or come in any order.
    const char unit = (*p == '\0') ? 's' : *p;
    const int64_t scale = unit == 'd' ? 86400 : unit == 'h' ? 3600 : unit == 'm' ? 60
                          : unit == 's' ? 1 : 0;
    if (scale == 0) return std::nullopt;
    total += number * scale;
    if (total > kLargestSeconds) return std::nullopt;
    if (*p == '\0') return total;
    number = 0;
    digits = 0;
  }
}

void CheckDuration(const Text& text, std::string_view raw) {
  const std::optional<int64_t> expected = ExpectedDuration(text.get());
  // No valid total is negative, so -1 still standing after a refusal shows that the result was
  // left alone.
  int32_t seconds = -1;
  const bool read = ParseDuration(text.get(), seconds);
  if (read != expected.has_value()) Fail("the duration is read against the rule", raw);
  if (!read && seconds != -1) Fail("a refused duration wrote its result", raw);
  if (read && seconds != *expected) Fail("the duration has the wrong total", raw);
}

void CheckDecimalNumber(const Text& text, std::string_view raw) {
  double value = -1.5;
  if (!ParseDecimalNumber(text.get(), value)) {
    if (!SameNumber(value, -1.5)) Fail("a refused number wrote its result", raw);
    return;
  }
  // The comparison is by bits, so a zero with the wrong sign fails too. Which texts are accepted
  // is not checked here, just the value of those that are.
  if (!std::isfinite(value) || !SameNumber(value, std::strtod(text.get(), nullptr))) {
    Fail("the number is not the text's value", raw);
  }
}

// One of the four fields of a step, in processing order.
struct FieldAccess {
  // Member pointers let one field index select the matching text and number in any step.
  char (ProgramStep::*text)[kStepTextCapacity + 1];
  double ProgramStep::*number;
};

// The index order must match Only, IsChosen and the texts array in CheckStepFields: 0 current, 1
// uLow, 2 uUp, 3 time.
constexpr FieldAccess kFields[] = {
    {&ProgramStep::currentText, &ProgramStep::current},
    {&ProgramStep::uLowText, &ProgramStep::uLow},
    {&ProgramStep::uUpText, &ProgramStep::uUp},
    {&ProgramStep::timeText, &ProgramStep::time},
};

StepFieldChoice Only(int field) { return {field == 0, field == 1, field == 2, field == 3}; }

bool IsChosen(const StepFieldChoice& chosen, int field) {
  const bool flags[] = {chosen.current, chosen.uLow, chosen.uUp, chosen.time};
  return flags[field];
}

// A step whose every text and number differs from what a store can write.
ProgramStep Sentinel() {
  ProgramStep step{};
  step.kind = static_cast<StepKind>(-77);
  for (const FieldAccess& field : kFields) {
    std::strcpy(step.*field.text, "#");
    step.*field.number = -7.25;
  }
  return step;
}

// What a store of a valid field leaves as its number.
double ExpectedNumber(int field, StepKind kind, const char* text, double before) {
  const auto code = static_cast<int16_t>(kind);
  // Kind codes 0 and 4 use none of the fields, and code 3 uses the limits and time but not the
  // current; any other code, negative ones included, uses all four.
  const bool usesLimits = code != 0 && code != 4;
  const bool usesCurrent = usesLimits && code != 3;
  if (field == 0 && !usesCurrent) return 0.0;
  if (field == 3) {
    int32_t seconds = 0;
    // An unused or unreadable duration keeps the earlier number: "1m" gives 60 for code 1, but
    // leaves `before` for code 4.
    return usesLimits && ParseDuration(text, seconds) ? seconds : before;
  }
  double value = 0.0;
  // For the two voltage fields an empty text means 0, without asking the number reader.
  if (field != 0 && (!usesLimits || text[0] == '\0')) return 0.0;
  return ParseDecimalNumber(text, value) ? value : 0.0;
}

bool StoredAs(const ProgramStep& step, int field, StepKind kind, const char* text) {
  const FieldAccess& access = kFields[field];
  return std::strncmp(step.*access.text, text, kStepTextCapacity) == 0 &&
         std::strlen(step.*access.text) == std::min(std::strlen(text), size_t{kStepTextCapacity}) &&
         SameNumber(step.*access.number, ExpectedNumber(field, kind, text, -7.25));
}

bool Untouched(const ProgramStep& step, int field) {
  const FieldAccess& access = kFields[field];
  return std::strcmp(step.*access.text, "#") == 0 && SameNumber(step.*access.number, -7.25);
}

void CheckStepFields(StepKind kind, const StepFieldChoice& chosen, const Text (&texts)[4],
                     std::string_view raw) {
  const StepFieldTexts fieldTexts{texts[0].get(), texts[1].get(), texts[2].get(), texts[3].get()};
  ProgramStep& target = Channels[kChannel].steps[kStep];
  target = Sentinel();

  bool valid[4] = {};
  for (int field = 0; field < 4; ++field) {
    // Asking about one field at a time gives the separate verdicts from which the outcome of the
    // combined calls is predicted below.
    valid[field] = ValidateStepFields(kChannel, kStep, false, kind, fieldTexts, Only(field));
  }
  const bool checked = ValidateStepFields(kChannel, kStep, false, kind, fieldTexts, chosen);
  // One comparison covers all five calls made without storing, so it must come before the storing
  // call.
  if (!SameStep(target, Sentinel())) Fail("a check without storing changed the step", raw);

  const bool stored = ValidateStepFields(kChannel, kStep, true, kind, fieldTexts, chosen);
  bool allValid = true;
  for (int field = 0; field < 4; ++field) {
    // Models processing that stops at the first invalid field. With all four chosen and uLow
    // invalid, current is stored, while uLow, uUp and time must still hold the sentinel.
    const bool processed = IsChosen(chosen, field) && allValid;
    if (processed) allValid = valid[field];
    const bool written = processed && valid[field];
    if (written && !StoredAs(target, field, kind, texts[field].get())) {
      Fail("a valid field was stored wrongly", raw);
    }
    if (!written && !Untouched(target, field)) Fail("a field was stored out of turn", raw);
  }
  // With no field chosen `allValid` stays true, so both calls must then succeed.
  if (checked != allValid || stored != allValid) Fail("the result is not the fields' verdict", raw);
  if (target.kind != Sentinel().kind) Fail("the kind was written", raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  // Going through int8_t makes bytes above 127 negative codes, for example 255 becomes -1, so
  // kinds outside the known range are tried as well.
  const auto kind = static_cast<StepKind>(static_cast<int8_t>(data[1]));
  const std::string_view raw(reinterpret_cast<const char*>(data + 2), size - 2);

  const Text whole(raw);
  CheckDuration(whole, raw);
  CheckDecimalNumber(whole, raw);

  std::string_view lines[4];
  std::string_view rest = raw;
  for (std::string_view& line : lines) {
    const size_t end = rest.find('\n');
    // Characters beyond the limit are dropped, not carried into the next field, since `rest`
    // advances from the line's end. Lines missing from the input become empty texts.
    line = rest.substr(0, end).substr(0, kFieldTextLimit);
    // Without the npos case, `end + 1` would wrap to 0 and the last line would be read again for
    // the remaining fields.
    rest = (end == std::string_view::npos) ? std::string_view() : rest.substr(end + 1);
  }
  const Text texts[4] = {Text(lines[0]), Text(lines[1]), Text(lines[2]), Text(lines[3])};
  const StepFieldChoice chosen{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                               (flags & 8) != 0};
  CheckStepFields(kind, chosen, texts, raw);
  return 0;
}
