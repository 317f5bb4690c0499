/*
 * Checks the parsing of step durations and decimal numbers, the field rules for each kind of step,
 * and what reaches the Channels table. The parser tests call ParseDuration and ParseDecimalNumber
 * directly; the others go through ValidateStepFields, which checks the chosen fields in order and,
 * when asked to store, writes each field's text and number. FindHoldStepFault is tested on its
 * texts alone, without the table. The table is shared by the whole program, so the fixture empties
 * its steps before each test that uses it.
 */
#include "settings/step_parameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/channel_table.h"

namespace {

// The order is current, lower voltage limit, upper voltage limit, time, the same as in the four
// texts passed beside it.
constexpr StepFieldChoice kAllFields{true, true, true, true};

class StepParametersTest : public ::testing::Test {
 protected:
  // Channels and steps both count from 1. Without this reset, values stored by one test would be
  // the starting values of the next.
  void SetUp() override {
    InitEngine();
    for (int channel = 1; channel <= kChannelCount; ++channel) {
      for (int step = 1; step <= kStepCount; ++step) {
        Channels[channel].steps[step] = ProgramStep{};
      }
    }
  }
};

// Parts add up, and digits without a unit count as seconds: 1h30m is 3600 + 1800 = 5400 and 10s5
// is 15. 24855d is 2147472000, the largest whole number of days that fits in 32 bits. Leading
// zeros do not count as overflow, and an empty text is a duration of 0.
TEST(ParseDurationTest, ReadsUnitsInAnyOrderAndRepeated) {
  const struct {
    const char* text;
    int32_t seconds;
  } cases[] = {
      {"90", 90},          {"1h30m", 5400},    {"2d", 172800},
      {"1m1m", 120},       {"10s5", 15},       {"", 0},
      {"30m1h", 5400},     {"0", 0},           {"24855d", 2147472000},
      {"2147483647", 2147483647},              {"2147483647s", 2147483647},
      {"0000000000000000000042", 42},          {"1d1h1m1s", 90061},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects -1, so a call that reports success without writing a result is noticed.
    int32_t seconds = -1;
    ASSERT_TRUE(ParseDuration(c.text, seconds));
    EXPECT_EQ(seconds, c.seconds);
  }
}

// The sum is checked as well as each part: in 2000000000s2000000000 both parts fit, but their
// total of 4000000000 does not. 2147483647s1 goes over by a single second.
TEST(ParseDurationTest, RefusesWhatIsNotADuration) {
  const char* const cases[] = {
      "1.5h", "1h 30m", "5H", "h", "-5", "+5", " 5", "5 ", "5x", "1hh",
      "9999999999", "9999999999s", "2147483648",
      // Totals above the largest whole number of seconds are refused.
      "24856d", "2000000000s2000000000", "2147483647s1",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    // A refused text must leave the caller's value alone, so 77 has to survive the call.
    int32_t seconds = 77;
    EXPECT_FALSE(ParseDuration(text, seconds));
    EXPECT_EQ(seconds, 77);
  }
}

// Blanks and tabs are accepted before the number, though not after it, and either side of the
// point may be empty as long as the other has digits.
TEST(ParseDecimalNumberTest, ReadsTheDecimalForms) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"100", 100},   {" 100", 100},   {"\t 100", 100}, {"1e2", 100},  {"+100", 100},
      {"-50", -50},   {".5", 0.5},     {"5.", 5},       {"5.0", 5},    {"1.5E-3", 0.0015},
      {"-2.5e+1", -25}, {"0", 0},      {"00000000000000000000000000000000000001.5", 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -1;
    ASSERT_TRUE(ParseDecimalNumber(c.text, value));
    EXPECT_DOUBLE_EQ(value, c.value);
  }
}

// The C library's strtod would read 0x10, inf and nan, and would stop quietly at the comma in 1,5.
// Here the whole text has to be a plain decimal number.
TEST(ParseDecimalNumberTest, RefusesWhatIsNotADecimalNumber) {
  const char* const cases[] = {
      "",    "100 ", "1,5", ".",    "+",   "-",    "1.2.3", "e5",  "1e",
      "1e+", "1 e2", "--1", "+-1",  "0x10", "inf", "nan",   "1e2.5", "abc",
      // Beyond a double's range: no number to keep.
      "1e400",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    double value = 7;
    EXPECT_FALSE(ParseDecimalNumber(text, value));
    EXPECT_EQ(value, 7);
  }
}

