// Windows: the program is started by CreateProcess with its arguments quoted
// as the C runtime splits them again (no shell sees them), in a job of its
// own so that the limit ends whatever it started; its output comes through
// one pipe, read as it arrives while the program runs.
#include "platform/process/program_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/last_error.h"
#include "platform/win_types.h"

namespace {

constexpr size_t kLongestLine = 400;
constexpr DWORD kWaitSliceMilliseconds = 20;

// One argument as the runtime reads it back: blanks and quotes kept,
// backslashes before a quote doubled.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    return argument;
  }
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

struct LineSplitter {
  const std::function<void(const std::string&)>& outputLine;
  std::string pending;

  void Add(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] == '\n') {
        Flush();
      } else if (bytes[i] != '\r') {
        pending += bytes[i];
        if (pending.size() == kLongestLine) Flush();
      }
    }
  }
  void Flush() {
    outputLine(pending);
    pending.clear();
  }
};

void ReadWhatIsThere(HANDLE pipe, LineSplitter& lines) {
  char buffer[4096];
  DWORD available = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) ||
        got == 0) {
      return;
    }
    lines.Add(buffer, got);
  }
}

}  // namespace

ProgramRunResult RunProgramToEnd(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 std::chrono::milliseconds limit,
                                 const std::function<void(const std::string& line)>& outputLine) {
  std::string commandLine = Quoted(program);
  for (const std::string& argument : arguments) commandLine += " " + Quoted(argument);

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
    return {ProgramEnd::kNotStarted, LastErrorNumber()};
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const HANDLE noInput = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = noInput;
  start.hStdOutput = writeEnd;
  start.hStdError = writeEnd;
  PROCESS_INFORMATION started{};
  const HANDLE job = CreateJobObjectA(nullptr, nullptr);
  const BOOL created = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr,
                                      &start, &started);
  const int notStarted = created ? 0 : LastErrorNumber();
  CloseHandle(writeEnd);
  if (noInput != INVALID_HANDLE_VALUE) CloseHandle(noInput);
  if (!created) {
    CloseHandle(readEnd);
    CloseHandle(job);
    return {ProgramEnd::kNotStarted, notStarted};
  }
  AssignProcessToJobObject(job, started.hProcess);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);

  LineSplitter lines{outputLine, {}};
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(limit.count());
  ProgramRunResult result{ProgramEnd::kKilledAtLimit, 0};
  for (;;) {
    ReadWhatIsThere(readEnd, lines);
    if (WaitForSingleObject(started.hProcess, kWaitSliceMilliseconds) == WAIT_OBJECT_0) {
      ReadWhatIsThere(readEnd, lines);
      DWORD status = 0;
      GetExitCodeProcess(started.hProcess, &status);
      result = {ProgramEnd::kExited, static_cast<int>(status)};
      break;
    }
    if (GetTickCount64() >= deadline) {
      TerminateJobObject(job, 1);
      break;
    }
  }
  if (!lines.pending.empty()) lines.Flush();
  CloseHandle(readEnd);
  CloseHandle(started.hProcess);
  CloseHandle(job);
  return result;
}

std::string ProgramEndText(const ProgramRunResult& result) {
  switch (result.end) {
    case ProgramEnd::kExited: return "exited with status " + std::to_string(result.code);
    case ProgramEnd::kSignalled: return "ended by signal " + std::to_string(result.code);
    case ProgramEnd::kKilledAtLimit: return "killed at its time limit";
    case ProgramEnd::kNotStarted:
      return std::string("cannot be run: ") + std::strerror(result.code);
  }
  return "ended";
}
