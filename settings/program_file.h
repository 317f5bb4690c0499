// Program files: a channel's program as plain text, one line a step in the
// setup window's own texts, read by the rules of the window's "Set":
//
//   # CC-CV cycling, 20 cycles
//   sample-rate 60
//   1 charge    current=1000 upper=4200
//   2 hold      current=50 upper=4200 time=3h
//   3 discharge current=-1000 lower=2500 charge=2000
//   4 cycle     count=20
//   safety upper=4250 lower=2500 current=1100 charge=2200 time=30h
//
// Steps not listed are Stop steps. The printer writes the same form, so a
// program printed, read and printed again gives the same text.
#pragma once

#include <string>
#include <vector>

#include "settings/program_setup.h"

// Larger files are refused.
inline constexpr std::size_t kLargestProgramFile = 65536;

struct ProgramFileReading {
  bool ok;
  ChannelProgram program;  // texts and numbers, when ok
  // "FILE:LINE: reason", in line order; nothing but errors when not ok.
  std::vector<std::string> errors;
  // "FILE:LINE: warning: ..." for entries that are valid but probably a slip.
  std::vector<std::string> warnings;
};

// Reads a program from `text`; `fileName` names it in the errors.
ProgramFileReading ReadProgramText(const std::string& text, const std::string& fileName);
// The same from a file; "FILE: cannot be read: why" when it cannot be.
ProgramFileReading ReadProgramFile(const std::string& path);

// The program as program-file text.
std::string ProgramFileText(const ChannelProgram& program);
// Writes ProgramFileText whole; false with `problem` ("FILE: cannot be
// written: why").
bool WriteProgramFile(const std::string& path, const ChannelProgram& program,
                      std::string& problem);
