// The run record beside a data file through a run's life: what the start
// writes, each step, a resume after the program was killed (a new process's
// engine reading the record back), the halt at a Stop step and the other
// ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "datafile/run_record.h"
#include "engine/file_sink.h"
#include "engine/resume.h"
#include "engine/run_control.h"
#include "engine/run_records.h"
#include "engine/step_executor.h"
#include "platform/clock/clock.h"
#include "station_fixture.h"

namespace {

using namespace station_fixture;

constexpr int16_t kChannel = 2;

class RunRecordTest : public StationTest {
 protected:
  // The process id in the folder's name keeps test programs running side by side out of each
  // other's files. Each test begins with the same program: 120 s of charge, 60 s of rest, then a
  // Stop step, with a row every 60 s.
  void SetUp() override {
    StationTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("telvorant_run_record_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    dataFile_ = (folder_ / "cell02.tlv").string();
    EngineSinks.FileSink = FileSink;
    KeepRunRecords(true);
    HoldCell(kChannel, 3700.0);
    Channels[kChannel].sampleRate = 60;
    SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", "120"});
    SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", "60"});
    SetStep(kChannel, 3, {StepKind::Stop, 0, "", "", ""});
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    StationTest::TearDown();
  }

  // Reads the file afresh at each call, so the checks see what was written to disk and not what
  // the engine holds in memory. It uses EXPECT because a fatal ASSERT can't be used in a function
  // that returns a value.
  RunRecord Record() const {
    RunRecord record;
    std::string problem;
    EXPECT_EQ(ReadRunRecord(RunRecordPath(dataFile_), record, &problem), RunRecordRead::Read)
        << problem;
    return record;
  }

  // The texts are handed over before StartChannel because the start is what writes them into the
  // record. They are, in order, the station, the profile, the program and the cell.
  void Start() {
    RunCell cell{"NMC-0042", 2500.0, 45.5, "from batch 7"};
    PrepareRunRecord(kChannel, {"Lab A", "Lab A", "sample-rate 60\n1 charge current=500\n", cell});
    ASSERT_TRUE(StartChannel(kChannel, dataFile_.c_str(), kStartSeconds));
  }

  std::filesystem::path folder_;
  std::string dataFile_;
};

TEST_F(RunRecordTest, StartStepsResumeAfterAKillAndTheHaltAtTheStopStep) {
  Start();
  RunRecord started = Record();
  EXPECT_EQ(started.format, kRunRecordFormat);
  EXPECT_FALSE(started.telvorantVersion.empty());
  EXPECT_EQ(started.station, "Lab A");
  EXPECT_EQ(started.profile, "Lab A");
  EXPECT_EQ(started.channel, kChannel);
  EXPECT_EQ(started.dataFile, dataFile_);
  EXPECT_EQ(started.startedAt, kStartSeconds);
  EXPECT_EQ(started.program, "sample-rate 60\n1 charge current=500\n");
  EXPECT_EQ(started.cell.id, "NMC-0042");
  EXPECT_EQ(started.cell.nominalMah, 2500.0);
  EXPECT_EQ(started.cell.massG, 45.5);
  EXPECT_EQ(started.cell.note, "from batch 7");
  EXPECT_EQ(started.step, 1);
  EXPECT_FALSE(started.Ended());
  EXPECT_TRUE(started.resumes.empty());

  ASSERT_TRUE(ServiceChannel(kChannel, kStartSeconds + 60));
  EXPECT_EQ(Record().step, 1) << "a sample writes no record";
  // At 120 s the charge reaches its time limit, and the change to step 2 is what brings the record
  // up to date.
  ASSERT_TRUE(ServiceChannel(kChannel, kStartSeconds + 120));
  EXPECT_EQ(Record().step, 2);

  // Killed here: a new process's engine knows nothing but the run state.
  const RunStateRecord state = RunStateOf(kChannel);
  // The reset takes the engine's set-up with it, so the sink, the record keeping, the sample rate
  // and the steps are set again before the resume. The start's texts are not prepared again: the
  // cell and program checked below have to come from the record on disk.
  ResetEngine();
  EngineSinks.FileSink = FileSink;
  KeepRunRecords(true);
  Channels[kChannel].sampleRate = 60;
  SetStep(kChannel, 1, {StepKind::Charge, 500, "", "", "120"});
  SetStep(kChannel, 2, {StepKind::Idle, 0, "", "", "60"});
  SetStep(kChannel, 3, {StepKind::Stop, 0, "", "", ""});
  const int64_t resumedAt = kStartSeconds + 3600;
  ASSERT_TRUE(ResumeChannel(kChannel, state, resumedAt));
  const RunRecord resumed = Record();
  EXPECT_EQ(resumed.startedAt, kStartSeconds);
  EXPECT_EQ(resumed.cell.id, "NMC-0042");
  EXPECT_EQ(resumed.program, started.program);
  ASSERT_EQ(resumed.resumes.size(), 1u);
  EXPECT_EQ(resumed.resumes[0].at, resumedAt);
  // The outage counts from the last row, at 120 s, and not from the start: 3600 - 120 = 3480 s.
  EXPECT_EQ(resumed.resumes[0].outageSeconds, 3600 - 120);
  EXPECT_FALSE(resumed.Ended());

  // The rest had only its first row before the kill, so it still needs its full 60 s. This service
  // completes it and goes on to the Stop step, which ends the run, hence the false.
  EXPECT_FALSE(ServiceChannel(kChannel, resumedAt + 60));
  const RunRecord ended = Record();
  EXPECT_EQ(ended.endedAt, resumedAt + 60);
  EXPECT_EQ(ended.endReason, "stop step");
  EXPECT_EQ(ended.step, 3);
  EXPECT_EQ(ended.resumes.size(), 1u);
}

// Each case starts a run on the same data file, ends it at 30 s in its own way and reads the
// record back. The detail shows up in the reason of a halt alone, after "halted: ".
TEST_F(RunRecordTest, EachEndSaysWhyAndAResumeTakesTheEndBack) {
  const struct {
    RunEnd end;
    const char* detail;
    const char* reason;
  } cases[] = {
      {RunEnd::OperatorStop, "", "operator stop"},
      {RunEnd::CycleCount, "", "cycle count"},
      {RunEnd::Halted, "Uw 4261 mV above the safety limit 4250 mV",
       "halted: Uw 4261 mV above the safety limit 4250 mV"},
      {RunEnd::ProgramExit, "", "program exit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    Start();
    const int64_t at = kStartSeconds + 30;
    if (c.end == RunEnd::OperatorStop) {
      // StopChannel is given no time, so the wall clock is set to the moment that endedAt must
      // show. The tick count is passed in as it stands.
      UseTestClock(at * 1000LL, GetTickCount());
      ASSERT_TRUE(StopChannel(kChannel));
    } else {
      EndRunRecord(kChannel, at, c.end, c.detail);
    }
    EXPECT_EQ(Record().endedAt, at);
    EXPECT_EQ(Record().endReason, c.reason);
    if (c.end == RunEnd::ProgramExit) {
      const RunStateRecord state = RunStateOf(kChannel);
      // The run is made to look stopped before it is resumed in the same process. The resume must
      // then clear the end that was just written and add one entry to the resumes.
      Channels[kChannel].running = false;
      ASSERT_TRUE(ResumeChannel(kChannel, state, at + 10));
      EXPECT_FALSE(Record().Ended());
      EXPECT_EQ(Record().resumes.size(), 1u);
    }
    // Lets the next case start the channel, as EndRunRecord is called here without a StopChannel.
    Channels[kChannel].running = false;
  }
}

TEST_F(RunRecordTest, ProgramSetWhileRunningIsKeptWithItsTime) {
  Start();
  RecordProgramChange(kChannel, kStartSeconds + 90, "sample-rate 30\n1 charge current=400\n");
  ASSERT_EQ(Record().programChanges.size(), 1u);
  EXPECT_EQ(Record().programChanges[0].when, kStartSeconds + 90);
  EXPECT_EQ(Record().programChanges[0].what, "sample-rate 30\n1 charge current=400\n");
  // The same text 5 s later adds no entry, so the list holds changes and not every Set.
  RecordProgramChange(kChannel, kStartSeconds + 95, "sample-rate 30\n1 charge current=400\n");
  EXPECT_EQ(Record().programChanges.size(), 1u) << "a Set that changed nothing";
  StopChannel(kChannel);
  RecordProgramChange(kChannel, kStartSeconds + 100, "ignored");
  EXPECT_EQ(Record().programChanges.size(), 1u) << "a stopped channel has no run to change";
}

// Start prepares the texts in the first half too, yet with record keeping off no file may appear.
// The second half turns it on and checks how texts and empty values are stored.
TEST_F(RunRecordTest, EngineAloneWritesNoRecordAndTextsBecomeUtf8) {
  KeepRunRecords(false);
  Start();
  EXPECT_FALSE(std::filesystem::exists(RunRecordPath(dataFile_)));
  StopChannel(kChannel);
  KeepRunRecords(true);
  // The window's texts are single-byte characters: "Zelle ä" in the code page.
  PrepareRunRecord(kChannel, {"", "Labor \xE4", "", RunCell{"Zelle \xE4", {}, {}, ""}});
  ASSERT_TRUE(StartChannel(kChannel, dataFile_.c_str(), kStartSeconds));
  const RunRecord record = Record();
  // The single byte E4 becomes the two bytes C3 A4, the UTF-8 form of the same letter.
  EXPECT_EQ(record.profile, "Labor \xC3\xA4");
  EXPECT_EQ(record.cell.id, "Zelle \xC3\xA4");
  EXPECT_FALSE(record.station.empty()) << "the host's name when the profile gives none";
  // A capacity that was not given stays absent in the record and is not read back as 0.
  EXPECT_FALSE(record.cell.nominalMah.has_value());
}

}  // namespace

namespace {

// A safety limit crossed in a service ends the record with its reason.
TEST_F(RunRecordTest, SafetyHaltEndsTheRecordWithItsReason) {
  // As 3700 is already above 3650, the limit is crossed in the start itself. StartChannel is
  // therefore called directly, since Start() asserts that it succeeds.
  Channels[kChannel].safety.uUp = 3650.0;  // the cell is held at 3700 mV
  PrepareRunRecord(kChannel, {"Lab A", "Lab A", "", RunCell{"NMC-0042", {}, {}, ""}});
  EXPECT_FALSE(StartChannel(kChannel, dataFile_.c_str(), kStartSeconds));
  const RunRecord record = Record();
  ASSERT_TRUE(record.Ended());
  // The start of the reason and the bound are checked apart, which leaves the wording between them
  // free.
  EXPECT_EQ(record.endReason.rfind("halted: ", 0), 0u) << record.endReason;
  EXPECT_NE(record.endReason.find("3650"), std::string::npos) << record.endReason;
  // The run begins and ends in the same second, but the record must still be there with its cell.
  EXPECT_EQ(record.endedAt, record.startedAt);
  EXPECT_EQ(record.cell.id, "NMC-0042");
}

}  // namespace
