// Program files: the reader on good and bad lines, warnings, the printer's
// identity through a read, and the extras stored beside ParamSetup.
#include "settings/program_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/profile_transfer.h"
#include "settings/program_extras.h"
#include "settings/program_setup.h"
#include "tests/settings/settings_store_fixture.h"

namespace {

// The reader is handed the text itself, so in these tests the name only shows up as the prefix of
// its messages. The tables below spell out "cycling.txt:" in full and have to change together with
// it.
constexpr char kName[] = "cycling.txt";

ProgramFileReading Read(const std::string& text) { return ReadProgramText(text, kName); }

// Layout and values are tested together: leading blanks, a tab and runs of blanks separate the
// words, while a # comment and the \r of a CRLF line end must not reach the values. The empty
// warning list also shows that this program passes the plausibility checks.
TEST(ProgramFileTest, ReadsTheFormWithCommentsBlanksAndEveryField) {
  const ProgramFileReading reading = Read(
      "# CC-CV cycling of an 18650, 20 cycles\n"
      "\n"
      "  sample-rate   1m   # once a minute\r\n"
      "1 charge    current=1000 upper=4200\n"
      "2\thold current=50   upper=4200 time=3h charge=400\n"
      "3 idle      time=10m\n"
      "4 discharge current=-1000 lower=2500 charge=2100.5\n"
      "5 idle      time=90\n"
      "6 cycle     count=20\n"
      "8 stop\n"
      "safety upper=4250 lower=2500 current=1100 charge=2200 time=30h\n");
  // gtest evaluates the streamed message only when the assertion fails, so front() is not called
  // on the empty error list of a good reading. ASSERT ends the test here because the checks below
  // need a program that was really read.
  ASSERT_TRUE(reading.ok) << reading.errors.front();
  EXPECT_TRUE(reading.warnings.empty());
  const ChannelProgram& p = reading.program;
  // Durations come out in seconds: 1m is 60, 3h in step 2 is 3 * 3600 = 10800, and 30h in the
  // safety line is 108000.
  EXPECT_EQ(p.sampleRate, 60);
  EXPECT_EQ(p.steps[1].kind, StepKind::Charge);
  EXPECT_EQ(p.steps[1].current, 1000.0);
  // A field is held both as a number and as the text it was written in. A key that the line does
  // not give, such as lower= here, leaves an empty text.
  EXPECT_STREQ(p.steps[1].uUpText, "4200");
  EXPECT_STREQ(p.steps[1].uLowText, "");
  EXPECT_EQ(p.steps[2].kind, StepKind::Hold);
  EXPECT_EQ(p.steps[2].time, 10800.0);
  EXPECT_EQ(p.steps[2].chargeEnd, 400.0);
  EXPECT_EQ(p.steps[3].time, 600.0);
  EXPECT_EQ(p.steps[4].current, -1000.0);
  EXPECT_EQ(p.steps[4].chargeEnd, 2100.5);
  EXPECT_STREQ(p.steps[4].chargeEndText, "2100.5");
  EXPECT_EQ(p.steps[6].kind, StepKind::Cycle);
  EXPECT_EQ(p.steps[6].cycleCount, 20);
  // The text jumps from step 6 to step 8, so this checks that a step left out of the file comes
  // out as Stop.
  EXPECT_EQ(p.steps[7].kind, StepKind::Stop);
  EXPECT_EQ(p.safety.uUp, 4250.0);
  EXPECT_EQ(p.safety.uLow, 2500.0);
  EXPECT_EQ(p.safety.current, 1100.0);
  EXPECT_EQ(p.safety.charge, 2200.0);
  EXPECT_EQ(p.safety.time, 108000.0);
  EXPECT_STREQ(p.safety.timeText, "30h");
}

// Each bad line follows a good sample-rate line, so it is line 2.
TEST(ProgramFileTest, BadLinesNameTheFileTheLineAndTheReason) {
  // The reason is the whole message after the "cycling.txt:2: " prefix. Some lines break a rule
  // that is easy to miss: the 33-character current is simply 1 and is refused for its length, a
  // blank inside 1h 30m splits the duration into two words, and the second "sample-rate 0" is
  // reported as a repeat, not as a bad value.
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"1 boost current=5",
       "unknown kind \"boost\" (stop, charge, discharge, idle, hold or cycle)"},
      {"1", "step 1 has no kind (stop, charge, discharge, idle, hold or cycle)"},
      {"9 idle", "step 9: steps are numbered 1 to 8"},
      {"0 idle", "step 0: steps are numbered 1 to 8"},
      {"charge current=5", "\"charge\": a step line begins with its number, 1 to 8"},
      {"rate 60", "unknown line \"rate\" (a step number, sample-rate or safety)"},
      {"1 charge current=500 volts=4", "unknown key \"volts\" (current, lower, upper, time, charge "
                                      "or count)"},
      {"1 charge current=500 4200", "\"4200\": not key=value"},
      {"1 charge current=500 current=600", "current given twice"},
      {"1 charge upper=4200", "a charge step needs current="},
      {"1 charge current=1,5", "current=1,5: not a current in mA (such as 500 or -1000)"},
      {"1 charge current=500 upper=4.2V", "upper=4.2V: not a voltage in mV (such as 4200)"},
      {"1 charge current=500 time=1.5h",
       "time=1.5h: not a duration (such as 90, 10m, 3h or 1h30m)"},
      {"1 charge current=500 time=1h 30m", "\"30m\": not key=value"},
      {"1 charge current=500 charge=0", "charge=0: not a charge in mAh above 0"},
      {"1 discharge current=-500 charge=-100", "charge=-100: not a charge in mAh above 0"},
      {"1 idle current=500", "a idle step takes no current"},
      {"1 idle charge=100", "a idle step takes no charge"},
      {"1 charge current=500 count=3", "a charge step takes no count"},
      {"1 cycle time=10", "a cycle step takes no time"},
      {"1 cycle count=0", "count=0: not a whole number from 1 to 1000000"},
      {"1 cycle count=1000001", "count=1000001: not a whole number from 1 to 1000000"},
      {"1 cycle count=+5", "count=+5: not a whole number from 1 to 1000000"},
      {"1 charge current=000000000000000000000000000000001",
       "current=000000000000000000000000000000001: longer than 32 characters"},
      {"1 hold current=50 upper=4200", "a hold step holding upper= must follow a charge step"},
      {"sample-rate 0", "sample-rate given twice (first on line 1)"},
      {"safety upper=4250 volts=3", "unknown safety key \"volts\" (upper, lower, current, charge "
                                    "or time)"},
      {"safety upper=4250 upper=4300", "safety upper given twice"},
      {"safety lower=0", "lower=0: not a voltage in mV above 0"},
      {"safety time=0", "time=0: not a duration above 0 s (such as 30h or 1d6h)"},
      {"safety current=-1100", "current=-1100: not a current in mA above 0"},
  };
  // Exactly one error is expected per line, so a new check in the reader must not add a second
  // message for a line that is already refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ProgramFileReading reading = Read(std::string("sample-rate 60\n") + c.line + "\n");
    EXPECT_FALSE(reading.ok);
    ASSERT_EQ(reading.errors.size(), 1u) << reading.errors.back();
    EXPECT_EQ(reading.errors[0], std::string(kName) + ":2: " + c.reason);
  }
}

