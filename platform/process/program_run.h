// Running a program to its end: the program and its arguments exactly as
// given, never through a shell, its output handed over line by line, and a
// limit after which it is killed with whatever it started.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

enum class ProgramEnd {
  kExited,        // `code`: its exit status
  kSignalled,     // `code`: the signal that ended it
  kKilledAtLimit,
  kNotStarted,    // `code`: the system's error number
};

struct ProgramRunResult {
  ProgramEnd end;
  int code;
};

// Runs the program at path `program` with `arguments` (argv[1] on), standard
// input empty, and gives each line of its standard output and error, which
// share one pipe, to `outputLine` as it comes (a line longer than 400 bytes
// in pieces). It runs in a process group of its own; still running after
// `limit`, the group is killed. A child it leaves behind holding the output
// open does not keep the call waiting once the program itself has exited.
ProgramRunResult RunProgramToEnd(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 std::chrono::milliseconds limit,
                                 const std::function<void(const std::string& line)>& outputLine);

// "exited with status 3", "ended by signal Terminated", ...
std::string ProgramEndText(const ProgramRunResult& result);
