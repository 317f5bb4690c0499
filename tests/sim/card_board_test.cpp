// The simulated card's board behind its registers, driven line by line: the
// current sources, the converter and its inputs, the reset sequence, and the
// batteries in test-clock time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/station_simulator.h"
#include "tests/sim/sim_card_fixture.h"

using namespace card_test;

namespace {

// Writing 2, 0, 2 in direct succession here resets the board; see the reset test for sequences
// that do not.
constexpr int kResetRegister = 6;
constexpr int kMillisecondsPerHour = 60 * 60 * 1000;

// The setpoint registers lie in two blocks: channels 1 to 8 use 8 to 15, and channel 9 jumps to
// 24, channel 10 to 25.
int SetpointRegister(int channel) {
  return channel <= 8 ? 7 + channel : 15 + channel;
}

// The three inputs of a channel as read through the converter, in mV.
struct ChannelInputs {
  // While a source drives, b is minus its code in mV, a lies below b by the cell's voltage plus
  // the drops in the card and the leads, and c is the cell's voltage itself.
  double a;
  double b;
  double c;
};

}  // namespace

class SimBoardTest : public SimCardTest {
 protected:
  ChannelInputs ReadInputs(int channel) {
    // Channel 1 has inputs 0 to 2 and channel 10 has 27 to 29, which leaves 30 and 31 without a
    // channel.
    const int first = 3 * channel - 3;
    return {ResultMillivolts(ConvertRaw(port_, first)),
            ResultMillivolts(ConvertRaw(port_, first + 1)),
            ResultMillivolts(ConvertRaw(port_, first + 2))};
  }
};

TEST_F(SimBoardTest, SetpointWordDrivesTheChannelsCurrent) {
  // Bit 0x8000 switches the source on, one of 0x4000, 0x2000, 0x1000 and 0x0800 picks the range,
  // 0x0400 means charging, and the low ten bits are the code. A code step is 1, 0.1, 0.01 or 0.001
  // mA by range, so 0xA400 | 150 gives 15 mA. In the lowest range, 990 gives 0.99 mA times 1.01,
  // which is 0.9999.
  const struct {
    std::uint16_t word;
    double milliamps;
  } cases[] = {
      {0xC5F4, 500.0},          // on, range 0x4000, charge, 500
      {0xC1F4, -500.0},         // the same discharging
      {0xC0FA, -250.0},
      {0x95F4, 5.0},            // range 0x1000, code 500
      {0xA400 | 150, 15.0},     // range 0x2000
      {0x8C00 | 990, 0.9999},   // range 0x0800: the source runs 1% above its code
      {0x8800, 0.0},            // on, code 0
      {0x45F4, 0.0},            // switched off
      {0x0800, 0.0},
      {0x8400 | 500, 0.0},      // no range bit
      {0xE400 | 500, 0.0},      // two range bits
  };
  // These are the ends of both register blocks, where a wrong mapping would show first.
  for (const int channel : {1, 8, 9, 10}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "channel " << channel << " word " << c.word);
      ASSERT_TRUE(WriteFrame(port_, SetpointRegister(channel), c.word));
      EXPECT_NEAR(SimBatteryState(channel).currentMilliamps, c.milliamps, 1e-9);
    }
  }
}

TEST_F(SimBoardTest, ConverterResultKeepsItsStatusBitsSet) {
  ASSERT_TRUE(WriteFrame(port_, SetpointRegister(1), 0xC5F4));
  for (const int input : {0, 1, 2}) {
    SCOPED_TRACE(input);
    const int raw = ConvertRaw(port_, input);
    ASSERT_GE(raw, 0);
    // The result takes the low 13 bits; the three above carry status and must be masked off before
    // the value is used.
    EXPECT_NE(raw & 0xE000, 0);
    // One step is 1.25 mV, so a rounded reading is at most half a step, 0.625 mV, from the true
    // input.
    EXPECT_NEAR(ResultMillivolts(raw), SimInputMillivolts(input), 0.625);
  }
  // In 13-bit two's complement, -400 is 8192 - 400 = 7792, or 0x1E70.
  EXPECT_EQ(ConvertRaw(port_, 1) & 0x1FFF, 0x1E70);  // -500 mV is -400 steps
}

