// The lab database's stations and runs through statements with text
// parameters. A run's last row comes with the run itself, so that a file is
// checked against the database in one query.
#include "sync/run_store.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sync/database_link.h"

namespace {

// One statement with text parameters; the result when it succeeded, else
// nullptr with `problem` set.
PGresult* Query(PGconn* connection, const char* sql, int count, const char* const* values,
                std::string& problem) {
  // Without a type list the server infers each parameter's type from the SQL or its casts.
  // Parameters go as text, and the final 0 asks for text results, which Number, Hundredths and
  // ParseDate read.
  PGresult* result = PQexecParams(connection, sql, count, nullptr, values, nullptr, nullptr, 0);
  const ExecStatusType status = PQresultStatus(result);
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
    return result;
  }
  // The result can be null here, when libpq could not even send the statement; PQresultStatus
  // reports that as a fatal error and PQclear accepts null.
  problem = ConnectionProblem(connection);
  PQclear(result);
  return nullptr;
}

// A NULL column reads as an empty text and so gives 0; where the difference matters, the caller
// has to ask PQgetisnull first.
int64_t Number(PGresult* result, int row, int column) {
  return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

// Rounds instead of truncating: "0.29" times 100 is 28.999... in floating point and must become
// 29, because HoldsStoredRows compares these integers exactly.
int64_t Hundredths(PGresult* result, int row, int column) {
  return std::llround(std::strtod(PQgetvalue(result, row, column), nullptr) * 100.0);
}

std::string DateText(RunDate date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

// Needs the year first, as in PostgreSQL's ISO date style; a part that cannot be read stays 0.
RunDate ParseDate(const char* text) {
  RunDate date;
  std::sscanf(text, "%d-%d-%d", &date.year, &date.month, &date.day);
  return date;
}

}  // namespace

// Inserts first and then selects, because an insert that meets an existing name does nothing and
// so could not return its number. A known station is thus no failure.
bool StationNumber(PGconn* connection, const std::string& name, int64_t& station,
                   std::string& problem) {
  const char* values[] = {name.c_str()};
  PGresult* inserted =
      Query(connection, "INSERT INTO stations (name) VALUES ($1) ON CONFLICT (name) DO NOTHING", 1,
            values, problem);
  if (inserted == nullptr) {
    return false;
  }
  PQclear(inserted);
  PGresult* result =
      Query(connection, "SELECT station_id FROM stations WHERE name = $1", 1, values, problem);
  if (result == nullptr) {
    return false;
  }
  station = Number(result, 0, 0);
  PQclear(result);
  return true;
}

// The inner query orders by elapsed, step and repeat, the same order as Higher in run_lines.cpp,
// so its row can be compared with the highest row kept from the file. The left join keeps a run
// that has no samples yet.
bool LatestRun(PGconn* connection, int64_t station, const std::string& path, StoredRun& run,
               bool& found, std::string& problem) {
  const std::string stationText = std::to_string(station);
  const char* values[] = {stationText.c_str(), path.c_str()};
  PGresult* result =
      Query(connection,
            "SELECT r.run_id, r.channel, r.start_date, r.bytes_read, r.rows_stored,"
            " s.elapsed_s, s.step_no, s.repeat_no, s.uc_mv, s.uw_mv"
            " FROM runs r LEFT JOIN LATERAL ("
            "  SELECT * FROM samples x WHERE x.run_id = r.run_id"
            "  ORDER BY x.elapsed_s DESC, x.step_no DESC, x.repeat_no DESC LIMIT 1) s ON true"
            " WHERE r.station_id = $1 AND r.file_path = $2"
            " ORDER BY r.run_id DESC LIMIT 1",
            2, values, problem);
  if (result == nullptr) {
    return false;
  }
  // Finding no run is still a success: the function returns true and leaves `run` as it was.
  found = PQntuples(result) == 1;
  if (found) {
    run.runId = Number(result, 0, 0);
    run.channel = static_cast<int>(Number(result, 0, 1));
    run.date = ParseDate(PQgetvalue(result, 0, 2));
    run.bytesRead = Number(result, 0, 3);
    run.rowsStored = Number(result, 0, 4);
    // The sample's columns are NULL together when the join found no row. Read unchecked, they
    // would pass for a sample with key (0, 0, 0).
    run.hasSample = !PQgetisnull(result, 0, 5);
    if (run.hasSample) {
      run.lastSample.elapsed = static_cast<int32_t>(Number(result, 0, 5));
      run.lastSample.step = static_cast<int32_t>(Number(result, 0, 6));
      run.lastSample.repeat = static_cast<int32_t>(Number(result, 0, 7));
      run.lastSample.uc = Hundredths(result, 0, 8);
      run.lastSample.uw = Hundredths(result, 0, 9);
    }
  }
  PQclear(result);
  return true;
}

// Overwrites all six columns each time, so a value gone from the record is cleared in the database
// too. An unknown `runId` matches no row and still returns true.
bool StoreRunRecord(PGconn* connection, int64_t runId, const RunRecord& record,
                    std::string& problem) {
  const auto number = [](const std::optional<double>& value) {
    return value ? std::to_string(*value) : std::string();
  };
  // The texts are named variables because `values` holds only pointers into them, which must stay
  // valid until the query has run.
  const std::string run = std::to_string(runId);
  const std::string started = record.startedAt ? UtcText(*record.startedAt) : "";
  const std::string ended = record.endedAt ? UtcText(*record.endedAt) : "";
  const std::string nominal = number(record.cell.nominalMah);
  const std::string mass = number(record.cell.massG);
  // Empty texts go as NULL: a record that does not say leaves the column empty.
  const auto value = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
  const char* values[] = {run.c_str(),          value(started),     value(ended),
                          value(record.endReason), value(record.cell.id), value(nominal),
                          value(mass)};
  PGresult* result = Query(connection,
                           "UPDATE runs SET started_at = $2::timestamptz, ended_at = $3::timestamptz,"
                           " end_reason = $4, cell_id = $5, nominal_mah = $6::double precision,"
                           " mass_g = $7::double precision WHERE run_id = $1::bigint",
                           7, values, problem);
  if (result == nullptr) {
    return false;
  }
  PQclear(result);
  return true;
}

// max without GROUP BY gives exactly one row even when nothing matches, so one run is always
// inserted: number 1 for the first of that date, 3 after 1 and 2.
bool CreateRun(PGconn* connection, int64_t station, const std::string& path, int channel,
               RunDate date, int64_t& runId, std::string& problem) {
  const std::string stationText = std::to_string(station);
  const std::string channelText = std::to_string(channel);
  const std::string dateText = DateText(date);
  const char* values[] = {stationText.c_str(), path.c_str(), channelText.c_str(), dateText.c_str()};
  PGresult* result = Query(connection,
                           "INSERT INTO runs (station_id, file_path, channel, start_date, file_run)"
                           " SELECT $1::integer, $2::text, $3::integer, $4::date,"
                           "  coalesce(max(file_run), 0) + 1 FROM runs"
                           " WHERE station_id = $1::integer AND file_path = $2::text"
                           "  AND start_date = $4::date"
                           " RETURNING run_id",
                           4, values, problem);
  if (result == nullptr) {
    return false;
  }
  runId = Number(result, 0, 0);
  PQclear(result);
  return true;
}
