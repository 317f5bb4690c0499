// Program setup persistence: the value layout, save and load round trips, the
// loader's stop rules and limits, and the store file they leave on disk.
#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "settings/program_setup.h"
#include "settings/step_parameters.h"
#include "tests/settings/settings_store_fixture.h"

namespace {

// Each field followed by its zero.
std::string Fields(const std::vector<std::string>& fields) {
  // The zero is added as a character because a C string would end at it. Fields({"60", "1"}) gives
  // the five bytes 6, 0, zero, 1, zero.
  std::string bytes;
  for (const std::string& field : fields) bytes += field + '\0';
  return bytes;
}

// Five fields in stored order, kind, current, lower limit, upper limit and time, make 6 bytes: the
// digit with its zero and four lone zeros. This must stay defined above kWorkedExample, which is
// built from it during static initialization in order of definition.
const std::string kStopStep = Fields({"0", "", "", "", ""});

std::string StopSteps(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += kStopStep;
  return bytes;
}

// As the program setup window applies a step: the kind, then the checked
// texts with their numbers.
void SetStep(int16_t channel, int16_t step, StepKind kind, const char* current, const char* uLow,
             const char* uUp, const char* time) {
  // The stored texts and numbers are filled in by ValidateStepFields, so a step set here holds
  // what the application would hold. The order of the texts is current, lower, upper, time, the
  // same as in the stored value.
  Channels[channel].steps[step].kind = kind;
  ASSERT_TRUE(ValidateStepFields(channel, step, true, kind, {current, uLow, uUp, time},
                                 {true, true, true, true}));
}

// The worked example: rate 60, Charge 500 mA up to 4200 mV, Cycle, then Stop.
void SetWorkedExample(int16_t channel) {
  Channels[channel].sampleRate = 60;
  SetStep(channel, 1, StepKind::Charge, "500", "", "4200", "");
  SetStep(channel, 2, StepKind::Cycle, "", "", "", "");
}

// The size is 3 bytes for the rate, 2 + 4 + 1 + 5 + 1 = 13 for the Charge step, 6 for the Cycle
// step and 6 * 6 = 36 for the Stop steps, 58 in all.
const std::string kWorkedExample =
    Fields({"60", "1", "500", "", "4200", "", "4", "", "", "", ""}) + StopSteps(6);

// Texts and numbers are compared separately, since the loader can copy a text and still leave the
// old number. Cycle count and charge end are not compared: ParamSetup has no field for them.
void ExpectSameStep(const ProgramStep& actual, const ProgramStep& expected) {
  EXPECT_EQ(actual.kind, expected.kind);
  EXPECT_STREQ(actual.currentText, expected.currentText);
  EXPECT_STREQ(actual.uLowText, expected.uLowText);
  EXPECT_STREQ(actual.uUpText, expected.uUpText);
  EXPECT_STREQ(actual.timeText, expected.timeText);
  EXPECT_EQ(actual.current, expected.current);
  EXPECT_EQ(actual.uLow, expected.uLow);
  EXPECT_EQ(actual.uUp, expected.uUp);
  EXPECT_EQ(actual.time, expected.time);
}

void ExpectSameProgram(int16_t channel, const ChannelRecord& expected) {
  EXPECT_EQ(Channels[channel].sampleRate, expected.sampleRate);
  for (int16_t step = 1; step <= kStepCount; ++step) {
    SCOPED_TRACE(step);
    ExpectSameStep(Channels[channel].steps[step], expected.steps[step]);
  }
}

// A copy of a channel's program (the file name is not part of it).
ChannelRecord ProgramOf(int16_t channel) {
  // The copy has to be taken before a test loads again, because loading writes into the same
  // global Channels.
  ChannelRecord copy{};
  copy.sampleRate = Channels[channel].sampleRate;
  copy.steps = Channels[channel].steps;
  return copy;
}

class ProgramSetupTest : public SettingsStoreTest {
 protected:
  // A profile "Lab" in subkey 0000, loaded, with that many channels.
  void MakeProfile(const char* channels) {
    // The channel count is passed as text, which is how the profile stores it. Loading afterwards
    // puts it into ProfileSettings, from where the tests take the range of channels to save.
    ProfileKeyPath keyPath{};
    ASSERT_TRUE(OpenOrCreateProfileKey("Lab", keyPath));
    ASSERT_TRUE(WriteProfileValues(keyPath.text, "Lab", channels, "COM1", "/data"));
    LoadProfile("Lab");
  }

