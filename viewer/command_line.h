// plotan's command line: the files, the exports, the view and the picture
// size, read from one table of options that --help prints.
#pragma once

#include <string>
#include <vector>

enum class ViewKind { Voltage, Capacity, Table };

struct PlotanCommand {
  std::vector<std::string> files;
  std::string png;
  std::string svg;
  std::string pdf;
  std::string csv;
  std::string summary;
  ViewKind view = ViewKind::Voltage;
  int width = 800;
  int height = 500;
  bool help = false;
  bool version = false;
};

inline constexpr char kPlotanUsage[] =
    "usage: plotan [--png OUT.png] [--svg OUT.svg] [--pdf OUT.pdf] [--view voltage|capacity]\n"
    "              [--size WxH] [--csv OUT.csv] [--summary OUT.csv] [FILE...]";

// False with `problem` (one line, without the program's name) for a command
// line that cannot be used.
bool ParsePlotanCommand(int argc, char** argv, PlotanCommand& command, std::string& problem);
bool WantsExport(const PlotanCommand& command);
// --help's text: the usage and every option with what it does.
std::string PlotanHelp();
