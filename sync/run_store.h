// Stations and runs in the lab database: a station's number by its name,
// the last run recorded for a file and where it stopped, a new run.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <string>

#include "datafile/run_record.h"

// The local date of a data file's header.
struct RunDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// The row with the highest key of a run, to check a file against; the
// voltages in hundredths of a mV.
struct StoredSample {
  int32_t elapsed = 0;
  int32_t step = 0;
  int32_t repeat = 0;
  int64_t uc = 0;
  int64_t uw = 0;

  bool operator==(const StoredSample&) const = default;
};

struct StoredRun {
  int64_t runId = 0;
  int channel = 0;
  RunDate date;
  int64_t bytesRead = 0;
  int64_t rowsStored = 0;
  bool hasSample = false;
  StoredSample lastSample;
};

// The station's number, the station made when it is new.
bool StationNumber(PGconn* connection, const std::string& name, int64_t& station,
                   std::string& problem);

// The newest run recorded for `path` at `station`; `found` false when none.
bool LatestRun(PGconn* connection, int64_t station, const std::string& path, StoredRun& run,
               bool& found, std::string& problem);

// The run's columns from its record: start, end and reason, the cell.
bool StoreRunRecord(PGconn* connection, int64_t runId, const RunRecord& record,
                    std::string& problem);

// A run for `path` starting at byte 0, numbered after the file's earlier runs
// of the same date.
bool CreateRun(PGconn* connection, int64_t station, const std::string& path, int channel,
               RunDate date, int64_t& runId, std::string& problem);