TEST_F(SimBoardTest, ConverterClampsAtItsLimitsAndUnusedInputsReadZero) {
  // Without current, 6000 mV puts input 2 above the top code, 4095 steps or 5118.75 mV, and input
  // 0 below the bottom one, -4096 steps or -5120 mV.
  PinSimCellVoltage(1, 6000.0);
  EXPECT_EQ(ConvertRaw(port_, 2) & 0x1FFF, 0x0FFF);
  EXPECT_EQ(ConvertRaw(port_, 0) & 0x1FFF, 0x1000);
  for (const int input : {30, 31}) {
    EXPECT_EQ(ResultMillivolts(ConvertRaw(port_, input)), 0.0);
  }
}

TEST_F(SimBoardTest, ReadingsFollowTheMeasurementFormulas) {
  const struct {
    const char* name;
    std::uint16_t word;
    double requested;  // what the host asked for
    double scale;      // of the requested current's range
    double k;          // low-range correction
  } cases[] = {
      {"charge 500 mA", 0xC5F4, 500.0, 1.0, 1.0},
      {"discharge 500 mA", 0xC1F4, -500.0, 1.0, 1.0},
      {"discharge 1000 mA", 0xC000 | 1000, -1000.0, 1.0, 1.0},
      {"charge 50 mA", 0xA400 | 500, 50.0, 10.0, 1.0},
      {"charge 5 mA", 0x95F4, 5.0, 100.0, 1.0},
      {"charge 1 mA", 0x8C00 | 990, 1.0, 1000.0, 1.01},
      {"switched off", 0x0800, 0.0, 1000.0, 1.01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFrame(port_, SetpointRegister(4), c.word));
    const ChannelInputs inputs = ReadInputs(4);
    const double terminal = SimBatteryState(4).terminalMillivolts;

    // The scale turns the reading back into mA: 50 mA is sent as code 500, reads as -500 mV, and
    // divided by 10 gives 50.
    const double current = -inputs.b * c.k / c.scale;
    // Subtracts the drop over the card's own 0.3 ohm, 150 mV at 500 mA; what remains is the cell's
    // voltage plus the leads' drop.
    const double uc = (inputs.b - inputs.a) - 0.3 * current;
    EXPECT_NEAR(current, c.requested, 0.7 * c.k / c.scale);
    // Channel 4's wire and contact: 55 milliohms beyond the card's own 0.3 ohm.
    EXPECT_NEAR(uc, terminal + 0.055 * SimBatteryState(4).currentMilliamps, 1.5);
    EXPECT_NEAR(inputs.c, terminal, 0.625);
    for (const double input : {inputs.a, inputs.b, inputs.c}) {
      // Strictly inside both end codes, so a clamped reading cannot pass for a real one.
      EXPECT_GT(input, -5120.0);
      EXPECT_LT(input, 5118.75);
    }
  }
}

