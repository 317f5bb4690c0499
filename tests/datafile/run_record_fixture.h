// A run record with every field set, for the record's tests.
#pragma once

#include "datafile/run_record.h"

// Builds one record whose values strain the text form: quotes in the data file's path, line breaks
// in the programs, non-ASCII UTF-8 bytes and a fractional mass. The kill test knows it by its
// channel, 3.
inline RunRecord FullRecord() {
  RunRecord record;
  record.telvorantVersion = "0.2.0";
  record.station = "Lab A";
  record.profile = "Lab A";
  record.channel = 3;
  record.dataFile = "/data/cell 03 \"x\".tlv";
  record.startedAt = 1798871400;
  record.program = "sample-rate 60\n1 charge current=500 upper=4200\n";
  record.programChanges = {{1798875000, "sample-rate 30\n"}};
  record.cell = {"NMC-0042", 2500.0, 45.5, "batch 7 \xC3\xA4"};
  record.resumes = {{1798880000, 1234}};
  record.cycle = 4;
  record.step = 2;
  record.endedAt = 1798890000;
  record.endReason = "halted: Uw 4261 mV above the safety limit 4250 mV";
  return record;
}
