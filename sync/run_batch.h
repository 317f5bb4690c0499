// One batch of a run: its new steps and rows and the position they reach,
// stored in one transaction, so that the position in the database always
// says exactly which rows it holds.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <vector>

struct StepFirstRow {
  int32_t step;     // step_no
  int32_t elapsed;  // its first row's elapsed seconds
};

struct RunBatch {
  int64_t runId = 0;
  int64_t bytesBefore = 0;  // the position the batch continues from
  int64_t rowsBefore = 0;
  int64_t bytesAfter = 0;  // the position it reaches
  int64_t rowsAfter = 0;
  std::string stepsCopy;                // COPY text of the steps new in the batch
  std::vector<StepFirstRow> firstRows;  // stored earlier without a row, now with one
  std::string samplesCopy;              // COPY text of the rows new in the batch
};

enum class BatchResult {
  Stored,
  // The run in the database is no longer where the batch began: another
  // copy of the program went on with it, or it was removed. Nothing stored.
  Moved,
  Failed,
};

BatchResult StoreRunBatch(PGconn* connection, const RunBatch& batch, std::string& problem);