  static DWORD TypeOf(const char* valueName) {
    HKEY key = nullptr;
    RegOpenKeyA(HKEY_CURRENT_USER, KeyPathOf("0000").c_str(), &key);
    // With null data and size pointers the query reports just the type of the value.
    DWORD type = REG_NONE;
    RegQueryValueExA(key, valueName, nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    return type;
  }
};

TEST_F(ProgramSetupTest, WorkedExampleIsSavedAsItsExactBytesAndLoadsBack) {
  MakeProfile("1");
  SetWorkedExample(1);
  const ChannelRecord saved = ProgramOf(1);
  SaveProgramsInForce("Lab", 1, ProfileSettings.channelCount);

  EXPECT_EQ(kWorkedExample.size(), 58u);
  EXPECT_EQ(RawValue("0000", "ParamSetup1"), kWorkedExample);
  EXPECT_EQ(TypeOf("ParamSetup1"), REG_BINARY);
  // The profile has one channel, so saving must not create a value for a second one.
  EXPECT_EQ(RawValue("0000", "ParamSetup2"), "<missing>");

  StartFresh();
  LoadProfile("Lab");
  ExpectSameProgram(1, saved);
  // The stored value holds texts only, so these numbers show that the loader converts them again.
  EXPECT_EQ(Channels[1].steps[1].current, 500.0);
  EXPECT_EQ(Channels[1].steps[1].uUp, 4200.0);
}

TEST_F(ProgramSetupTest, HoldStepIsKindFiveWithItsFourTextsAndLoadsBack) {
  MakeProfile("1");
  Channels[1].sampleRate = 10;
  SetStep(1, 1, StepKind::Charge, "500", "", "4200", "");
  SetStep(1, 2, StepKind::Hold, "25", "", "4200", "3h");
  const ChannelRecord saved = ProgramOf(1);
  SaveProgramsInForce("Lab", 1, ProfileSettings.channelCount);
  // Hold is stored as kind 5 and uses the same five fields as the other kinds, so the value keeps
  // its layout. Its time stays "3h" in the bytes and becomes 3 * 3600 = 10800 seconds on loading.
  EXPECT_EQ(RawValue("0000", "ParamSetup1"),
            Fields({"10", "1", "500", "", "4200", "", "5", "25", "", "4200", "3h"}) + StopSteps(6));

  StartFresh();
  LoadProfile("Lab");
  ExpectSameProgram(1, saved);
  EXPECT_EQ(Channels[1].steps[2].current, 25.0);
  EXPECT_EQ(Channels[1].steps[2].time, 10800.0);
}

TEST_F(ProgramSetupTest, ResetProgramIsFiftyBytesAndNewProfileLoadsTheResetProgram) {
  MakeProfile("2");
  // A value-initialized record stands for the reset program: rate 0 and eight Stop steps with
  // empty texts. The new profile has no ParamSetup values yet, so loading it leaves the channels
  // in that state.
  const ChannelRecord reset{};
  for (int16_t channel = 1; channel <= 2; ++channel) ExpectSameProgram(channel, reset);
  SaveProgramsInForce("Lab", 1, ProfileSettings.channelCount);
  // The rate takes 2 bytes and the eight steps 6 each, 50 in all. The zero is appended as its own
  // string because the literal "0\0" would be cut at its first zero.
  EXPECT_EQ(RawValue("0000", "ParamSetup2"), "0" + std::string(1, '\0') + StopSteps(8));
  const std::string value = RawValue("0000", "ParamSetup2");
  EXPECT_EQ(value.size(), 50u);
  // Every field ends in one zero, so the zeros count the fields: 1 for the rate and 8 * 5 for the
  // steps make 41.
  EXPECT_EQ(std::count(value.begin(), value.end(), '\0'), kProgramFieldCount);

  StartFresh();
  LoadProfile("Lab");
  ExpectSameProgram(2, reset);
}

TEST_F(ProgramSetupTest, SavedProgramsLoadBackWithTheNumbersTheirTextsGive) {
  MakeProfile("3");
  SetWorkedExample(1);
  // Channel 2 collects texts that must come back unchanged: signs, exponents, bare decimal points,
  // leading blanks, a kind outside the named ones, and words in fields where the kind does not
  // need a number. The Cycle in step 6 shows that the loader goes on past the words in the Stop
  // step.
  Channels[2].sampleRate = -5;
  SetStep(2, 1, StepKind::Discharge, "-250.5", "2.8e3", "", "1h30m");
  SetStep(2, 2, StepKind::Idle, "abc", "", "4100", "10s5");
  SetStep(2, 3, StepKind::Charge, "+1", "-1", "1", "0");
  SetStep(2, 4, static_cast<StepKind>(7), ".5", "5.", "  7", "2d");
  SetStep(2, 5, StepKind::Stop, "any", "text", "is", "kept");
  SetStep(2, 6, StepKind::Cycle, "", "", "", "");
  // Channel 3 goes to the upper ends: the largest 32-bit rate, texts of 32 characters and the last
  // step. 24855d is 24855 * 86400 = 2147472000 seconds, the largest whole number of days that
  // stays within 2147483647.
  Channels[3].sampleRate = 2147483647;
  const std::string longest(32, '9');
  SetStep(3, 8, StepKind::Charge, longest.c_str(), longest.c_str(), longest.c_str(), "24855d");
  std::vector<ChannelRecord> saved;
  for (int16_t channel = 1; channel <= 3; ++channel) saved.push_back(ProgramOf(channel));
  SaveProgramsInForce("Lab", 1, ProfileSettings.channelCount);

  StartFresh();
  LoadProfile("Lab");
  for (int16_t channel = 1; channel <= 3; ++channel) {
    SCOPED_TRACE(channel);
    ExpectSameProgram(channel, saved[channel - 1]);
  }
  EXPECT_EQ(Channels[2].steps[1].time, 5400.0);
  EXPECT_EQ(Channels[2].steps[4].current, 0.5);
  EXPECT_EQ(Channels[3].steps[8].time, 2147472000.0);
}

// What the loader leaves in a step: a whole expected step, or the previous
// contents.
struct StepOutcome {
  bool previous;
  ProgramStep step;
};

// Text and number are given separately because they need not agree after a load that stopped
// early: an empty current text can stand beside the earlier number 9.
ProgramStep Step(StepKind kind, const char* current, double currentNumber, const char* uLow,
                 double uLowNumber, const char* uUp, double uUpNumber, const char* time,
                 double timeNumber) {
  ProgramStep step{};
  step.kind = kind;
  std::strcpy(step.currentText, current);
  std::strcpy(step.uLowText, uLow);
  std::strcpy(step.uUpText, uUp);
  std::strcpy(step.timeText, time);
  step.current = currentNumber;
  step.uLow = uLowNumber;
  step.uUp = uUpNumber;
  step.time = timeNumber;
  return step;
}

// The contents every step has before the value is loaded.
const ProgramStep kPrevious = Step(StepKind::Discharge, "9", 9, "8", 8, "7", 7, "6", 6);
// No load case sets this rate, so finding 99 afterwards means that the loader did not touch the
// channel.
constexpr int32_t kPreviousRate = 99;

// Each field of a previous step has its own digit, 9, 8, 7 and 6, so a mismatch shows which field
// was kept or overwritten.
void SetPreviousProgram(int16_t channel) {
  Channels[channel].sampleRate = kPreviousRate;
  for (int16_t step = 1; step <= kStepCount; ++step) Channels[channel].steps[step] = kPrevious;
}

// A step missing from the list is expected to keep its previous contents, so an empty list says
// that no step was touched.
struct LoadCase {
  const char* label;
  std::string value;
  int32_t sampleRate;
  std::vector<StepOutcome> steps;  // steps 1.. in order; those after keep their contents
};

ProgramStep PreviousWithKind(StepKind kind) {
  ProgramStep step = kPrevious;
  step.kind = kind;
  return step;
}

std::vector<LoadCase> LoadCases() {
  // With "1.5" behind them the 38 zeros make a text of 41 characters. The loader keeps the first
  // 32, all zeros, so the number is 0 and not 1.5.
  const std::string thirtyEightZeros(38, '0');
  const std::string thirtyTwoZeros(32, '0');
  const std::string worked = kWorkedExample;
  const ProgramStep workedFirst = Step(StepKind::Charge, "500", 500, "", 0, "4200", 4200, "", 0);
  // Cycle and Stop steps take the empty time text but leave the time number alone, so the 6 from
  // the previous contents stays. In a Charge step the same empty text gives 0.
  const ProgramStep workedSecond = Step(StepKind::Cycle, "", 0, "", 0, "", 0, "", 6);
  const ProgramStep stop = Step(StepKind::Stop, "", 0, "", 0, "", 0, "", 6);
  // Loading stops at the first bad field, but the four texts of a step are copied before its
  // numbers are converted. With the lower limit "low", current becomes 50 while the limits and
  // time keep 8, 7 and 6, although their texts are new. A missing or invalid kind, or 32768, which
  // exceeds 16 bits, sets that step to Stop and leaves its other fields. A bad rate gives 0 and
  // touches no step. A refused size, 0 or 2,047 bytes, keeps even the rate.
  return {
      {"only the sample rate", Fields({"60"}), 60, {{false, PreviousWithKind(StepKind::Stop)}}},
      {"invalid sample rate", "6x" + worked.substr(2), 0, {}},
      {"empty sample rate", worked.substr(2), 0, {}},
      {"kind 1 with an empty current",
       Fields({"60", "1", "", "", "", "5s", "2", "1", "", "", ""}), 60,
       {{false, Step(StepKind::Charge, "", 9, "", 8, "", 7, "5s", 6)}}},
      {"invalid kind", Fields({"60", "1", "5", "", "", "", "x", "1", "", "", ""}), 60,
       {{false, Step(StepKind::Charge, "5", 5, "", 0, "", 0, "", 0)},
        {false, PreviousWithKind(StepKind::Stop)}}},
      {"kind outside 0..4", Fields({"60", "7", "100", "1", "2", "3s"}) + StopSteps(7), 60,
       {{false, Step(static_cast<StepKind>(7), "100", 100, "1", 1, "2", 2, "3s", 3)},
        {false, stop}, {false, stop}, {false, stop}, {false, stop}, {false, stop},
        {false, stop}, {false, stop}}},
      {"kind beyond 16 bits", Fields({"60", "32768", "", "", "", ""}), 60,
       {{false, PreviousWithKind(StepKind::Stop)}}},
      {"invalid lower limit in step 2",
       Fields({"60", "3", "", "", "", "", "2", "50", "low", "", ""}), 60,
       {{false, Step(StepKind::Idle, "", 0, "", 0, "", 0, "", 0)},
        {false, Step(StepKind::Discharge, "50", 50, "low", 8, "", 7, "", 6)}}},
      {"38 zeros and 1.5 read as the first 32 characters",
       Fields({"60", "1", thirtyEightZeros + "1.5", "", "", ""}), 60,
       {{false, Step(StepKind::Charge, thirtyTwoZeros.c_str(), 0, "", 0, "", 0, "", 0)},
        {false, PreviousWithKind(StepKind::Stop)}}},
      {"last field running to the end of the data", Fields({"60", "1"}) + "12", 60,
       {{false, Step(StepKind::Charge, "12", 12, "", 0, "", 0, "", 0)},
        {false, PreviousWithKind(StepKind::Stop)}}},
      {"2,046 bytes accepted", worked + std::string(2046 - worked.size(), 'x'), 60,
       {{false, workedFirst}, {false, workedSecond}, {false, stop}, {false, stop}, {false, stop},
        {false, stop}, {false, stop}, {false, stop}}},
      {"2,047 bytes refused", worked + std::string(2047 - worked.size(), 'x'), kPreviousRate, {}},
      {"empty value refused", "", kPreviousRate, {}},
  };
}

TEST_F(ProgramSetupTest, LoaderStopsAtTheFirstInvalidFieldAndKeepsTheRest) {
  MakeProfile("1");
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.label);
    SetRaw("0000", "ParamSetup1", REG_BINARY, c.value);
    // The previous contents have to be written again for every case, before the load, or one case
    // would be judged by what the last one left behind.
    SetPreviousProgram(1);
    LoadProfile("Lab");
    EXPECT_EQ(Channels[1].sampleRate, c.sampleRate);
    for (int16_t step = 1; step <= kStepCount; ++step) {
      SCOPED_TRACE(step);
      const size_t index = static_cast<size_t>(step - 1);
      ExpectSameStep(Channels[1].steps[step], index < c.steps.size() ? c.steps[index].step : kPrevious);
    }
  }
}

