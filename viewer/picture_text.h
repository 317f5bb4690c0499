// The texts the views put on their pictures: titles, notes on what the files
// hold (gaps, early-ended steps, running cycles, missing headers), step labels.
#pragma once

#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "viewer/viewer_files.h"

// "charge 500 mA", "discharge -250.5 mA", "idle", "hold 4200 mV".
std::string StepLabel(const DataStep& step);
// One file: "Canal N 3 · 2010-06-15 · run.dat", with the cell's id and the
// start time when the run's record gives them; several: their names.
std::string FilesTitle(const std::vector<ViewerFile>& files);
// What a reader of the picture must know about the files; empty when nothing.
std::string FilesNote(const std::vector<ViewerFile>& files);
// `value` with `decimals` decimals; "" for NaN.
std::string Fixed(double value, int decimals);
