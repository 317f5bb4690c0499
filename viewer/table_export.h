// The rows and the cycle summary as CSV files.
//
// Rows: cycle,step,kind,current_mA,elapsed_s,hours,Uc_mV,Uw_mV; the step is
// its number within the file counted from 1 (0 before the first step line),
// kind the step line's word, current_mA the set current of the step or, in a
// Hold step, the row's measured current.
//
// Summary: cycle,complete,charge_mAh,discharge_mAh,coulombic_efficiency,
// charge_mWh,discharge_mWh,energy_efficiency,uw_max_mV,uw_min_mV,duration_s,
// cell_id,nominal_percent; complete is 1, or 0 for a cycle still running; the
// efficiencies are per cent and empty for a cycle without charge or still
// running; cell_id and nominal_percent (the discharge in per cent of the
// cell's nominal capacity) come from the run's record, empty without one.
#pragma once

#include <string>

#include "datafile/cycle_arithmetic.h"
#include "datafile/data_file.h"
#include "datafile/run_record.h"

bool WriteRowsCsv(const char* path, const DataFileContents& contents, std::string* problem);
bool WriteSummaryCsv(const char* path, const DataFileSummary& summary, std::string* problem,
                     const RunRecord* record = nullptr);
// A CSV field: as it is, or quoted with its quotes doubled when it holds a
// comma, a quote or a line end.
std::string CsvField(const std::string& text);
