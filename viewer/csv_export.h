// The rows of a data file as CSV: a header line, then one line per row with
// its cycle, its step, the elapsed seconds and hours and both voltages.
#pragma once

#include <string>

#include "viewer/data_file_reading.h"

std::string CsvText(const DataFileContents& contents);