TEST_F(SimBoardTest, LeadsDifferPerChannelAndCanBeChosen) {
  const struct {
    const char* name;
    SimOptions options;
    int channel;
    double ucMinusUw;  // at 500 mA charging
  } cases[] = {
      {"channel 1 as wired", {}, 1, 20.0},
      {"channel 10 as wired", {}, 10, 40.0},
      {"channel 2 without leads", {.leads = {{{0.03, 0.02}, {0.0, 0.0}}}}, 2, 0.0},
      {"channel 2 with 100 milliohms", {.leads = {{{}, {0.06, 0.04}}}}, 2, 50.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart(c.options);
    // 3700 mV and the drops at 500 mA are whole multiples of 1.25 mV, so the readings carry no
    // rounding and can be compared exactly below.
    PinSimCellVoltage(c.channel, 3700.0);
    ASSERT_TRUE(WriteFrame(port_, SetpointRegister(c.channel), 0xC5F4));
    const ChannelInputs inputs = ReadInputs(c.channel);
    // For channel 1, b - a is 3870 mV; less 150 for the card and 3700 for the cell, 20 mV remain,
    // which is 500 mA through 40 milliohms.
    EXPECT_EQ((inputs.b - inputs.a) - 0.3 * 500.0 - inputs.c, c.ucMinusUw);
  }
}

// The demo's largest charge current into a full cell, on every channel.
TEST_F(SimBoardTest, SixHundredMilliampsIntoAFullCellStaysInTheConvertersRange) {
  for (int channel = 1; channel <= kSimChannelCount; ++channel) {
    SCOPED_TRACE(channel);
    // Polarisation settles at 0.03 mV per mA, as the 15 mV at 500 mA in the next test shows, so
    // 600 mA gives 18 mV.
    SetSimBattery(channel, 1.0, 0.03 * 600.0);
    ASSERT_TRUE(WriteFrame(port_, SetpointRegister(channel), 0xC400 | 600));
    const ChannelInputs inputs = ReadInputs(channel);
    // Input a is the tight one: on channel 10 it lies 600 + 180 + 48 mV below minus the cell's
    // voltage, so the cell may reach just under 4292 mV before the reading clamps.
    for (const double input : {inputs.a, inputs.b, inputs.c}) {
      EXPECT_GT(input, -5120.0);
      EXPECT_LT(input, 5118.75);
    }
  }
}

TEST_F(SimBoardTest, ChargeRaisesTheCellAndDischargeLowersIt) {
  // A cell that does not age shows the charge to the last digit.
  SimOptions options;
  // The cells count from 0, so index 1 is channel 2. Without fade the capacity stays at 2000 mAh,
  // and 500 mAh is exactly a quarter of it.
  options.cells[1].fadePerFullCycle = 0.0;
  Restart(options);
  const SimBatteryReading rest = SimBatteryState(2);
  EXPECT_DOUBLE_EQ(rest.stateOfCharge, 0.5);
  EXPECT_NEAR(rest.terminalMillivolts, 3720.0, 1e-9);

  ASSERT_TRUE(WriteFrame(port_, SetpointRegister(2), 0xC5F4));
  const double atStart = ReadInputs(2).c;
  StepTestClock(kMillisecondsPerHour / 2);
  StepTestClock(kMillisecondsPerHour / 2);
  const SimBatteryReading charged = SimBatteryState(2);
  EXPECT_NEAR(charged.stateOfCharge, 0.75, 1e-9);  // 500 mAh into 2000 mAh
  EXPECT_NEAR(charged.polarisationMillivolts, 15.0, 1e-6);
  // The cell's own 0.05 ohm adds 25 mV at 500 mA, and the settled polarisation another 15.
  EXPECT_NEAR(charged.terminalMillivolts,
              charged.openCircuitMillivolts + 500.0 * 0.05 + 15.0, 1e-6);
  EXPECT_GT(ReadInputs(2).c, atStart + 100.0);

  ASSERT_TRUE(WriteFrame(port_, SetpointRegister(2), 0xC1F4));
  StepTestClock(kMillisecondsPerHour);
  const SimBatteryReading discharged = SimBatteryState(2);
  // The same 500 mAh leaves again, so the charge returns to a half, while the drop and the
  // polarisation now pull the terminal below its resting voltage.
  EXPECT_NEAR(discharged.stateOfCharge, 0.5, 1e-9);
  EXPECT_NEAR(discharged.polarisationMillivolts, -15.0, 1e-6);
  EXPECT_LT(discharged.terminalMillivolts, rest.terminalMillivolts);
}

TEST_F(SimBoardTest, SwitchedOffSourceLeavesTheCellAtRest) {
  // The word still holds range, direction and code 500; only the on bit 0x8000 is missing.
  ASSERT_TRUE(WriteFrame(port_, SetpointRegister(3), 0x45F4));
  StepTestClock(kMillisecondsPerHour);
  EXPECT_DOUBLE_EQ(SimBatteryState(3).stateOfCharge, 0.5);
  EXPECT_EQ(ReadInputs(3).b, 0.0);
}

TEST_F(SimBoardTest, FrozenCellKeepsItsStateAndPinnedVoltageReadsExactly) {
  SetSimBattery(5, 0.8);
  FreezeSimBattery(5, true);
  ASSERT_TRUE(WriteFrame(port_, SetpointRegister(5), 0xC5F4));
  StepTestClock(kMillisecondsPerHour);
  EXPECT_DOUBLE_EQ(SimBatteryState(5).stateOfCharge, 0.8);
  // Freezing holds the charge and the polarisation, not the current: 500 mA over 0.05 ohm still
  // adds its 25 mV.
  EXPECT_DOUBLE_EQ(SimBatteryState(5).terminalMillivolts, 3950.0 + 25.0);

  PinSimCellVoltage(5, 3700.0);
  const ChannelInputs inputs = ReadInputs(5);
  EXPECT_EQ(inputs.c, 3700.0);
  EXPECT_EQ(inputs.b, -500.0);
  EXPECT_EQ(inputs.a, -500.0 - 3700.0 - 150.0 - 30.0);  // 0.3 ohm, then 60 milliohms of leads
  ReleaseSimCellVoltage(5);
  // The pin only covered the voltage; once released, the frozen cell shows 3950 + 25 mV again.
  EXPECT_DOUBLE_EQ(SimBatteryState(5).terminalMillivolts, 3975.0);
}

TEST_F(SimBoardTest, ResetSequenceSwitchesEverySourceOff) {
  const struct {
    const char* name;
    std::vector<std::uint16_t> writes;
    bool resets;
  } cases[] = {
      {"2 0 2", {2, 0, 2}, true},
      {"2 0 2 after other values", {5, 2, 2, 0, 2}, true},
      {"2 0 3", {2, 0, 3}, false},
      {"2 2", {2, 2}, false},
      {"2 1 2", {2, 1, 2}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart(SimOptions{});
    ASSERT_TRUE(WriteFrame(port_, SetpointRegister(1), 0xC5F4));
    ASSERT_TRUE(WriteFrame(port_, SetpointRegister(10), 0xC1F4));
    // Leaves a nonzero value in another register, so the last check can tell a reset of the
    // registers from one that merely stops the sources.
    ASSERT_TRUE(WriteFrame(port_, 4, SelectionWord(13)));
    for (const std::uint16_t value : c.writes) {
      ASSERT_TRUE(WriteFrame(port_, kResetRegister, value));
    }
    EXPECT_EQ(SimBatteryState(1).currentMilliamps, c.resets ? 0.0 : 500.0);
    EXPECT_EQ(SimBatteryState(10).currentMilliamps, c.resets ? 0.0 : -500.0);
    EXPECT_EQ(ReadFrame(port_, SetpointRegister(10)), c.resets ? 0 : 0xC1F4);
    EXPECT_EQ(ReadFrame(port_, 4), c.resets ? 0 : SelectionWord(13));
  }
}

TEST_F(SimBoardTest, WriteLogKeepsTheLatestWritesThroughAReplugUntilAReset) {
  ASSERT_TRUE(WriteFrame(port_, 20, 0x1234));
  ASSERT_EQ(ReadFrame(port_, 20), 0x1234);
  ASSERT_TRUE(WriteFrame(port_, SetpointRegister(9), 0x0800));
  // The read between the two writes leaves no entry, and channel 9's setpoint shows up under its
  // register number 24.
  EXPECT_EQ(SimRegisterWrites(), (std::vector<SimRegisterWrite>{{20, 0x1234}, {24, 0x0800}}));

  SimUnplug();
  SimReplug();
  ASSERT_TRUE(WriteFrame(port_, 21, 7));
  EXPECT_EQ(SimRegisterWrites().size(), 3u);
  EXPECT_EQ(SimRegisterWrites().back(), (SimRegisterWrite{21, 7}));

  ClearSimRegisterWrites();
  // Writes one value more than the log holds, from 0 to kSimWriteLogSize, so the 0 drops out and
  // the oldest entry kept is 1.
  for (int n = 0; n <= kSimWriteLogSize; ++n) {
    ASSERT_TRUE(WriteFrame(port_, 20, static_cast<std::uint16_t>(n)));
  }
  const std::vector<SimRegisterWrite> kept = SimRegisterWrites();
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(kSimWriteLogSize));
  EXPECT_EQ(kept.front().value, 1);
  EXPECT_EQ(kept.back().value, kSimWriteLogSize);

  Restart(SimOptions{});
  EXPECT_TRUE(SimRegisterWrites().empty());
}

// Half a full cycle's charge through a 1000 mAh cell takes a quarter of the
// fade per cycle away; the cells' file carries charge and capacity into the
// next start of the program.
TEST_F(SimBoardTest, CellAgesWithTheChargeMovedAndIsKeptAcrossARestart) {
  // The process number in the name keeps test runs that go on at the same time from sharing a
  // file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("sim-cells-" + std::to_string(getpid()));
  SimOptions options;
  options.cells[1].capacityMilliampHours = 1000.0;
  options.cells[1].stateOfCharge = 0.25;
  Restart(options);
  KeepSimCellsIn(file.string());
  ASSERT_TRUE(WriteFrame(port_, SetpointRegister(2), 0xC5F4));  // 500 mA charging
  StepTestClock(kMillisecondsPerHour);
  ASSERT_TRUE(WriteFrame(port_, SetpointRegister(2), 0xC1F4));  // 500 mA discharging
  StepTestClock(kMillisecondsPerHour);
  ASSERT_TRUE(WriteFrame(port_, SetpointRegister(2), 0x0000));
  const SimBatteryReading aged = SimBatteryState(2);
  // 500 mAh go in and 500 out; the 1000 mAh moved cost 0.25 mAh, leaving 999.75.
  EXPECT_NEAR(aged.capacityMilliampHours, 1000.0 - 0.0005 * 1000.0 / 2.0, 1e-6);
  // The capacity shrinks while the charge moves, so equal amounts in and out do not bring the
  // fraction back exactly.
  EXPECT_NEAR(aged.stateOfCharge, 0.25, 1e-3);
  EXPECT_EQ(SimBatteryState(3).capacityMilliampHours, 2000.0);

  // The port is closed before the file is read, so the text checked is what the card leaves behind
  // at exit.
  CloseHandle(port_);  // the program's exit
  port_ = INVALID_HANDLE_VALUE;
  std::ifstream written(file);
  std::stringstream text;
  text << written.rdbuf();
  written.close();
  EXPECT_NE(
      text.str().find("\ncell10 soc=0.500000000 capacity=2000.000000 polarisation=0.000000\n"),
      std::string::npos)
      << text.str();

  Restart(SimOptions{});
  // The restarted card begins with the default 2000 mAh; the call after this check brings in the
  // kept values.
  EXPECT_EQ(SimBatteryState(2).capacityMilliampHours, 2000.0);
  KeepSimCellsIn(file.string());
  const SimBatteryReading kept = SimBatteryState(2);
  // The space after "cell2" ends the cell's name, and 9 is the length of "capacity=", so the
  // number starts right there.
  const size_t capacityAt = text.str().find("capacity=", text.str().find("cell2 ")) + 9;
  // Compared with the number in the file, not with the aged cell, because the text rounds the
  // capacity to six decimals.
  EXPECT_DOUBLE_EQ(kept.capacityMilliampHours, std::stod(text.str().substr(capacityAt)));
  EXPECT_NEAR(kept.stateOfCharge, aged.stateOfCharge, 1e-9);
  EXPECT_NEAR(kept.polarisationMillivolts, aged.polarisationMillivolts, 1e-6);
  KeepSimCellsIn("");
  std::filesystem::remove(file);
}
