// Whole-program runs under the headless window layer: a fresh registry store
// in a temporary folder, the port map with every COM number dead until a test
// puts the simulator there, and an operator script that acts whenever the
// program's own message loop waits.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <string>

#include "platform/clock/clock.h"
#include "platform/serial/serial.h"
#include "platform/window/operator_driver.h"
#include "platform/window/window.h"
#include "tests/ui/program_state_fixture.h"
#include "ui/cell_window.h"
#include "ui/shared_resources.h"
#include "ui/startup.h"

namespace program_run {

inline constexpr int kRowLength = 25;  // I9, F8.2, F8.2

// Data rows in the file: lines of the row width that start with the
// right-aligned elapsed seconds.
inline int DataRows(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  int rows = 0;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows += line.size() == kRowLength && line[8] >= '0' && line[8] <= '9';
  }
  return rows;
}

inline HWND MainWindow() { return FindTopLevelWindow("Demo - Telvorant"); }
inline HWND CountersWindow() { return FindTopLevelWindow("Error Counters - Telvorant"); }

// The cell window that a start opens after the save dialog, answered with a
// key: Enter takes what is typed (the id, when given), Escape starts without
// it.
inline bool AnswerCellWindow(int channel, UINT key, const char* cellId = nullptr) {
  const std::string title = "channel" + std::to_string(channel) + kCellCaptionSuffix;
  const HWND cell = FindTopLevelWindow(title.c_str());
  return cell != nullptr &&
         (cellId == nullptr || TypeText(GetDlgItem(cell, kCellIdFieldId), cellId)) &&
         PressKey(cell, key);
}

using program_state::kTestClockStart;
// The quit code with which a script that went wrong ends the run.
inline constexpr int kScriptAbandoned = 99;
inline constexpr int kMostWaits = 20000;

// Steps the operator takes, one per wait of the program: an action runs once;
// a wait moves the test clock on by its step until its condition holds. The
// real clock runs until the first wait, so the start-up's delay calibration
// measures a clock that moves.
class OperatorScript {
 public:
  void Then(std::function<void()> act) {
    steps_.push_back({std::move(act), nullptr, 0});
  }
  void WaitUntil(std::function<bool()> done, DWORD clockStep) {
    steps_.push_back({nullptr, std::move(done), clockStep});
  }
  void Install() {
    SetIdleOperator([this] { Act(); });
  }
  // The real clock throughout: a station on its own thread keeps its own
  // time, and a wait's clock step is not taken.
  void KeepRealClock() { realClock_ = true; }
  bool Finished() const { return steps_.empty(); }

 private:
  struct Step {
    std::function<void()> act;
    std::function<bool()> done;
    DWORD clockStep;
  };

  void Act() {
    if (!testClock_ && !realClock_) {
      UseTestClock(kTestClockStart, 1000);
      testClock_ = true;
    }
    if (steps_.empty()) {
      Abandon("the program still runs after the last step");
      return;
    }
    Step& step = steps_.front();
    if (step.act) {
      const auto act = std::move(step.act);
      steps_.pop_front();
      act();
      if (::testing::Test::HasFatalFailure()) {
        Abandon("a step failed");
      }
      return;
    }
    if (step.done()) {
      steps_.pop_front();
      waits_ = 0;
      return;
    }
    if (++waits_ > kMostWaits) {
      Abandon("a wait never ended");
      return;
    }
    if (!realClock_) {
      StepTestClock(step.clockStep);
    }
  }

  void Abandon(const char* why) {
    ADD_FAILURE() << "operator script: " << why;
    steps_.clear();
    SetIdleOperator({});
    PostQuitMessage(kScriptAbandoned);
  }

  std::deque<Step> steps_;
  bool testClock_ = false;
  bool realClock_ = false;
  int waits_ = 0;
};

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = program_state::UseTemporaryRegistryStore("telvorant-e2e");
    program_state::UseDeadPortMap();
    UseRealClock();
    ResetWindowSystem();
    RegisterProgramIconResources();
  }
  void TearDown() override {
    program_state::DestroyProgramWindows();
    ResetPortMap();
    UseRealClock();
    program_state::DropTemporaryRegistryStore(folder);
  }

  // Runs the whole program with the script acting as its operator.
  int RunWithOperator() {
    script.Install();
    const int quitCode = RunProgram();
    SetIdleOperator({});
    EXPECT_TRUE(script.Finished());
    return quitCode;
  }

  static HWND ProfileList() { return FindTopLevelWindow("Profile - Telvorant"); }

  std::string folder;
  OperatorScript script;
};

}  // namespace program_run
