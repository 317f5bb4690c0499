// plotan's command line: the files, the exports, the view and the picture
// size, read from one table of options that --help prints.
#pragma once

#include <string>
#include <vector>

enum class ViewKind { Voltage, Capacity, Table };
// What the capacity view's axis counts: mAh, mAh per gram of the cell, or per
// cent of its nominal capacity (the last two from the run's record).
enum class CapacityUnit { Mah, MahPerGram, PercentOfNominal };

struct PlotanCommand {
  std::vector<std::string> files;
  std::string png;
  std::string svg;
  std::string pdf;
  std::string csv;
  std::string summary;
  std::string bdf;
  ViewKind view = ViewKind::Voltage;
  CapacityUnit capacityUnit = CapacityUnit::Mah;
  int width = 800;
  int height = 500;
  bool help = false;
  bool version = false;
};

inline constexpr char kPlotanUsage[] =
    "usage: plotan [--png OUT.png] [--svg OUT.svg] [--pdf OUT.pdf] [--view voltage|capacity]\n"
    "              [--capacity-unit mAh|mAh/g|%] [--size WxH] [--csv OUT.csv]\n"
    "              [--summary OUT.csv] [--bdf OUT.bdf.csv] [FILE...]";

// False with `problem` (one line, without the program's name) for a command
// line that cannot be used.
bool ParsePlotanCommand(int argc, char** argv, PlotanCommand& command, std::string& problem);
bool WantsExport(const PlotanCommand& command);
// --help's text: the usage and every option with what it does.
std::string PlotanHelp();