TEST_F(StepParametersTest, ChargeCurrentIsRequiredAndADecimalNumber) {
  const struct {
    const char* text;
    bool valid;
    double current;
  } cases[] = {
      {"", false, 0},     {"100", true, 100},   {" 100", true, 100}, {"1e2", true, 100},
      {"+100", true, 100}, {"100 ", false, 0},  {"1,5", false, 0},   {"-50", true, -50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ProgramStep& step = Channels[2].steps[3];
    // The 9 in both number and text shows that a refused current changes neither of them.
    step.current = 9;
    std::strcpy(step.currentText, "9");
    const bool valid = ValidateStepFields(2, 3, true, StepKind::Charge, {c.text, "", "", ""},
                                          {true, false, false, false});
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(step.current, c.valid ? c.current : 9);
    EXPECT_STREQ(step.currentText, c.valid ? c.text : "9");
  }
}

TEST_F(StepParametersTest, EmptyLimitsAreValidAndStoreZero) {
  ProgramStep& step = Channels[1].steps[1];
  // Starting from 5 shows that an empty limit is written as 0 rather than skipped.
  step.uLow = 5;
  step.uUp = 5;
  ASSERT_TRUE(ValidateStepFields(1, 1, true, StepKind::Charge, {"100", "", "", ""}, kAllFields));
  EXPECT_STREQ(step.uLowText, "");
  EXPECT_EQ(step.uLow, 0);
  EXPECT_STREQ(step.uUpText, "");
  EXPECT_EQ(step.uUp, 0);
  EXPECT_STREQ(step.timeText, "");
  EXPECT_EQ(step.time, 0);
}

TEST_F(StepParametersTest, StoresEveryFieldOfAChargeStep) {
  ASSERT_TRUE(ValidateStepFields(4, 2, true, StepKind::Discharge, {"-500", "3000", "4200.5", "1h30m"},
                                 kAllFields));
  const ProgramStep& step = Channels[4].steps[2];
  EXPECT_EQ(step.current, -500);
  EXPECT_EQ(step.uLow, 3000);
  EXPECT_EQ(step.uUp, 4200.5);
  EXPECT_EQ(step.time, 5400);
  EXPECT_STREQ(step.currentText, "-500");
  EXPECT_STREQ(step.uLowText, "3000");
  EXPECT_STREQ(step.uUpText, "4200.5");
  EXPECT_STREQ(step.timeText, "1h30m");
  // The kind passed in only selects the rules. The table keeps Stop, the kind of a fresh step.
  EXPECT_EQ(step.kind, StepKind::Stop);
}

// An empty time and a typed 0 both store the number 0, so only the kept text tells the two apart.
TEST_F(StepParametersTest, ZeroDurationIsALimitOfZeroSeconds) {
  ProgramStep& step = Channels[1].steps[1];
  step.time = 60;
  ASSERT_TRUE(ValidateStepFields(1, 1, true, StepKind::Discharge, {"100", "", "", "0"}, kAllFields));
  EXPECT_EQ(step.time, 0);
  EXPECT_STREQ(step.timeText, "0");
}

TEST_F(StepParametersTest, IdleCurrentIsNotUsed) {
  ProgramStep& step = Channels[1].steps[1];
  step.current = 12;
  ASSERT_TRUE(ValidateStepFields(1, 1, true, StepKind::Idle, {"abc", "", "3700", "10m"}, kAllFields));
  // An idle step keeps the current's text unparsed and sets the number to 0, so even abc is
  // accepted.
  EXPECT_STREQ(step.currentText, "abc");
  EXPECT_EQ(step.current, 0);
  EXPECT_EQ(step.uUp, 3700);
  EXPECT_EQ(step.time, 600);
  // The limits of an idle step are still checked, so the 1,5 in the lower limit is refused.
  EXPECT_FALSE(
      ValidateStepFields(1, 1, false, StepKind::Idle, {"abc", "1,5", "", ""}, kAllFields));
}

// None of the four texts is a valid number or duration, yet all are stored because these kinds do
// not parse them. Current and limits become 0, while the time stays at 44 and no longer matches
// its text.
TEST_F(StepParametersTest, StopAndCycleStoreTextsAsTypedAndKeepTheDuration) {
  for (const StepKind kind : {StepKind::Stop, StepKind::Cycle}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ProgramStep& step = Channels[1].steps[5];
    step.current = 1;
    step.uLow = 2;
    step.uUp = 3;
    step.time = 44;
    ASSERT_TRUE(ValidateStepFields(1, 5, true, kind, {"x", "1,5", "y z", "1.5h"}, kAllFields));
    EXPECT_STREQ(step.currentText, "x");
    EXPECT_STREQ(step.uLowText, "1,5");
    EXPECT_STREQ(step.uUpText, "y z");
    EXPECT_STREQ(step.timeText, "1.5h");
    EXPECT_EQ(step.current, 0);
    EXPECT_EQ(step.uLow, 0);
    EXPECT_EQ(step.uUp, 0);
    EXPECT_EQ(step.time, 44);
  }
}

TEST_F(StepParametersTest, UnknownKindUsesTheRulesOfCharge) {
  // The value 9 stands outside the kinds used here. The empty current is refused and a filled one
  // accepted, just as for a charge step.
  const auto unknown = static_cast<StepKind>(9);
  EXPECT_FALSE(ValidateStepFields(1, 1, false, unknown, {"", "", "", ""}, kAllFields));
  ASSERT_TRUE(ValidateStepFields(1, 1, true, unknown, {"7", "1", "2", "3"}, kAllFields));
  EXPECT_EQ(Channels[1].steps[1].current, 7);
  EXPECT_EQ(Channels[1].steps[1].time, 3);
}

// After a charge step a hold needs an upper limit and a positive end current; after a discharge
// step, a lower limit and a negative one. A limit on the wrong side is reported as the fault, as
// is a missing one. When the step before is neither charge nor discharge, the fault names the
// limit that was given. The text -0.0 counts as zero and so has no usable sign.
TEST(HoldStepFaultTest, OneLimitAnEndCurrentOfItsSignAndTheRightStepBefore) {
  const struct {
    const char* current;
    const char* uLow;
    const char* uUp;
    StepKind before;
    HoldStepFault fault;
  } cases[] = {
      {"25", "", "4200", StepKind::Charge, HoldStepFault::None},
      {"-0.5", "3000", "", StepKind::Discharge, HoldStepFault::None},
      {"25", "3000", "4200", StepKind::Charge, HoldStepFault::LowerLimit},
      {"25", "", "", StepKind::Charge, HoldStepFault::UpperLimit},
      {"0", "", "4200", StepKind::Charge, HoldStepFault::Current},
      {"-0.0", "3000", "", StepKind::Discharge, HoldStepFault::Current},
      {"-25", "", "4200", StepKind::Charge, HoldStepFault::Current},
      {"25", "3000", "", StepKind::Discharge, HoldStepFault::Current},
      {"25", "", "4200", StepKind::Discharge, HoldStepFault::UpperLimit},
      {"25", "", "4200", StepKind::Stop, HoldStepFault::UpperLimit},
      {"25", "", "4200", StepKind::Hold, HoldStepFault::UpperLimit},
      {"-25", "3000", "", StepKind::Charge, HoldStepFault::LowerLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.current) + "|" + c.uLow + "|" + c.uUp);
    EXPECT_EQ(FindHoldStepFault({c.current, c.uLow, c.uUp, "3h"}, c.before), c.fault);
  }
}

