// plotan on a generated run of 1,000,000 rows in 100 cycles, each case
// against its reference in alternating rounds (A B A B ...), printed as the
// median ratio with its lowest and highest:
//   --png        against gnuplot's pngcairo plot of Uc and Uw at the same
//                size (skipped without gnuplot), and against wc -l, the cost
//                of merely reading the file;
//   --csv        against awk writing the same CSV;
//   --summary    against --png, and reading plus summarising against reading
//                alone (in this process);
//   the window's first picture of the whole file (headless, in this process)
//                against --png;
// and the peak resident memory of each plotan run (getrusage of the child).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "datafile/cycle_arithmetic.h"
#include "datafile/data_file.h"
#include "platform/window/operator_driver.h"
#include "viewer/viewer_files.h"
#include "viewer/viewer_window.h"

namespace {

// One hundred cycles of two steps with 5000 rows each give the 1,000,000 rows. An odd number of
// rounds lets the index size / 2 land on the true middle: with 7 sorted values that is index 3,
// three below it and three above.
constexpr int kCycles = 100;
constexpr int kRowsPerStep = 5000;
constexpr int kRounds = 7;
constexpr double kSecondsPerRow = 60.0;

using Clock = std::chrono::steady_clock;

// The launcher sends this struct through a pipe as raw bytes, so its fields must stay plain
// values. A string or pointer member would arrive as an address that means nothing in the other
// process.
struct ChildRun {
  double seconds = 0.0;
  long peakKilobytes = 0;
  bool ok = false;
};

// Runs `command` through the shell, its output thrown away, timing it and
// taking its own peak resident size. A child's peak counts the memory of the
// process it was forked from, so children are forked by a launcher that was
// itself forked before this benchmark held any rows.
struct Launcher {
  int commands = -1;  // to the launcher: a command's length, then its text
  int results = -1;   // from it: one ChildRun
};

// Set once by StartLauncher. If the pipes could not be made, both descriptors stay -1, and then
// RunChild's first write fails and its result has ok == false.
Launcher TheLauncher;

// Runs in the launcher process. The time spans from just before the fork until the child is
// reaped, so starting the shell and loading the program count as part of each command's cost.
ChildRun RunNow(const std::string& command) {
  ChildRun run;
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // The leading exec replaces the shell with the command, so the exit status and the peak memory
    // collected below belong to the program itself and not to a shell waiting for it.
    execl("/bin/sh", "sh", "-c", ("exec " + command + " >/dev/null 2>&1").c_str(), nullptr);
    // Reached only if the shell could not be started. _exit ends the child without flushing stdio
    // buffers copied from the parent, and the non-zero status makes ok false.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 fills in the usage of this one child. getrusage with RUSAGE_CHILDREN would keep the
  // largest peak of all children reaped so far, so a small command after a big one would show the
  // big one's figure.
  wait4(child, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.peakKilobytes = usage.ru_maxrss;
  // The exit status has a meaning only after a normal exit, so WIFEXITED is tested first. A child
  // ended by a signal counts as failed.
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// Makes one pipe for each direction and forks the process that serves them. Call it once, before
// any RunChild and before this process holds much memory, since the launcher keeps the size it had
// at the fork.
void StartLauncher() {
  int commands[2];
  int results[2];
  if (pipe(commands) != 0 || pipe(results) != 0) {
    return;
  }
  if (fork() == 0) {
    // The launcher has to give up its own copy of the writing end. While it held one, its read
    // below would never see end of file, and it would outlive the benchmark.
    close(commands[1]);
    close(results[0]);
    std::size_t length = 0;
    // Waits here between commands. When the benchmark exits, its end of the pipe closes, read
    // returns 0 and the loop ends.
    while (read(commands[0], &length, sizeof length) == static_cast<ssize_t>(sizeof length)) {
      std::string command(length, '\0');
      // The text is taken in a single read, so a command has to be short enough to pass through
      // the pipe in one piece. A short read ends the launcher.
      if (read(commands[0], command.data(), length) != static_cast<ssize_t>(length)) {
        break;
      }
      const ChildRun run = RunNow(command);
      if (write(results[1], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) {
        break;
      }
    }
    _exit(0);
  }
  // Closing the launcher's ends here lets a read of the results return 0 if the launcher has gone,
  // where it would otherwise wait forever.
  close(commands[0]);
  close(results[1]);
  TheLauncher = Launcher{commands[1], results[0]};
}

// One request, one answer: the call blocks until the command has finished, so two commands never
// run at the same time and disturb each other's times.
ChildRun RunChild(const std::string& command) {
  const std::size_t length = command.size();
  ChildRun run;
  if (write(TheLauncher.commands, &length, sizeof length) != static_cast<ssize_t>(sizeof length) ||
      write(TheLauncher.commands, command.data(), length) != static_cast<ssize_t>(length) ||
      read(TheLauncher.results, &run, sizeof run) != static_cast<ssize_t>(sizeof run)) {
    // A failed or short read may have left part of an answer in run, so ok is cleared whatever the
    // fields hold.
    run.ok = false;
  }
  return run;
}

double TimeOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Writes the seven header lines that the awk program skips by NR <= 7, then a charge and a
// discharge step for each cycle. Binary mode leaves the CR LF line ends as written.
void WriteRun(const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file << "Canal N 1\r\n71.0\r\n 1.00000000000000E+0000\r\n-1.00000000000000E+0000\r\n"
          "2026\r\n12\r\n25\r\n";
  // Elapsed time runs on across steps and cycles and is never reset. The last row is at 999,999 *
  // 60 = 59,999,940 s, eight digits, which fits the nine-character column.
  long second = 0;
  char row[64];
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    file << "n= " << cycle << "\r\n";
    for (const bool charging : {true, false}) {
      file << (charging ? "charge 500.00\r\n" : "discharge-500.00\r\n");
      for (int index = 0; index < kRowsPerStep; ++index, second += 60) {
        // The share of the step done, from 0 to 0.9998. Uw climbs from 3300 to about 4200 while
        // charging and falls from 4150 to about 3050 while discharging; Uc lies 15 below it on
        // charge and 15 above on discharge.
        const double part = static_cast<double>(index) / kRowsPerStep;
        const double uw = charging ? 3300.0 + 900.0 * std::sqrt(part) : 4150.0 - 1100.0 * part;
        // Fixed columns of 9, 8 and 8 characters with no separator of their own. The awk program
        // cuts at 1, 10 and 18, so the widths have to change in both places together.
        std::snprintf(row, sizeof row, "%9ld%8.2f%8.2f\r\n", second, uw + (charging ? -15 : 15),
                      uw);
        file << row;
      }
    }
  }
}

struct Ratio {
  std::vector<double> values;
  void Add(double value) { values.push_back(value); }
  // Needs at least one value, as an empty list has no middle, front or back. It sorts a copy and
  // leaves the values in round order.
  std::string Text() const {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.2f (%.2f to %.2f)", sorted[sorted.size() / 2],
                  sorted.front(), sorted.back());
    return text;
  }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The headless window on the file, from opening until the whole file is read
// and drawn.
double WindowFirstPicture(const std::string& path) {
  // Both resets of the window system lie inside the timed span, as does opening the window.
  return TimeOf([&] {
    ResetWindowSystem();
    std::vector<ViewerFile> files;
    std::string problem;
    ReadViewerFiles({path}, FileReading::FirstPiece, files, problem);
    const HWND window = OpenViewerWindow(std::move(files));
    // The status text is the only sign that the picture is complete, so rewording "following" in
    // the viewer would keep this loop running forever. Messages must be processed on each turn for
    // the window to get on with its work; the short sleep limits how late the end is noticed.
    while (ControlText(GetDlgItem(window, kStatusText)).find("following") == std::string::npos) {
      ProcessPendingMessages();
      usleep(200);
    }
    ResetWindowSystem();
  });
}

// The carriage return is stripped before any field is used. The current is cut after the kind's
// letters: "charge 500.00" from character 7 gives 500, "discharge-500.00" from character 10 gives
// -500. Steps are numbered through the whole file, so the charge of cycle 2 is step 3.
constexpr char kAwkCsv[] =
    "awk 'BEGIN { print \"cycle,step,kind,current_mA,elapsed_s,hours,Uc_mV,Uw_mV\" } "
    "{ sub(/\\r$/, \"\") } NR <= 7 { next } "
    "/^n= / { cycle = $2; next } "
    "/^charge/ { step++; kind = \"charge\"; current = substr($0, 7) + 0; next } "
    "/^discharge/ { step++; kind = \"discharge\"; current = substr($0, 10) + 0; next } "
    "/^idle/ { step++; kind = \"idle\"; current = 0; next } "
    "{ e = substr($0, 1, 9) + 0; printf \"%d,%d,%s,%.2f,%d,%.6f,%.2f,%.2f\\n\", cycle, step, "
    "kind, current, e, e / 3600, substr($0, 10, 8) + 0, substr($0, 18, 8) + 0 }' ";

}  // namespace

int main(int, char** argv) {
  // Has to come first, while the process is still small; a later fork would raise the peak figures
  // of the children.
  StartLauncher();
  // The process id in the name keeps two benchmarks running at once out of each other's files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("plotan-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string run = (folder / "run.dat").string();
  WriteRun(run);
  // Goes up from the benchmark's own directory to its sibling bin: build/bench/plotan_bench looks
  // for build/bin/plotan.
  const std::string plotan =
      (std::filesystem::path(argv[0]).parent_path().parent_path() / "bin" / "plotan").string();
  std::printf("file: %s, %ju bytes, %d rows; plotan: %s\n", run.c_str(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(run)),
              kCycles * 2 * kRowsPerStep, plotan.c_str());

  const std::string png =
      plotan + " --size 800x500 --png " + (folder / "p.png").string() + " " + run;
  const std::string summary = plotan + " --summary " + (folder / "s.csv").string() + " " + run;
  const std::string csv = plotan + " --csv " + (folder / "r.csv").string() + " " + run;
  const std::string awk = kAwkCsv + run + " > " + (folder / "a.csv").string();
  const std::string wc = "wc -l " + run;
  const bool gnuplot = OnPath("gnuplot");
  const std::string gnuplotPlot = "gnuplot -e \"set terminal pngcairo size 800,500; set output '" +
                                  (folder / "g.png").string() + "'; plot '" + run +
                                  "' using 1:2 with lines, '' using 1:3 with lines\"";

  Ratio gnuplotOverPng, pngOverWc, awkOverCsv, summaryOverPng, windowOverPng, summariseOverRead;
  std::vector<double> pngSeconds, csvSeconds, summarySeconds, windowSeconds;
  long peakPng = 0, peakCsv = 0, peakSummary = 0;
  for (int round = 0; round < kRounds; ++round) {
    const ChildRun p = RunChild(png);
    const ChildRun w = RunChild(wc);
    const ChildRun c = RunChild(csv);
    const ChildRun a = RunChild(awk);
    const ChildRun s = RunChild(summary);
    if (!p.ok || !c.ok || !s.ok || !w.ok || !a.ok) {
      std::fprintf(stderr, "bench: a run failed\n");
      return 1;
    }
    pngSeconds.push_back(p.seconds);
    csvSeconds.push_back(c.seconds);
    summarySeconds.push_back(s.seconds);
    // Ratios are formed within a round and the median is taken afterwards, so a machine that slows
    // down between rounds affects both sides of each ratio.
    pngOverWc.Add(p.seconds / w.seconds);
    awkOverCsv.Add(a.seconds / c.seconds);
    summaryOverPng.Add(s.seconds / p.seconds);
    peakPng = std::max(peakPng, p.peakKilobytes);
    peakCsv = std::max(peakCsv, c.peakKilobytes);
    peakSummary = std::max(peakSummary, s.peakKilobytes);
    if (gnuplot) {
      const ChildRun g = RunChild(gnuplotPlot);
      // A second plotan run right after gnuplot's serves as its reference, because several other
      // commands have run since p.
      const ChildRun again = RunChild(png);
      gnuplotOverPng.Add(g.seconds / again.seconds);
    }
    DataFileContents contents;
    std::string problem;
    const double read = TimeOf([&] { ReadDataFile(run.c_str(), contents, {}, &problem); });
    DataFileContents again;
    // Reads the file again into fresh contents and then summarises, so the ratio to the plain read
    // shows the summary's added cost: 1.10 means a tenth more.
    const double summarised = TimeOf([&] {
      ReadDataFile(run.c_str(), again, {}, &problem);
      const DataFileSummary result = SummariseDataFile(again);
      (void)result;
    });
    summariseOverRead.Add(summarised / read);
    const double window = WindowFirstPicture(run);
    windowSeconds.push_back(window);
    windowOverPng.Add(window / p.seconds);
  }
  std::printf("plotan --png: median %.3f s, peak %ld kB\n", Median(pngSeconds), peakPng);
  std::printf("plotan --csv: median %.3f s, peak %ld kB\n", Median(csvSeconds), peakCsv);
  std::printf("plotan --summary: median %.3f s, peak %ld kB\n", Median(summarySeconds),
              peakSummary);
  std::printf("window's first picture: median %.3f s\n", Median(windowSeconds));
  std::printf("ratios, median (lowest to highest) of %d rounds:\n", kRounds);
  // Without gnuplot its ratio list is empty and Text must not be called on it.
  if (gnuplot) {
    std::printf("  gnuplot pngcairo / plotan --png  %s   (goal >= 20)\n",
                gnuplotOverPng.Text().c_str());
  } else {
    std::printf("  gnuplot pngcairo / plotan --png  skipped: no gnuplot\n");
  }
  std::printf("  plotan --png / wc -l             %s\n", pngOverWc.Text().c_str());
  std::printf("  awk CSV / plotan --csv           %s   (goal >= 3)\n", awkOverCsv.Text().c_str());
  std::printf("  plotan --summary / --png         %s   (goal <= 1.2)\n",
              summaryOverPng.Text().c_str());
  std::printf("  read + summarise / read alone    %s\n", summariseOverRead.Text().c_str());
  std::printf("  window first picture / --png     %s\n", windowOverPng.Text().c_str());
  std::filesystem::remove_all(folder);
  return 0;
}
