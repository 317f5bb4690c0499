// The lines of one run read so far and what of them is in the database:
// the parse state to go on with, the position, and which rows are kept. The
// rows are forgotten once decided on, so that a run of any length costs the
// same memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/data_file.h"
#include "sync/run_batch.h"
#include "sync/run_store.h"

// Which rows go into the database. Rows of one step are kept in the order of
// time; a row in the same second as the one before gets the next repeat
// number (a sample rate of 0 logs every service), a row earlier than the one
// before (a clock set back) is left out, since its key may already be taken.
struct RowKeeping {
  std::size_t rowsLooked = 0;  // rows of `contents.rows` decided on
  std::size_t step = 0;        // the step of row `rowsLooked`, counted from 1; 0 before any
  int64_t rowsStored = 0;
  int64_t rowsLeftOut = 0;
  bool hasKept = false;
  StoredSample lastKept;  // the last row kept
  StoredSample highest;   // the kept row with the highest key
};

struct RunLines {
  int64_t runId = 0;
  // The complete lines before `position`, without the rows decided on.
  DataFileContents contents;
  std::uint64_t position = 0;
  std::string lastLine;  // the last of those lines, CR LF included
  RowKeeping keeping;
  std::size_t stepsStored = 0;
  bool lastStepDated = true;  // the last step stored has its first row stored
};

// Reads the next complete lines (text ending with LF): the steps and rows
// they add go into `batch` when there is one, the position moves past them.
void TakeRunLines(RunLines& run, std::string_view lines, RunBatch* batch);

// The lines read give exactly the rows that the database holds of the run.
bool HoldsStoredRows(const RunLines& run, const StoredRun& stored);