// Fields are stored one by one as they pass, with no rollback. The current and lower limit are
// already written when 4,2 fails, while the upper limit and the time, though 5m is valid, keep
// their old contents.
TEST_F(StepParametersTest, FirstInvalidFieldStopsTheStoreThere) {
  ProgramStep& step = Channels[3].steps[8];
  std::strcpy(step.uUpText, "old");
  step.uUp = 1;
  std::strcpy(step.timeText, "old");
  step.time = 2;
  EXPECT_FALSE(
      ValidateStepFields(3, 8, true, StepKind::Charge, {"250", "3000", "4,2", "5m"}, kAllFields));
  EXPECT_EQ(step.current, 250);
  EXPECT_STREQ(step.currentText, "250");
  EXPECT_EQ(step.uLow, 3000);
  EXPECT_STREQ(step.uLowText, "3000");
  EXPECT_STREQ(step.uUpText, "old");
  EXPECT_EQ(step.uUp, 1);
  EXPECT_STREQ(step.timeText, "old");
  EXPECT_EQ(step.time, 2);
}

// An empty current would refuse a charge step if it were chosen, so success shows that it is not
// even checked.
TEST_F(StepParametersTest, FieldsNotChosenAreIgnoredAndUntouched) {
  ProgramStep& step = Channels[1].steps[1];
  std::strcpy(step.currentText, "keep");
  step.current = 3;
  ASSERT_TRUE(ValidateStepFields(1, 1, true, StepKind::Charge, {"", "", "", "2m"},
                                 {false, false, false, true}));
  EXPECT_STREQ(step.currentText, "keep");
  EXPECT_EQ(step.current, 3);
  EXPECT_EQ(step.time, 120);
}

