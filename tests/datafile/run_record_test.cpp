// The run record's text: what is written reads back the same, a record from
// elsewhere is read as far as it can be, times are exact UTC seconds.
#include "datafile/run_record.h"

#include <gtest/gtest.h>

#include "tests/datafile/run_record_fixture.h"

namespace {

// Takes records through their JSON text and back, then gives the parser unknown keys, wrong types,
// numbers out of range and broken JSON, and last converts times both ways. Records are compared by
// their written text, so the comparison sees just the fields that the writer puts out; the list of
// expected keys checks separately that those it names are there.
void ExpectSame(const RunRecord& a, const RunRecord& b) {
  EXPECT_EQ(RunRecordText(a), RunRecordText(b));
}

TEST(RunRecordText, ReadsBackWhatItWrote) {
  for (const RunRecord& record : {FullRecord(), RunRecord{}}) {
    RunRecord read;
    ASSERT_TRUE(ParseRunRecord(RunRecordText(record), read));
    ExpectSame(read, record);
  }
  const std::string text = RunRecordText(FullRecord());
  for (const char* key :
       {"\"format\": 1", "\"started_at\": \"2027-01-02T06:30:00Z\"", "\"nominal_mAh\": 2500.0",
        "\"mass_g\": 45.5", "\"outage_s\": 1234", "\"end_reason\": \"halted: Uw", "\"when\"",
        "\"what\"", "\"at\"", "\"program_changes\"", "\"telvorant_version\"", "\"data_file\""}) {
    EXPECT_NE(text.find(key), std::string::npos) << key << " in\n" << text;
  }
  // A running run has neither end key; an unanswered cell value is null.
  const std::string running = RunRecordText(RunRecord{});
  EXPECT_EQ(running.find("ended_at"), std::string::npos);
  EXPECT_NE(running.find("\"id\": null"), std::string::npos) << running;
}

TEST(RunRecordText, TakesWhatItKnowsAndLeavesTheRest) {
  // A value of the wrong type or range leaves its field at the default and the parse still
  // succeeds: the string "4", 1e300 and 4.5 each leave channel at 0. The parse fails for an array,
  // for cut or empty text, and for 1e999, which is too large for a double.
  const struct {
    const char* text;
    bool parsed;
    int channel;
    const char* cellId;
    bool ended;
  } cases[] = {
      {R"({"channel": 4, "later_key": {"x": [1, 2]}, "cell": {"id": "A1", "colour": "red"}})",
       true, 4, "A1", false},
      {R"({"channel": "4", "cell": "A1", "ended_at": 17})", true, 0, "", false},
      {R"({"ended_at": "2027-01-02T06:30:00Z", "end_reason": "stop step"})", true, 0, "", true},
      {R"({"ended_at": "2027-01-02 06:30:00"})", true, 0, "", false},
      {R"({"cell": {"id": null, "nominal_mAh": null}})", true, 0, "", false},
      {R"({"channel": 1e300, "cell": {"id": 7}})", true, 0, "", false},
      {R"({"cell": {"nominal_mAh": 1e999}})", false, 0, "", false},
      {R"({"channel": 4.5, "cycle": 99999999999})", true, 0, "", false},
      {R"([1, 2, 3])", false, 0, "", false},
      {R"({"channel": 4)", false, 0, "", false},
      {"", false, 0, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RunRecord record;
    ASSERT_EQ(ParseRunRecord(c.text, record), c.parsed);
    if (!c.parsed) continue;
    EXPECT_EQ(record.channel, c.channel);
    EXPECT_EQ(record.cell.id, c.cellId);
    EXPECT_EQ(record.Ended(), c.ended);
    EXPECT_FALSE(record.cell.nominalMah.has_value());
  }
}

TEST(RunRecordTime, IsoUtcSecondsBothWays) {
  // The leap day of 2000 tests the rule for years divisible by 400, and 2147483648 is one second
  // past what a signed 32-bit count can hold.
  const struct {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {2147483648, "2038-01-19T03:14:08Z"},
      {1798871400, "2027-01-02T06:30:00Z"},
      {1735689599, "2024-12-31T23:59:59Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UtcText(c.seconds), c.text);
    // Starts at -1 so that the epoch's 0 cannot match by being left unwritten.
    int64_t read = -1;
    ASSERT_TRUE(ParseUtcText(c.text, read));
    EXPECT_EQ(read, c.seconds);
  }
  // 2027 is no leap year, so its 29 February is refused; the others have hour 24, no Z, a small t,
  // a one-digit month and an offset.
  for (const char* bad : {"2027-02-29T00:00:00Z", "2027-01-02T24:00:00Z", "2027-01-02T06:30:00",
                          "2027-01-02t06:30:00Z", "2027-1-02T06:30:00Z", "2027-01-02T06:30:00+01"}) {
    SCOPED_TRACE(bad);
    int64_t read = 0;
    EXPECT_FALSE(ParseUtcText(bad, read));
  }
}

}  // namespace