TEST(ProgramFileTest, ProblemsOfTheWholeFileComeInLineOrderAndGiveNoProgram) {
  const struct {
    const char* text;
    std::vector<std::string> errors;
  } cases[] = {
      {"1 idle time=10\n\n", {"cycling.txt:2: no sample-rate line (such as sample-rate 60)"}},
      {"sample-rate 1.5\n", {"cycling.txt:1: sample-rate 1.5: not a duration of at least 1 s"}},
      {"sample-rate 0\n", {"cycling.txt:1: sample-rate 0: not a duration of at least 1 s"}},
      {"sample-rate\n", {"cycling.txt:1: sample-rate takes one duration (such as sample-rate 60)"}},
      {"sample-rate 60\n2 idle\n2 idle\nsafety\nsafety\n",
       {"cycling.txt:3: step 2 given twice (first on line 2)",
        "cycling.txt:5: safety given twice (first on line 4)"}},
      // The Hold rules look at the step before, wherever it is written.
      {"sample-rate 60\n2 hold current=50 upper=4200 lower=2500\n1 discharge current=-5\n"
       "4 hold current=-50 lower=2500\n3 charge current=5 bad\n5 hold upper=4200 current=-5\n"
       "6 hold current=5\n",
       {"cycling.txt:2: a hold step holds one limit, upper= or lower=, not both",
        "cycling.txt:4: a hold step holding lower= must follow a discharge step",
        "cycling.txt:5: \"bad\": not key=value",
        "cycling.txt:6: a hold step's current is the current it ends at: not 0, above 0 when it "
        "holds upper=",
        "cycling.txt:7: a hold step needs the voltage it holds, upper= or lower="}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ProgramFileReading reading = Read(c.text);
    EXPECT_FALSE(reading.ok);
    EXPECT_EQ(reading.errors, c.errors);
    // A failed reading must not hand out a half-filled program. The first and last texts do
    // describe step 1, as idle and as discharge, and it still has to come back as Stop.
    EXPECT_EQ(reading.program.steps[1].kind, StepKind::Stop);
    // Errors suppress the warnings as well. In the last text step 1 is a discharge without any
    // end, which would earn a warning in a file that reads well.
    EXPECT_TRUE(reading.warnings.empty());
  }
}

// Warnings do not refuse the program, so ok stays true. One step can earn several: step 2 has a
// positive current and also no end that applies to a discharge, as its upper limit does not count.
// Step 3 is quiet because a charge end is enough, and the idle step 5 may go without a duration.
TEST(ProgramFileTest, PlausibilityFindingsAreWarningsOnTheStepsLine) {
  const ProgramFileReading reading = Read(
      "sample-rate 60\n"
      "1 charge current=500\n"
      "2 discharge current=500 upper=4200\n"
      "3 discharge current=-500 charge=100\n"
      "4 charge current=500 lower=3 upper=4.2\n"
      "5 idle\n");
  ASSERT_TRUE(reading.ok);
  EXPECT_EQ(reading.warnings,
            (std::vector<std::string>{
                "cycling.txt:2: warning: Charge step 1 has no upper limit, duration or charge end: "
                "it never ends",
                "cycling.txt:3: warning: Discharge step 2 has a positive current: it will charge "
                "the cell",
                "cycling.txt:3: warning: Discharge step 2 has no lower limit, duration or charge "
                "end: it never ends",
                "cycling.txt:5: warning: Charge step 4 has a lower limit of 3 mV: limits are in "
                "millivolts",
                "cycling.txt:5: warning: Charge step 4 has an upper limit of 4.2 mV: limits are in "
                "millivolts",
            }));
}

TEST(ProgramFileTest, PrintedProgramReadsBackToTheSameText) {
  // The text is already in the printer's own layout: padded kinds, keys in the order current,
  // lower, upper, time, charge, and no line for the unused step 8. Odd spellings such as +1e3, .5
  // and 1m1m must survive, which fails if the printer formats the numbers instead of copying the
  // texts.
  const std::string text =
      "sample-rate 30\n"
      "1 charge    current=+1e3 lower=2000 upper=4200 time=5h charge=2500\n"
      "2 hold      current=25 upper=4200 time=1h30m charge=300\n"
      "3 idle      lower=2000 upper=4300 time=10m\n"
      "4 discharge current=-1000 lower=2500 time=2d charge=.5\n"
      "5 hold      current=-25 lower=2500 time=1m1m\n"
      "6 idle\n"
      "7 cycle     count=1000000\n"
      "safety upper=4250 lower=2450 current=1100 charge=2600 time=1d6h\n";
  const ProgramFileReading first = Read(text);
  ASSERT_TRUE(first.ok) << first.errors.front();
  EXPECT_EQ(ProgramFileText(first.program), text);
  const ProgramFileReading second = Read(ProgramFileText(first.program));
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(ProgramFileText(second.program), text);

  // Kinds that do not use a field print none of it; blanks before a number go.
  ChannelProgram shown = first.program;
  // Idle takes no current, so the 500 must disappear. The blanks before 2000 must go too, because
  // the reader splits words at blanks and would take "lower=  2000" for two words.
  shown.steps[6].kind = StepKind::Idle;
  std::snprintf(shown.steps[6].currentText, sizeof shown.steps[6].currentText, "500");
  std::snprintf(shown.steps[6].uLowText, sizeof shown.steps[6].uLowText, "  2000");
  shown.steps[7].kind = StepKind::Stop;
  // The newline directly after lower=2000 shows that nothing else was printed for step 6, and
  // "safety" right behind it shows that the Stop steps 7 and 8 got no line.
  EXPECT_NE(ProgramFileText(shown).find("6 idle      lower=2000\nsafety"), std::string::npos);
}

class ProgramExtrasTest : public SettingsStoreTest {
 protected:
  // Two channels are declared, of which the tests use channel 1. The function returns void because
  // ASSERT_TRUE leaves with a plain return.
  void MakeProfile() {
    ProfileKeyPath keyPath{};
    ASSERT_TRUE(OpenOrCreateProfileKey("Lab", keyPath));
    ASSERT_TRUE(WriteProfileValues(keyPath.text, "Lab", "2", "COM1", "/data"));
    LoadProfile("Lab");
  }

  // EXPECT_TRUE is used here because ASSERT_TRUE cannot be used in a function that returns a
  // value.
  static ChannelProgram ReadGood(const std::string& text) {
    const ProgramFileReading reading = ReadProgramText(text, kName);
    EXPECT_TRUE(reading.ok);
    return reading.program;
  }
};

// Without a count, charge end or safety limit the profile holds what it held
// before; with them ParamSetup keeps its bytes and the rest goes beside it.
TEST_F(ProgramExtrasTest, ExtrasGoBesideParamSetupWhichKeepsItsBytes) {
  MakeProfile();
  // Both programs share the kinds, currents and voltage limits, so any difference in the stored
  // values comes from the extras alone.
  const ChannelProgram plain =
      ReadGood("sample-rate 60\n1 charge current=500 upper=4200\n2 cycle\n");
  const ChannelProgram extra = ReadGood(
      "sample-rate 60\n1 charge current=500 upper=4200 charge=2000\n2 cycle count=3\n"
      "safety upper=4250 time=30h\n");
  ASSERT_TRUE(SaveProgramSetup("Lab", 1, std::span(&plain, 1)));
  const std::string plainBytes = RawValue("0000", "ParamSetup1");
  EXPECT_EQ(RawValue("0000", "ParamExtra1"), "<missing>");

  ASSERT_TRUE(SaveProgramSetup("Lab", 1, std::span(&extra, 1)));
  EXPECT_EQ(RawValue("0000", "ParamSetup1"), plainBytes);
  // Step extras carry the step number in their name, so charge1 belongs to step 1 and count2 to
  // step 2, and the safety limits follow. Durations are stored as written, 30h and not 108000, and
  // the raw value includes its closing zero.
  EXPECT_EQ(RawValue("0000", "ParamExtra1"),
            std::string("charge1=2000 count2=3 safetyUpper=4250 safetyTime=30h") + '\0');
  std::vector<std::string> exported;
  std::vector<std::string> missing;
  EXPECT_NE(ProfileExportFile({"Lab"}, RegeditForm::kRegedit4, exported, missing)
                .find("\"ParamExtra1\"=\"charge1=2000 count2=3 safetyUpper=4250 safetyTime=30h\""),
            std::string::npos);

  StartFresh();
  LoadProfile("Lab");
  // Comparing the printed texts covers every field the file form can show. The numbers are checked
  // separately below because they have to be worked out again from the stored texts.
  EXPECT_EQ(ProgramFileText(ProgramInForce(1)), ProgramFileText(extra));
  EXPECT_EQ(Channels[1].steps[2].cycleCount, 3);
  EXPECT_EQ(Channels[1].steps[1].chargeEnd, 2000.0);
  EXPECT_EQ(Channels[1].safety.time, 108000.0);

  // Setting the plain program again removes the value.
  ASSERT_TRUE(SaveProgramSetup("Lab", 1, std::span(&plain, 1)));
  // A value left behind would bring the old count, charge end and safety limits back at the next
  // load.
  EXPECT_EQ(RawValue("0000", "ParamExtra1"), "<missing>");
  StartFresh();
  LoadProfile("Lab");
  EXPECT_EQ(Channels[1].steps[2].cycleCount, 0);
  EXPECT_EQ(Channels[1].steps[1].chargeEnd, 0.0);
  EXPECT_STREQ(Channels[1].safety.uUpText, "");
}

TEST_F(ProgramExtrasTest, ReaderPassesOverWhatItDoesNotKnowOrRefuses) {
  // Step 4 and the safety current start with values that the text does not validly set, so the
  // test can tell a field that was cleared from one that was left alone.
  NumberedArray<ProgramStep, kStepCount> steps{};
  steps[1].kind = StepKind::Charge;
  steps[2].kind = StepKind::Cycle;
  steps[3].kind = StepKind::Idle;
  steps[4].kind = StepKind::Discharge;
  steps[4].chargeEnd = 9.0;
  SafetyLimits safety{};
  safety.current = 5.0;
  // Refused are an unknown name, a count that is no number, a charge on an idle step, a negative
  // charge, a step above 8, a negative limit and a word without =. The good items between them
  // must still be taken, so one bad item does not end the reading.
  ReadProgramExtras(
      "later=1 charge1=150 count2=abc charge3=100 charge4=-2 count9=3 safetyUpper=4.3e3 "
      "safetyLower=-1 safetyTime=2h junk",
      steps, safety);
  EXPECT_EQ(steps[1].chargeEnd, 150.0);
  EXPECT_EQ(steps[2].cycleCount, 0);
  EXPECT_EQ(steps[3].chargeEnd, 0.0);
  // The refused charge4=-2 leaves 0 and not the earlier 9. The safety current below, which the
  // text does not mention, likewise goes from 5 to 0.
  EXPECT_EQ(steps[4].chargeEnd, 0.0);
  EXPECT_EQ(safety.uUp, 4300.0);
  EXPECT_EQ(safety.uLow, 0.0);
  EXPECT_EQ(safety.current, 0.0);
  EXPECT_EQ(safety.time, 7200.0);
}

}  // namespace
