// The program-file reader and the ParamExtra reader on any bytes. A file that
// reads without errors must print to a text that reads back without errors
// and prints the same again; one that does not must give located errors and
// nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/program_extras.h"
#include "settings/program_file.h"

namespace {

constexpr char kName[] = "fuzz.txt";

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "program file: %s:\n%s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ProgramFileReading reading = ReadProgramText(text, kName);
  if (!reading.ok) {
    if (reading.errors.empty()) Fail("refused without an error", text);
    for (const std::string& error : reading.errors) {
      if (error.rfind(std::string(kName) + ":", 0) != 0) Fail("an error without its file", error);
    }
  } else {
    const std::string printed = ProgramFileText(reading.program);
    const ProgramFileReading again = ReadProgramText(printed, kName);
    if (!again.ok) Fail("the printed program does not read back", printed);
    if (ProgramFileText(again.program) != printed) Fail("the printed program changed", printed);
    NumberedArray<ProgramStep, kStepCount> steps = reading.program.steps;
    SafetyLimits safety{};
    ReadProgramExtras(ProgramExtrasText(reading.program.steps, reading.program.safety), steps,
                      safety);
    ChannelProgram kept = reading.program;
    kept.steps = steps;
    kept.safety = safety;
    if (ProgramFileText(kept) != printed) Fail("ParamExtra does not keep the program", printed);
  }
  NumberedArray<ProgramStep, kStepCount> steps{};
  steps[1].kind = StepKind::Charge;
  steps[2].kind = StepKind::Cycle;
  SafetyLimits safety{};
  ReadProgramExtras(text, steps, safety);
  return 0;
}
