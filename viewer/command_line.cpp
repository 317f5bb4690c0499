// Reading plotan's options from one table.
#include "viewer/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Parses plotan's arguments against kOptions, the table that also supplies the option list of the
// help text. ParsePlotanCommand splits off a value, looks the name up with FindOption and hands
// the value to the entry's take function, which stores it in the command or refuses it. Checks
// that involve several options wait until all arguments are read, so the order of options and
// files does not matter. After a refusal the command may be partly filled and only the problem
// text is of use.
constexpr int kSmallestSide = 100;
constexpr int kLargestSide = 20000;

// An empty path means that the export was not asked for, so an empty value, as in --png=, has to
// be refused.
bool TakePath(std::string& target, const char* value) {
  target = value;
  return !target.empty();
}

// ViewKind::Table has no name here, so it cannot be chosen on the command line.
bool TakeView(PlotanCommand& command, const char* value) {
  if (std::strcmp(value, "voltage") == 0) {
    command.view = ViewKind::Voltage;
  } else if (std::strcmp(value, "capacity") == 0) {
    command.view = ViewKind::Capacity;
  } else {
    return false;
  }
  return true;
}

bool TakeCapacityUnit(PlotanCommand& command, const char* value) {
  constexpr struct {
    const char* name;
    CapacityUnit unit;
  } kUnits[] = {{"mAh", CapacityUnit::Mah},
                {"mAh/g", CapacityUnit::MahPerGram},
                {"%", CapacityUnit::PercentOfNominal}};
  for (const auto& unit : kUnits) {
    if (std::strcmp(value, unit.name) == 0) {
      command.capacityUnit = unit.unit;
      return true;
    }
  }
  return false;
}

// The number must fill the whole range: 800px stops before the end and is refused, as are a
// leading space or plus sign. A number too large for an int fails through ec.
bool ReadSide(const char* begin, const char* end, int& side) {
  const std::from_chars_result result = std::from_chars(begin, end, side);
  return result.ec == std::errc() && result.ptr == end && side >= kSmallestSide &&
         side <= kLargestSide;
}

// Split at the first x: 800x500 gives 800 and 500, while 800x500x2 leaves 500x2 for the height,
// which ReadSide refuses.
bool TakeSize(PlotanCommand& command, const char* value) {
  const char* const end = value + std::strlen(value);
  const char* const times = std::strchr(value, 'x');
  return times != nullptr && ReadSide(value, times, command.width) &&
         ReadSide(times + 1, end, command.height);
}

// An option without a value gets a null value in take and must return true, because the refusal
// message would append that null pointer.
struct Option {
  const char* name;
  bool takesValue;
  const char* synopsis;
  const char* description;
  const char* refusal;
  bool (*take)(PlotanCommand& command, const char* value);
};

// The manual page describes every option with the same words.
constexpr Option kOptions[] = {
    {"--png", true, "--png OUT.png", "write the view as a PNG picture and exit", "no file named",
     [](PlotanCommand& c, const char* v) { return TakePath(c.png, v); }},
    {"--svg", true, "--svg OUT.svg", "write the view as an SVG drawing and exit", "no file named",
     [](PlotanCommand& c, const char* v) { return TakePath(c.svg, v); }},
    {"--pdf", true, "--pdf OUT.pdf", "write the view as a PDF page and exit", "no file named",
     [](PlotanCommand& c, const char* v) { return TakePath(c.pdf, v); }},
    {"--view", true, "--view voltage|capacity",
     "the view the pictures show (voltage without this option)", "not voltage or capacity",
     TakeView},
    {"--capacity-unit", true, "--capacity-unit mAh|mAh/g|%",
     "the capacity view in mAh, in mAh per gram or in per cent of the nominal capacity (the "
     "cell's mass and nominal capacity from the run's record)",
     "not mAh, mAh/g or %", TakeCapacityUnit},
    {"--size", true, "--size WxH", "the pictures' size in pixels (800x500 without this option)",
     "not WIDTHxHEIGHT, each 100 to 20000", TakeSize},
    {"--csv", true, "--csv OUT.csv", "write the rows as CSV and exit", "no file named",
     [](PlotanCommand& c, const char* v) { return TakePath(c.csv, v); }},
    {"--summary", true, "--summary OUT.csv", "write the cycle summary as CSV and exit",
     "no file named", [](PlotanCommand& c, const char* v) { return TakePath(c.summary, v); }},
    {"--bdf", true, "--bdf OUT.bdf.csv",
     "write the rows in the Battery Data Format, with OUT.bdf.metadata.json, and exit",
     "no file named", [](PlotanCommand& c, const char* v) { return TakePath(c.bdf, v); }},
    {"--help", false, "--help", "show these options and exit", "",
     [](PlotanCommand& c, const char*) { return c.help = true; }},
    {"--version", false, "--version", "show the version and exit", "",
     [](PlotanCommand& c, const char*) { return c.version = true; }},
};

