// Storing one batch of a run in one transaction: the run's position moved
// first, and only when it is where the batch began, then the new steps and
// rows by COPY, handed over in pieces of 256 KiB.
#include "sync/run_batch.h"

#include <algorithm>
#include <cstring>

#include "sync/database_link.h"

namespace {

// What COPY is handed at a time.
constexpr std::size_t kCopyPiece = 256 * 1024;

// For statements that return no rows; a SELECT would end in PGRES_TUPLES_OK and count as failed
// here.
bool Run(PGconn* connection, const char* sql, std::string& problem) {
  PGresult* result = PQexec(connection, sql);
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  if (!ok) {
    problem = ConnectionProblem(connection);
  }
  PQclear(result);
  return ok;
}

bool Copy(PGconn* connection, const char* sql, const std::string& text, std::string& problem) {
  // A batch without new steps or without rows skips its COPY altogether.
  if (text.empty()) {
    return true;
  }
  PGresult* started = PQexec(connection, sql);
  const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
  PQclear(started);
  if (!copying) {
    problem = ConnectionProblem(connection);
    return false;
  }
  bool sent = true;
  // 600 KiB go out as 256, 256 and 88 KiB. A piece may end in the middle of a row, as COPY reads
  // them as one stream.
  for (std::size_t at = 0; sent && at < text.size(); at += kCopyPiece) {
    const std::size_t length = std::min(kCopyPiece, text.size() - at);
    sent = PQputCopyData(connection, text.data() + at, static_cast<int>(length)) == 1;
  }
  // Sent even after a failed piece, to take the connection out of COPY mode; the message then
  // makes the server reject the whole COPY. The `&& sent` keeps the earlier failure.
  sent = PQputCopyEnd(connection, sent ? nullptr : "the batch could not be sent") == 1 && sent;
  bool ok = sent;
  // The server's verdict on the rows comes only now. Reading until null leaves the connection
  // ready for its next command.
  while (PGresult* result = PQgetResult(connection)) {
    ok = ok && PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
  }
  if (!ok) {
    problem = ConnectionProblem(connection);
  }
  return ok;
}

// An UPDATE that matches no step still succeeds, so a missing step is not reported as an error.
bool StoreFirstRow(PGconn* connection, int64_t runId, const StepFirstRow& first,
                   std::string& problem) {
  const std::string run = std::to_string(runId);
  const std::string step = std::to_string(first.step);
  const std::string elapsed = std::to_string(first.elapsed);
  const char* values[] = {run.c_str(), step.c_str(), elapsed.c_str()};
  PGresult* result = PQexecParams(connection,
                                  "UPDATE steps SET first_elapsed_s = $3::integer WHERE run_id = "
                                  "$1::bigint AND step_no = $2::integer",
                                  3, nullptr, values, nullptr, nullptr, 0);
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  if (!ok) {
    problem = ConnectionProblem(connection);
  }
  PQclear(result);
  return ok;
}

// Moves the run's position from where the batch began to where it ends;
// false in `moved` when the run was not at the batch's beginning.
bool MovePosition(PGconn* connection, const RunBatch& batch, bool& moved, std::string& problem) {
  // The parameters travel as text and the casts in the SQL give them their types. These strings
  // must outlive the call, since `values` only points into them.
  const std::string run = std::to_string(batch.runId);
  const std::string bytesBefore = std::to_string(batch.bytesBefore);
  const std::string rowsBefore = std::to_string(batch.rowsBefore);
  const std::string bytesAfter = std::to_string(batch.bytesAfter);
  const std::string rowsAfter = std::to_string(batch.rowsAfter);
  const char* values[] = {run.c_str(), bytesBefore.c_str(), rowsBefore.c_str(), bytesAfter.c_str(),
                          rowsAfter.c_str()};
  // For a batch from byte 5000 and row 120, the UPDATE matches only while the run stands at
  // exactly both. It also locks the run's row until the transaction ends, so another copy with the
  // same batch waits and, at PostgreSQL's default isolation, then finds the position changed.
  PGresult* result = PQexecParams(
      connection,
      "UPDATE runs SET bytes_read = $4::bigint, rows_stored = $5::bigint, last_synced = now()"
      " WHERE run_id = $1::bigint AND bytes_read = $2::bigint AND rows_stored = $3::bigint",
      5, nullptr, values, nullptr, nullptr, 0);
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  if (ok) {
    // run_id is the primary key, so the count is 1 or 0.
    moved = std::strcmp(PQcmdTuples(result), "1") == 0;
  } else {
    problem = ConnectionProblem(connection);
  }
  PQclear(result);
  return ok;
}

// Its own error is dropped, so that `problem` keeps the one that led here.
void RollBack(PGconn* connection) {
  std::string ignored;
  Run(connection, "ROLLBACK", ignored);
}

}  // namespace

BatchResult StoreRunBatch(PGconn* connection, const RunBatch& batch, std::string& problem) {
  if (!Run(connection, "BEGIN", problem)) {
    return BatchResult::Failed;
  }
  // The position first: a batch that would double rows stops before any row.
  bool moved = false;
  if (!MovePosition(connection, batch, moved, problem)) {
    RollBack(connection);
    return BatchResult::Failed;
  }
  // Not an error: `problem` stays unset and nothing of the batch has been written.
  if (!moved) {
    RollBack(connection);
    return BatchResult::Moved;
  }
  bool ok = Copy(connection,
                 "COPY steps (run_id, step_no, cycle, kind, current_ma, held_mv, first_elapsed_s)"
                 " FROM STDIN",
                 batch.stepsCopy, problem);
  // After the COPY of steps, so that a step from this same batch can be updated too. Once
  // something has failed the rest is skipped, as the transaction would refuse it anyway.
  for (const StepFirstRow& first : batch.firstRows) {
    ok = ok && StoreFirstRow(connection, batch.runId, first, problem);
  }
  ok = ok &&
       Copy(connection,
            "COPY samples (run_id, elapsed_s, step_no, repeat_no, uc_mv, uw_mv, i_ma) FROM STDIN",
            batch.samplesCopy, problem);
  // The new position, the steps and the rows take effect together here. Any earlier failure, or a
  // failed COMMIT, leads to the rollback below.
  if (ok && Run(connection, "COMMIT", problem)) {
    return BatchResult::Stored;
  }
  RollBack(connection);
  return BatchResult::Failed;
}