// A missing value is not a reset: the program already in the channel stays in force. Whoever
// switches profiles has to clear the channels first if old steps must not carry over.
TEST_F(ProgramSetupTest, MissingValueLeavesTheChannelAsItWas) {
  MakeProfile("1");
  SetPreviousProgram(1);
  LoadProfile("Lab");
  EXPECT_EQ(Channels[1].sampleRate, kPreviousRate);
  ExpectSameStep(Channels[1].steps[8], kPrevious);
}

TEST_F(ProgramSetupTest, ValuesAboveTheChannelCountAreLeftAlone) {
  MakeProfile("8");
  // Each channel gets its own number as rate, so every stored value can be traced to its channel.
  for (int16_t channel = 1; channel <= 8; ++channel) Channels[channel].sampleRate = channel;
  SaveProgramsInForce("Lab", 1, ProfileSettings.channelCount);
  const std::string fifth = RawValue("0000", "ParamSetup5");
  ASSERT_EQ(fifth, Fields({"5"}) + StopSteps(8));

  ProfileKeyPath keyPath{};
  ASSERT_TRUE(FindProfileKey("Lab", keyPath));
  // Lowering the count from 8 to 4 rewrites the profile values but leaves ParamSetup5 to
  // ParamSetup8 in the store.
  WriteProfileValues(keyPath.text, "Lab", "4", "COM1", "/data");
  StartFresh();
  // The 55 differs from the stored 5, so it would be overwritten if the load reached beyond
  // channel 4.
  Channels[5].sampleRate = 55;
  LoadProfile("Lab");
  EXPECT_EQ(ProfileSettings.channelCount, 4);
  EXPECT_EQ(Channels[4].sampleRate, 4);
  EXPECT_EQ(Channels[5].sampleRate, 55);

  Channels[1].sampleRate = 11;
  SaveProgramsInForce("Lab", 1, ProfileSettings.channelCount);
  // Channel 1 is rewritten with its new rate, while the values of channels 5 and 8 keep their
  // bytes and would be there again if the count were raised.
  EXPECT_EQ(RawValue("0000", "ParamSetup1"), Fields({"11"}) + StopSteps(8));
  EXPECT_EQ(RawValue("0000", "ParamSetup5"), fifth);
  EXPECT_EQ(RawValue("0000", "ParamSetup8"), Fields({"8"}) + StopSteps(8));
}

