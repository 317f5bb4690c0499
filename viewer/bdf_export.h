// The rows in the Battery Data Format of the Battery Data Alliance (its
// ontology 1.3.0, https://w3id.org/battery-data-alliance/ontology/battery-data-format):
// a CSV table of the format's columns, and a metadata file beside it from
// the run's record.
#pragma once

#include <string>

#include "datafile/data_file.h"
#include "datafile/run_record.h"

// `OUT.bdf.metadata.json` for `OUT.bdf.csv` (any other name: its ".csv", if
// any, gives way to ".metadata.json").
std::string BdfMetadataPath(const std::string& csvPath);

// Test Time / s, Voltage / V (Uw), Current / A (positive charging), Unix
// Time / s (started_at + test time; left out without a record), Cycle Count
// / 1, Step Count / 1 (the file's steps from 1), and the cumulative Charging
// and Discharging Capacity / Ah and Energy / Wh by the summary's integration;
// then the metadata file. `record` may be null.
bool WriteBdf(const std::string& csvPath, const DataFileContents& contents,
              const RunRecord* record, std::string* problem);
