// A run's complete lines made into COPY text: each step line a row of steps,
// each row kept a row of samples under its key (elapsed, step, repeat). Rows
// decided on are dropped at once, the steps' and cycles' first rows counted
// again from the rows still to come.
#include "sync/run_lines.h"

#include "sync/copy_text.h"

namespace {

// The last line of text that ends with LF, the LF included.
std::string_view LastLine(std::string_view lines) {
  const std::size_t before =
      lines.size() < 2 ? std::string_view::npos : lines.rfind('\n', lines.size() - 2);
  return before == std::string_view::npos ? lines : lines.substr(before + 1);
}

bool Higher(const StoredSample& a, const StoredSample& b) {
  if (a.elapsed != b.elapsed) return a.elapsed > b.elapsed;
  if (a.step != b.step) return a.step > b.step;
  return a.repeat > b.repeat;
}

void AppendSample(std::string& copy, int64_t runId, const StoredSample& key, int32_t current) {
  AppendCopyInteger(copy, runId);
  AppendCopyTab(copy);
  AppendCopyInteger(copy, key.elapsed);
  AppendCopyTab(copy);
  AppendCopyInteger(copy, key.step);
  AppendCopyTab(copy);
  AppendCopyInteger(copy, key.repeat);
  AppendCopyTab(copy);
  AppendCopyHundredths(copy, key.uc);
  AppendCopyTab(copy);
  AppendCopyHundredths(copy, key.uw);
  AppendCopyTab(copy);
  AppendCopyHundredths(copy, current);
  AppendCopyRowEnd(copy);
}

// Decides on every row not yet looked at; the kept ones go into `copy` when
// there is one.
void KeepRows(RunLines& run, std::string* copy) {
  const std::vector<DataRow>& rows = run.contents.rows;
  const std::vector<DataStep>& steps = run.contents.steps;
  RowKeeping& keeping = run.keeping;
  for (; keeping.rowsLooked < rows.size(); ++keeping.rowsLooked) {
    while (keeping.step < steps.size() && steps[keeping.step].firstRow <= keeping.rowsLooked) {
      ++keeping.step;
    }
    const DataRow& row = rows[keeping.rowsLooked];
    StoredSample key{row.elapsed, static_cast<int32_t>(keeping.step), 0, row.uc, row.uw};
    if (keeping.hasKept && keeping.lastKept.step == key.step) {
      if (row.elapsed < keeping.lastKept.elapsed) {
        ++keeping.rowsLeftOut;
        continue;
      }
      if (row.elapsed == keeping.lastKept.elapsed) {
        key.repeat = keeping.lastKept.repeat + 1;
      }
    }
    if (!keeping.hasKept || Higher(key, keeping.highest)) {
      keeping.highest = key;
    }
    keeping.lastKept = key;
    keeping.hasKept = true;
    ++keeping.rowsStored;
    if (copy != nullptr) {
      AppendSample(*copy, run.runId, key, row.current);
    }
  }
}

// Drops the rows decided on, keeping where every step and cycle begins
// relative to the rows still to come: a step that has not begun yet begins
// at the next row read.
void ForgetKeptRows(RunLines& run) {
  DataFileContents& contents = run.contents;
  const std::size_t dropped = run.keeping.rowsLooked;
  const auto rebase = [dropped](std::size_t& firstRow) {
    firstRow = firstRow > dropped ? firstRow - dropped : 0;
  };
  for (DataStep& step : contents.steps) {
    rebase(step.firstRow);
  }
  for (DataCycle& cycle : contents.cycles) {
    rebase(cycle.firstRow);
  }
  contents.rows.erase(contents.rows.begin(),
                      contents.rows.begin() + static_cast<std::ptrdiff_t>(dropped));
  run.keeping.rowsLooked = 0;
}

// The step has a row of its own: its first row comes before the next step's.
bool StepHasRow(const DataFileContents& contents, std::size_t index) {
  const std::size_t end =
      index + 1 < contents.steps.size() ? contents.steps[index + 1].firstRow : contents.rows.size();
  return contents.steps[index].firstRow < end;
}

int CycleNumberOfStep(const DataFileContents& contents, const DataStep& step) {
  return step.cycle < 0 ? 0 : contents.cycles[static_cast<std::size_t>(step.cycle)].number;
}

void AppendStep(std::string& copy, const RunLines& run, std::size_t index) {
  const DataFileContents& contents = run.contents;
  const DataStep& step = contents.steps[index];
  AppendCopyInteger(copy, run.runId);
  AppendCopyTab(copy);
  AppendCopyInteger(copy, static_cast<int64_t>(index + 1));
  AppendCopyTab(copy);
  AppendCopyInteger(copy, CycleNumberOfStep(contents, step));
  AppendCopyTab(copy);
  AppendCopyWord(copy, DataStepWord(step.kind));
  AppendCopyTab(copy);
  // A Hold step's line carries no current: its rows carry their own.
  if (step.kind == DataStepKind::Hold) {
    AppendCopyNull(copy);
    AppendCopyTab(copy);
    AppendCopyFixed2(copy, step.heldVoltage);
  } else {
    AppendCopyFixed2(copy, step.current);
    AppendCopyTab(copy);
    AppendCopyNull(copy);
  }
  AppendCopyTab(copy);
  if (StepHasRow(contents, index)) {
    AppendCopyInteger(copy, contents.rows[step.firstRow].elapsed);
  } else {
    AppendCopyNull(copy);
  }
  AppendCopyRowEnd(copy);
}

// The steps new since the last batch, and the first row of the step that was
// the last one then and had none.
void AddSteps(RunLines& run, RunBatch& batch) {
  const DataFileContents& contents = run.contents;
  if (run.stepsStored > 0 && !run.lastStepDated && StepHasRow(contents, run.stepsStored - 1)) {
    const DataStep& step = contents.steps[run.stepsStored - 1];
    batch.firstRows.push_back(
        StepFirstRow{static_cast<int32_t>(run.stepsStored), contents.rows[step.firstRow].elapsed});
  }
  for (std::size_t index = run.stepsStored; index < contents.steps.size(); ++index) {
    AppendStep(batch.stepsCopy, run, index);
  }
}

}  // namespace

void TakeRunLines(RunLines& run, std::string_view lines, RunBatch* batch) {
  ParseDataBytes(run.contents, lines);
  if (batch != nullptr) {
    AddSteps(run, *batch);
  }
  KeepRows(run, batch != nullptr ? &batch->samplesCopy : nullptr);
  const std::vector<DataStep>& steps = run.contents.steps;
  const bool sameLastStep = steps.size() == run.stepsStored;
  run.lastStepDated = steps.empty() || (sameLastStep && run.lastStepDated) ||
                      StepHasRow(run.contents, steps.size() - 1);
  run.stepsStored = steps.size();
  run.position += lines.size();
  run.lastLine = std::string(LastLine(lines));
  ForgetKeptRows(run);
}

bool HoldsStoredRows(const RunLines& run, const StoredRun& stored) {
  const RowKeeping& keeping = run.keeping;
  return keeping.rowsStored == stored.rowsStored && keeping.hasKept == stored.hasSample &&
         (!keeping.hasKept || keeping.highest == stored.lastSample);
}