// The results are ignored because both accepted and refused fields must leave the step byte for
// byte as it was.
TEST_F(StepParametersTest, WithoutStoreTheTableNeverChanges) {
  const struct {
    StepKind kind;
    StepFieldTexts texts;
  } cases[] = {
      {StepKind::Charge, {"100", "3000", "4200", "1h"}},
      {StepKind::Charge, {"100", "3000", "bad", "1h"}},
      {StepKind::Idle, {"abc", "", "", "5"}},
      {StepKind::Stop, {"a", "b", "c", "d"}},
  };
  const ProgramStep before = Channels[6].steps[4];
  for (const auto& c : cases) {
    ValidateStepFields(6, 4, false, c.kind, c.texts, kAllFields);
    EXPECT_EQ(std::memcmp(&Channels[6].steps[4], &before, sizeof before), 0);
  }
}

// A used field longer than a step text holds would be kept cut while its
// number came from the whole text; it is refused instead, so the number in
// force always reads back from the text kept.
TEST_F(StepParametersTest, UsedFieldLongerThanAStepTextIsRefused) {
  // A step text holds 32 characters. The first string has 38 + 3 = 41 and is refused; the second
  // has 29 + 3 = 32 and just fits, with the same value of 1.5.
  const std::string zeros38 = std::string(38, '0') + "1.5";
  const std::string exactly32 = std::string(29, '0') + "1.5";
  ProgramStep& step = Channels[1].steps[1];
  EXPECT_FALSE(ValidateStepFields(1, 1, true, StepKind::Charge, {zeros38.c_str(), "", "", ""},
                                  kAllFields));
  EXPECT_STREQ(step.currentText, "");
  EXPECT_EQ(step.current, 0);
  // These have 34 and 33 characters, and are refused even though nothing is to be stored.
  const std::string longLimit = std::string(33, ' ') + "1";
  const std::string longTime = std::string(32, '0') + "5";
  EXPECT_FALSE(ValidateStepFields(1, 1, false, StepKind::Idle, {"", longLimit.c_str(), "", ""},
                                  kAllFields));
  EXPECT_FALSE(ValidateStepFields(1, 1, false, StepKind::Idle, {"", "", "", longTime.c_str()},
                                  kAllFields));

  ASSERT_TRUE(ValidateStepFields(1, 1, true, StepKind::Charge, {exactly32.c_str(), "", "", ""},
                                 kAllFields));
  EXPECT_EQ(step.current, 1.5);
  EXPECT_EQ(std::string(step.currentText), exactly32);
}

// An idle current gives no number, so cutting its text from 40 to 32 characters cannot make text
// and number disagree.
TEST_F(StepParametersTest, UnusedFieldLongerThanAStepTextIsKeptCut) {
  const std::string longText(40, 'x');
  ASSERT_TRUE(ValidateStepFields(1, 2, true, StepKind::Idle, {longText.c_str(), "", "", ""},
                                 kAllFields));
  EXPECT_EQ(std::string(Channels[1].steps[2].currentText), std::string(32, 'x'));
  EXPECT_EQ(Channels[1].steps[2].current, 0);
}

}  // namespace