TEST_F(ProgramSetupTest, ProfileThatCannotBeFoundChangesNothing) {
  // These settings are set by hand and no profile is created, so any change in them, or a store
  // file at the end, must come from the two calls with the unknown name.
  ProfileSettings.channelCount = 3;
  std::strcpy(ProfileSettings.portText, "COM9");
  std::strcpy(ProfileSettings.dataPath, "/x");
  SetPreviousProgram(1);

  LoadProfile("Nobody");
  SaveProgramsInForce("Nobody", 1, ProfileSettings.channelCount);
  EXPECT_EQ(ProfileSettings.channelCount, 3);
  EXPECT_STREQ(ProfileSettings.portText, "COM9");
  EXPECT_STREQ(ProfileSettings.dataPath, "/x");
  EXPECT_EQ(Channels[1].sampleRate, kPreviousRate);
  EXPECT_FALSE(std::filesystem::exists(storePath_));
}

// Loads from a heap block of exactly `bytes`, so that reading past it is a
// fault the address sanitizer reports.
void LoadExactly(const std::string& bytes) {
  // A std::string keeps a zero behind its data, which would hide a read one byte too far. The
  // separate block ends exactly at the last byte.
  const auto block = std::make_unique<BYTE[]>(bytes.size());
  std::memcpy(block.get(), bytes.data(), bytes.size());
  LoadChannelProgram(1, block.get(), bytes.size());
  for (int16_t step = 1; step <= kStepCount; ++step) {
    ASSERT_LE(std::strlen(Channels[1].steps[step].currentText), 32u);
    ASSERT_LE(std::strlen(Channels[1].steps[step].timeText), 32u);
  }
}