// Names must match in full; abbreviations are not recognised.
const Option* FindOption(const std::string& name) {
  for (const Option& option : kOptions) {
    if (name == option.name) {
      return &option;
    }
  }
  return nullptr;
}

bool Refuse(std::string& problem, const std::string& why) {
  problem = why;
  return false;
}

}  // namespace

bool ParsePlotanCommand(int argc, char** argv, PlotanCommand& command, std::string& problem) {
  bool onlyFiles = false;
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    // A lone - counts as a file name, and so does an empty argument. Other arguments with a single
    // dash go on to the lookup and are refused there as unknown.
    if (onlyFiles || argument[0] != '-' || std::strcmp(argument, "-") == 0) {
      command.files.emplace_back(argument);
      continue;
    }
    if (std::strcmp(argument, "--") == 0) {
      onlyFiles = true;
      continue;
    }
    // The first equals sign ends the name, so a value may contain more of them: --png=a=b.png
    // names the file a=b.png.
    const char* equals = std::strchr(argument, '=');
    const std::string name = equals == nullptr ? argument : std::string(argument, equals);
    const Option* option = FindOption(name);
    if (option == nullptr) {
      return Refuse(problem, "unknown option " + name);
    }
    const char* value = equals == nullptr ? nullptr : equals + 1;
    // Catches --help=1, and also --help= with nothing behind the sign, since value is then empty
    // but not null.
    if (value != nullptr && !option->takesValue) {
      return Refuse(problem, name + " takes no value");
    }
    if (value == nullptr && option->takesValue) {
      // "--png --svg x.svg" forgot the PNG's name; a value that looks like
      // an option is one only when given as --png=--odd-name.
      if (index + 1 == argc || std::strncmp(argv[index + 1], "--", 2) == 0) {
        return Refuse(problem, name + " needs a value");
      }
      // Steps over the value, so that the loop does not take it for a file.
      value = argv[++index];
    }
    // A repeated option simply overwrites the earlier value, so the last one counts.
    if (!option->take(command, value)) {
      return Refuse(problem, name + " " + value + ": " + option->refusal);
    }
  }
  // Help and version succeed before the checks on files, so --help --csv a.csv is accepted without
  // a data file.
  if (command.help || command.version) {
    return true;
  }
  // These three each write the data of one file. The picture exports may take several, which are
  // overlaid.
  if ((!command.csv.empty() || !command.summary.empty() || !command.bdf.empty()) &&
      command.files.size() != 1) {
    return Refuse(problem, "--csv, --summary and --bdf take exactly one data file");
  }
  // Without an export an empty list of files is valid.
  if (WantsExport(command) && command.files.empty()) {
    return Refuse(problem, "an export needs a data file");
  }
  return true;
}

// The view, the unit and the size only shape a picture and do not count as exports.
bool WantsExport(const PlotanCommand& command) {
  return !command.png.empty() || !command.svg.empty() || !command.pdf.empty() ||
         !command.csv.empty() || !command.summary.empty() || !command.bdf.empty();
}

std::string PlotanHelp() {
  std::string help = std::string(kPlotanUsage) +
                     "\n\nShows battery test data files; without FILE, asks for one.\n"
                     "\nOptions:\n";
  for (const Option& option : kOptions) {
    std::string line = "  " + std::string(option.synopsis);
    // Descriptions start at column 28, or one space after a longer synopsis. The --png line has 15
    // characters and is padded to 28; the --capacity-unit line has 29 and grows to 30.
    line.resize(std::max<std::size_t>(line.size() + 1, 28), ' ');
    help += line + option.description + "\n";
  }
  return help;
}
