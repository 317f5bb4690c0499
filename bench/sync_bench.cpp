// telvorant-sync against psql's \copy: ten data files of 100,020 rows each
// into an empty database, against the same rows prepared as CSV and loaded
// by psql into the same tables. Rounds alternate (sync, psql, sync, psql,
// ...), each into a fresh database on a server of the benchmark's own; the
// median of the per-round ratios is printed with its spread. Skips where no
// PostgreSQL server can be started.
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "sync/database_schema.h"
#include "tests/sync/data_file_text.h"
#include "tests/sync/postgres_server.h"

namespace {

// Ten cycles of three steps with 3334 rows give 100,020 rows per file and 1,000,200 in all ten.
// The three steps per cycle come from SyntheticRun and appear again as the factor 3 in the row
// total.
constexpr int kFiles = 10;
constexpr int kCycles = 10;
constexpr int kRowsPerStep = 3334;
constexpr int kRounds = 5;

struct Timing {
  double syncSeconds;
  double psqlSeconds;
};

// The command stands before ok in the condition, so it runs even after an earlier failure; the
// other order would skip it. Once false, ok stays false through later successes.
double SecondsOf(const std::function<int()>& run, bool& ok) {
  const auto start = std::chrono::steady_clock::now();
  ok = run() == 0 && ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Turns a count of hundredths into text with two decimals: 330015 becomes "3300.15".
std::string Decimal(std::int32_t hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", hundredths / 100.0);
  return text;
}

// The rows of a data file as CSV in the columns the sync stores.
std::string CsvOf(const std::string& text, int runId) {
  // The project's own parser supplies the rows, so psql loads what the data file holds as this
  // program reads it.
  DataFileContents contents;
  ParseDataBytes(contents, text);
  std::string csv;
  for (std::size_t index = 0; index < contents.rows.size(); ++index) {
    const auto& row = contents.rows[index];
    // The field order has to match the column list in the \copy command below. StepOfRow's result
    // is raised by one, and repeat_no is 0 on every row.
    csv += std::to_string(runId) + "," + std::to_string(row.elapsed) + "," +
           std::to_string(StepOfRow(contents, index) + 1) + ",0," + Decimal(row.uc) + "," +
           Decimal(row.uw) + "," + Decimal(row.current) + "\n";
  }
  return csv;
}

// Suits statements that return no rows; a SELECT would end in another status and count as failed.
// A failed connection also gives false, and PQfinish is still needed then to free the connection
// object.
bool Execute(const std::string& database, const std::string& sql) {
  PGconn* connection = PQconnectdb(database.c_str());
  PGresult* result = PQexec(connection, sql.c_str());
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  PQclear(result);
  PQfinish(connection);
  return ok;
}

// "median, lowest to highest".
std::string Spread(std::vector<double> values, const char* format) {
  // The format must hold exactly three floating-point conversions, in the order median, lowest,
  // highest, and values must not be empty.
  std::sort(values.begin(), values.end());
  char text[128];
  std::snprintf(text, sizeof text, format, values[values.size() / 2], values.front(),
                values.back());
  return text;
}

}  // namespace

int main() {
  postgres_server::Server server;
  std::string why;
  if (!server.Start(why)) {
    std::printf("sync benchmark skipped: %s\n", why.c_str());
    return 0;
  }
  const std::string dataFolder = server.Folder() + "/files";
  const std::string csvFolder = server.Folder() + "/csv";
  std::filesystem::create_directory(dataFolder);
  std::filesystem::create_directory(csvFolder);
  std::string copyScript;
  // The files and their CSV twins are written before any timing starts, so neither side is charged
  // for preparing them. The file number doubles as the run id in the CSV.
  for (int file = 1; file <= kFiles; ++file) {
    const std::string name = "channel" + std::to_string(file);
    const std::string text = data_file_text::SyntheticRun(file, kCycles, kRowsPerStep, 1);
    data_file_text::WriteText(dataFolder + "/" + name + ".tlv", text);
    data_file_text::WriteText(csvFolder + "/" + name + ".csv", CsvOf(text, file));
    // psql takes \copy only as a single line, so the joined pieces hold just the one line end that
    // closes the command.
    copyScript +=
        "\\copy samples (run_id, elapsed_s, step_no, repeat_no, uc_mv, uw_mv, i_ma)"
        " FROM '" +
        csvFolder + "/" + name + ".csv' CSV\n";
  }
  const std::string copyFile = server.Folder() + "/copy.sql";
  data_file_text::WriteText(copyFile, copyScript);
  const std::string psql = postgres_server::ServerPrograms() + "/psql";
  // The leading 1LL makes the whole product long long.
  const long long rows = 1LL * kFiles * kCycles * 3 * kRowsPerStep;

  std::vector<Timing> timings;
  bool ok = true;
  for (int round = 0; round < kRounds && ok; ++round) {
    const std::string syncDatabase = "sync" + std::to_string(round);
    const std::string psqlDatabase = "psql" + std::to_string(round);
    // The psql database gets its tables before the clock starts, as the script only copies rows.
    // The sync's database is left empty, so any setup the sync does there falls in its measured
    // time.
    ok = server.CreateDatabase(syncDatabase) && server.CreateDatabase(psqlDatabase) &&
         Execute(server.Database(psqlDatabase), kDatabaseSchema);
    Timing timing{};
    timing.syncSeconds = SecondsOf(
        [&] {
          return postgres_server::RunCommand(
              {TELVORANT_SYNC_PROGRAM, "--database", server.Database(syncDatabase), "--station",
               "bench", "--once", "--log", server.Folder() + "/sync.log", dataFolder});
        },
        ok);
    timing.psqlSeconds = SecondsOf(
        [&] {
          // With -X no personal psql settings are read. ON_ERROR_STOP makes a failed \copy end
          // psql with a non-zero status; without it the script would run on and could still report
          // success.
          return postgres_server::RunCommand({psql, "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d",
                                              server.Database(psqlDatabase), "-f", copyFile});
        },
        ok);
    timings.push_back(timing);
  }
  if (!ok) {
    std::printf("sync benchmark failed: the sync or psql ended with an error\n");
    return 1;
  }
  std::vector<double> syncRates;
  std::vector<double> psqlRates;
  std::vector<double> ratios;
  for (const Timing& timing : timings) {
    syncRates.push_back(rows / timing.syncSeconds);
    psqlRates.push_back(rows / timing.psqlSeconds);
    // Both sides load the same rows, so the speed ratio is the inverse ratio of the times: 4 s for
    // the sync against 2 s for psql gives 0.5.
    ratios.push_back(timing.psqlSeconds / timing.syncSeconds);
  }
  std::printf("%d files, %lld rows, %d alternating rounds into fresh databases\n", kFiles, rows,
              kRounds);
  const char* rates = "%.0f rows/s median, %.0f to %.0f";
  std::printf("telvorant-sync --once:       %s\n", Spread(syncRates, rates).c_str());
  std::printf("psql \\copy of the same CSV: %s\n", Spread(psqlRates, rates).c_str());
  std::printf("speed ratio sync / psql:     %s (goal at least 0.5)\n",
              Spread(ratios, "%.2f median, %.2f to %.2f").c_str());
  return 0;
}