TEST_F(ProgramSetupTest, LoaderNeverReadsPastItsData) {
  // Every cut of the worked example is tried, so the data ends once in the middle of each field
  // and once right behind each zero.
  for (size_t size = 1; size <= kWorkedExample.size(); ++size) {
    LoadExactly(kWorkedExample.substr(0, size));
  }
  // This is the largest size the loader accepts, filled with a single field that has no closing
  // zero at all.
  LoadExactly(std::string(2046, '7'));

  // Digits, signs, blanks, letters and zeros are mixed so that many inputs get past the first
  // field. The list has no terminator of its own, so sizeof alphabet - 1 is the index of its last
  // entry, and the distribution includes both ends.
  const char alphabet[] = {'0', '1', '5', '-', '+', '$', '%', '&', ' ', '.', 'e', 's', 'x', '\0'};
  // The seed is fixed so that a failing round comes up again on the next run.
  std::mt19937 random(20240101);
  std::uniform_int_distribution<size_t> sizes(1, 300);
  std::uniform_int_distribution<size_t> letters(0, sizeof alphabet - 1);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(sizes(random), '\0');
    for (char& byte : bytes) byte = alphabet[letters(random)];
    LoadExactly(bytes);
  }
}

TEST_F(ProgramSetupTest, TwoProfilesWithProgramsAsTheyLookOnDisk) {
  // The comparison below reads the store as a text file, which exists only when the store is kept
  // in one.
  if (!kStoreIsAFile) GTEST_SKIP() << "the store is the system's registry";
  ProfileKeyPath keyPath{};
  ASSERT_TRUE(OpenOrCreateProfileKey("Lab A", keyPath));
  WriteProfileValues(keyPath.text, "Lab A", "2", "COM3", "/home/lab/data");
  // The quotes in this name and the backslash in the path below must appear in the file with a
  // backslash before them.
  ASSERT_TRUE(OpenOrCreateProfileKey("Bench \"2\"", keyPath));
  WriteProfileValues(keyPath.text, "Bench \"2\"", "1", "", "C:\\cells");

  LoadProfile("Lab A");
  SetWorkedExample(1);
  Channels[2].sampleRate = 10;
  SetStep(2, 1, StepKind::Discharge, "-250", "3000", "", "2h");
  SetStep(2, 2, StepKind::Idle, "", "", "", "30m");
  SetStep(2, 3, StepKind::Cycle, "", "", "", "");
  SaveProgramsInForce("Lab A", 1, ProfileSettings.channelCount);

  // The second profile has no program yet, and a missing value leaves a channel as it was. Without
  // a fresh start the Cycle step of the first profile would be saved here as well.
  StartFresh();
  LoadProfile("Bench \"2\"");
  Channels[1].sampleRate = 5;
  SetStep(1, 1, StepKind::Charge, "1000", "", "4100", "90m");
  SaveProgramsInForce("Bench \"2\"", 1, ProfileSettings.channelCount);

  // The bytes can be read field by field: 36,30,00 is the rate "60", 31,00 the kind Charge,
  // 35,30,30,00 the current "500", a lone 00 the empty lower limit and 34,32,30,30,00 the upper
  // limit "4200". The parent keys have sections of their own, the empty port is still written, and
  // the place of each line break is part of the expected text.
  EXPECT_EQ(StoreText(),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brondel]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\n"
            "@=\"Lab A\"\n"
            "\"Channels\"=\"2\"\n"
            "\"Port\"=\"COM3\"\n"
            "\"DataPath\"=\"/home/lab/data\"\n"
            "\"ParamSetup1\"=hex:36,30,00,31,00,35,30,30,00,00,34,32,30,30,00,00,34,00,00,00,\\\n"
            "  00,00,30,00,00,00,00,00,30,00,00,00,00,00,30,00,00,00,00,00,30,00,00,00,00,\\\n"
            "  00,30,00,00,00,00,00,30,00,00,00,00,00\n"
            "\"ParamSetup2\"=hex:31,30,00,32,00,2d,32,35,30,00,33,30,30,30,00,00,32,68,00,33,\\\n"
            "  00,00,00,00,33,30,6d,00,34,00,00,00,00,00,30,00,00,00,00,00,30,00,00,00,00,\\\n"
            "  00,30,00,00,00,00,00,30,00,00,00,00,00,30,00,00,00,00,00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0001]\n"
            "@=\"Bench \\\"2\\\"\"\n"
            "\"Channels\"=\"1\"\n"
            "\"Port\"=\"\"\n"
            "\"DataPath\"=\"C:\\\\cells\"\n"
            "\"ParamSetup1\"=hex:35,00,31,00,31,30,30,30,00,00,34,31,30,30,00,39,30,6d,00,30,\\\n"
            "  00,00,00,00,00,30,00,00,00,00,00,30,00,00,00,00,00,30,00,00,00,00,00,30,00,\\\n"
            "  00,00,00,00,30,00,00,00,00,00,30,00,00,00,00,00\n"
            "\n");
}

}  // namespace
