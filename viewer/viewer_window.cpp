// The viewer's window: its controls and layout, the views, the operator's
// mouse, keys and buttons, the exports and the reading of growing files.
#include "viewer/viewer_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/text/code_page.h"
#include "viewer/capacity_view.h"
#include "viewer/cycle_table.h"
#include "viewer/picture_text.h"
#include "viewer/table_export.h"
#include "viewer/view_drawing.h"
#include "viewer/voltage_view.h"

namespace {

constexpr char kClassName[] = "PLOTANVIEWER";
constexpr char kMessageTitle[] = "plotan";
constexpr int kWindowWidth = 900;
constexpr int kWindowHeight = 600;
constexpr int kGap = 6;
constexpr int kButtonTop = 6;
constexpr int kButtonHeight = 22;
// 6 + 22 + 6 = 34, the first pixel row of the picture in the client area. PictureRect starts there
// and InPicture subtracts it from mouse points.
constexpr int kPlotTop = kButtonTop + kButtonHeight + kGap;
constexpr int kStatusHeight = 18;
constexpr double kPanFraction = 0.25;
// The factor for one notch. Wheel raises it to the number of notches, so two notches give 1.25 *
// 1.25 = 1.5625 and one notch back gives 1 / 1.25 = 0.8.
constexpr double kWheelZoom = 1.25;
constexpr int kWheelLines = 3;
// Posted by the window to itself from WM_CREATE, so that the open dialog appears after creation
// has finished and not inside it.
constexpr UINT kAskForFileMessage = WM_APP + 1;
// Redraws while a large file is read at most every this many catch-up ticks.
constexpr int kCatchUpRedrawTicks = 10;

struct ControlLayout {
  const char* text;
  int id;
  int x;
  int width;
};

// Positions are fixed client pixels and do not follow the window's size; the last button ends at
// 726 + 56 = 782. An id added here also needs a case in Command, which ignores ids it does not
// know.
constexpr ControlLayout kButtons[] = {
    {"Voltage", kVoltageViewButton, 6, 62},     {"Capacity", kCapacityViewButton, 70, 66},
    {"Cycle table", kTableViewButton, 138, 78}, {"Fit", kFitAllButton, 226, 40},
    {"+", kZoomInButton, 268, 26},              {"-", kZoomOutButton, 296, 26},
    {"Add file...", kAddFileButton, 332, 78},   {"PNG...", kExportPngButton, 420, 54},
    {"SVG...", kExportSvgButton, 476, 54},      {"PDF...", kExportPdfButton, 532, 54},
    {"CSV...", kExportCsvButton, 588, 54},      {"Summary...", kExportSummaryButton, 644, 76},
    {"mAh", kCapacityUnitButton, 726, 56},
};

struct UnitButton {
  CapacityUnit unit;
  const char* text;
  CapacityUnit next;
};
// The `next` fields form a ring, so three presses lead back to the start. The first entry agrees
// with the initial unit in ViewerState and with the text the button is created with in kButtons.
constexpr UnitButton kUnitButtons[] = {
    {CapacityUnit::Mah, "mAh", CapacityUnit::MahPerGram},
    {CapacityUnit::MahPerGram, "mAh/g", CapacityUnit::PercentOfNominal},
    {CapacityUnit::PercentOfNominal, "% nominal", CapacityUnit::Mah},
};

// All that the window's handlers share. A handler changes files, view, ranges, unit or first table
// line and then calls ShowView, which derives picture, pixels, width and height from them. The
// mouse code reads those derived fields, so they must describe what is on the screen.
struct ViewerState {
  HWND window = nullptr;
  std::vector<ViewerFile> files;
  ViewKind view = ViewKind::Voltage;
  CapacityUnit unit = CapacityUnit::Mah;
  // Each plot has its own ranges, so that a zoom in one survives a visit to the other.
  ViewRanges voltageRanges;
  ViewRanges capacityRanges;
  // Kept by ScrollTable between 0 and the last line that still fills the view.
  int tableFirstLine = 0;
  Picture picture;             // the plot last drawn, for the mouse
  std::vector<DWORD> pixels;   // the view last drawn, without the drag rectangle
  int width = 0;
  int height = 0;
  // Owned here: ShowPixels deletes the old handle once the control has a new one, and WM_DESTROY
  // deletes the last.
  HBITMAP bitmap = nullptr;
  bool dragging = false;
  bool pointerKnown = false;  // the pointer has been over the picture
  POINT pointer{};            // where, in the picture's pixels
  POINT dragFrom{};
  POINT dragTo{};
  std::string readProblem;
  // Counts the catch-up ticks that brought news while more was waiting; set to zero whenever
  // ReadNews starts the catch-up timer.
  int catchUpTicks = 0;
};

// One instance for the process, filled by OpenViewerWindow before the window exists and emptied on
// WM_DESTROY. This is why only one viewer window can be open at a time.
ViewerState Viewer;

HWND Control(int id) { return GetDlgItem(Viewer.window, id); }

// The window layer's texts are single-byte; the views' are UTF-8.
void ShowText(int id, const std::string& utf8) {
  SetDlgItemTextA(Viewer.window, id, CodePageFromUtf8(utf8.c_str()).c_str());
}

// Returns a reference, since ChangeRanges assigns through it. The table has no ranges and would
// get the voltage view's, so the zoom buttons, wheel and keys test for the table before they
// change any.
ViewRanges& CurrentRanges() {
  return Viewer.view == ViewKind::Capacity ? Viewer.capacityRanges : Viewer.voltageRanges;
}

// The picture's place in the client area. In a client area 600 high it ends at 600 - 18 - 12 =
// 570, which leaves the status line with a gap above and below. The lower bounds keep it at least
// 20 by 20 pixels however small the window gets; ShowPixels relies on this when it clamps to width
// - 1 and height - 1.
RECT PictureRect() {
  RECT client{};
  GetClientRect(Viewer.window, &client);
  const LONG bottom = std::max<LONG>(kPlotTop + 20, client.bottom - kStatusHeight - 2 * kGap);
  return RECT{kGap, kPlotTop, std::max<LONG>(kGap + 20, client.right - kGap), bottom};
}

bool AnyMoreToRead() {
  return std::any_of(Viewer.files.begin(), Viewer.files.end(),
                     [](const ViewerFile& file) { return MoreToRead(file.contents); });
}

// Builds texts such as "1 row, following" or "250 rows, reading", with the rows of all files added
// up and the last read problem, if there is one, at the end.
void ShowStatus() {
  std::size_t rows = 0;
  for (const ViewerFile& file : Viewer.files) {
    rows += file.contents.rows.size();
  }
  std::string status = std::to_string(rows) + (rows == 1 ? " row" : " rows");
  status += AnyMoreToRead() ? ", reading" : ", following";
  if (!Viewer.readProblem.empty()) {
    status += "; " + DisplayText(Viewer.readProblem);
  }
  ShowText(kStatusText, status);
}

// The pixels shown, with the rectangle being dragged drawn over them.
void ShowPixels() {
  // The rectangle goes into a copy, so that each mouse move starts again from the plain view and
  // no old rectangle has to be removed.
  std::vector<DWORD> shown = Viewer.pixels;
  if (Viewer.dragging) {
    // The drag can go on over the buttons or the status line, where picture coordinates are
    // negative or too large. Clamping keeps every index below inside `shown`.
    const int left =
        std::clamp<int>(std::min(Viewer.dragFrom.x, Viewer.dragTo.x), 0, Viewer.width - 1);
    const int right =
        std::clamp<int>(std::max(Viewer.dragFrom.x, Viewer.dragTo.x), 0, Viewer.width - 1);
    const int top =
        std::clamp<int>(std::min(Viewer.dragFrom.y, Viewer.dragTo.y), 0, Viewer.height - 1);
    const int bottom =
        std::clamp<int>(std::max(Viewer.dragFrom.y, Viewer.dragTo.y), 0, Viewer.height - 1);
    // Flips the 24 colour bits and clears the top byte: 0xFFFFFF becomes 0, and 0x00C81E becomes
    // 0xFF37E1. The outline therefore differs from whatever lies under it.
    const auto invert = [&](int x, int y) {
      DWORD& pixel = shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(Viewer.width) +
                           static_cast<std::size_t>(x)];
      pixel = ~pixel & 0xFFFFFF;
    };
    for (int x = left; x <= right; ++x) {
      invert(x, top);
      // Inverting a pixel twice restores it, so a rectangle one pixel high must have its row
      // inverted once only. The test on `right` below does the same for one that is one pixel
      // wide.
      if (bottom != top) invert(x, bottom);
    }
    // The corners belong to the rows already inverted, so the sides leave out `top` and `bottom`.
    for (int y = top + 1; y < bottom; ++y) {
      invert(left, y);
      if (right != left) invert(right, y);
    }
  }
  const HBITMAP bitmap = CreateBitmap(Viewer.width, Viewer.height, 1, 32, shown.data());
  // On failure the control keeps the bitmap it has, and Viewer.bitmap still names it.
  if (bitmap == nullptr) {
    return;
  }
  SendMessageA(Control(kPlotPicture), STM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(bitmap));
  // The old bitmap may go only now: until the message above the control was still drawing from it.
  if (Viewer.bitmap != nullptr) {
    DeleteObject(Viewer.bitmap);
  }
  Viewer.bitmap = bitmap;
}

void ShowReadout(POINT point);

// Rebuilds everything visible from the state: size, picture, pixels, readout, pressed button and
// status, in that order, because each step uses what the earlier ones stored. Call it after any
// change to files, view, ranges, unit or table position.
void ShowView() {
  const RECT area = PictureRect();
  Viewer.width = area.right - area.left;
  Viewer.height = area.bottom - area.top;
  // The table is drawn from the files and the first line, so Viewer.picture keeps the last plot
  // meanwhile. ShowReadout and InsidePlot refuse the table view and so never measure against that
  // older plot.
  if (Viewer.view != ViewKind::Table) {
    Viewer.picture =
        ViewPicture(Viewer.files, Viewer.view, CurrentRanges(), Viewer.width, Viewer.height,
                    Viewer.unit);
  }
  Viewer.pixels = RenderPixels(Viewer.width, Viewer.height,
                               ViewDrawing(Viewer.files, Viewer.view, Viewer.picture,
                                           Viewer.tableFirstLine, Viewer.width, Viewer.height));
  ShowPixels();
  // What lies under the pointer changed with the view.
  if (Viewer.pointerKnown) {
    ShowReadout(Viewer.pointer);
  }
  // BM_SETSTATE changes only how a button looks and sends no click, so marking the current view's
  // button cannot lead back into Command.
  for (const auto& [id, view] : {std::pair{kVoltageViewButton, ViewKind::Voltage},
                                 std::pair{kCapacityViewButton, ViewKind::Capacity},
                                 std::pair{kTableViewButton, ViewKind::Table}}) {
    SendMessageA(Control(id), BM_SETSTATE, view == Viewer.view ? TRUE : FALSE, 0);
  }
  ShowStatus();
}

void ChooseView(ViewKind view) {
  Viewer.view = view;
  // Cleared before drawing, because ShowReadout leaves the text alone in the table view or when
  // the pointer is outside the plot; the old view's values would otherwise stay.
  ShowText(kReadoutText, "");
  ShowView();
}

// The next unit, in the capacity view with its axis fitted anew.
void NextCapacityUnit() {
  for (const UnitButton& button : kUnitButtons) {
    if (button.unit == Viewer.unit) {
      Viewer.unit = button.next;
      // Without the break the loop would go on to match the unit just set: from mAh it would step
      // to mAh/g, then to % nominal, then back to mAh, and the press would seem to do nothing.
      break;
    }
  }
  for (const UnitButton& button : kUnitButtons) {
    if (button.unit == Viewer.unit) {
      SetDlgItemTextA(Viewer.window, kCapacityUnitButton, button.text);
    }
  }
  // Limits chosen in the old unit are mere numbers and would mean something else on the new axis.
  Viewer.capacityRanges = FittedRanges();
  ChooseView(ViewKind::Capacity);
}

// Stores ranges for the view now shown and redraws; the other plot's ranges stay as they are.
void ChangeRanges(const ViewRanges& ranges) {
  CurrentRanges() = ranges;
  ShowView();
}

// The axes as last drawn, zoomed from here on.
ViewRanges DrawnRanges() {
  // An axis that is being fitted has its real limits only in the picture, so these are copied in
  // before zooming or panning. The fit flags stay as stored, which lets MouseUp see whether a zoom
  // changed them. The picture must belong to the current view, as it does after ShowView.
  ViewRanges ranges = CurrentRanges();
  ranges.x = Viewer.picture.x;
  ranges.y = Viewer.picture.left;
  return ranges;
}

void ScrollTable(int lines) {
  const int count = static_cast<int>(CycleTableLines(Viewer.files).size());
  // With 50 lines and room for 20 the last first line is 30, so 3 lines down from 28 stops at 30.
  // A table that fits whole gives 0 and cannot scroll.
  const int last = std::max(0, count - TableLinesShown(Viewer.height));
  Viewer.tableFirstLine = std::clamp(Viewer.tableFirstLine + lines, 0, last);
  ShowView();
}

void ZoomAroundCentre(double factor) {
  if (Viewer.view == ViewKind::Table) {
    return;
  }
  const ViewRanges drawn = DrawnRanges();
  ChangeRanges(ZoomedAround(drawn, (drawn.x.low + drawn.x.high) / 2, factor));
}

// In the table this means going back to the first line; in a plot both axes follow the data again.
void FitAll() {
  if (Viewer.view == ViewKind::Table) {
    Viewer.tableFirstLine = 0;
    ShowView();
    return;
  }
  ChangeRanges(FittedRanges());
}

// --- Reading ---

void ReadNews(bool catchingUp) {
  bool changed = false;
  // A problem is shown for as long as it recurs: each round clears it, and a read that fails again
  // sets it again.
  Viewer.readProblem.clear();
  for (ViewerFile& file : Viewer.files) {
    const DataReadResult result = ReadDataFileNews(
        file.path.c_str(), file.contents, DataReadLimits{kPieceBytesPerTick}, &Viewer.readProblem);
    // Called on its own line and not inside the condition, where a file that had grown would
    // short-circuit it and leave the record unread.
    const bool recordChanged = RereadRecord(file);
    if (result == DataReadResult::Grown || result == DataReadResult::Reread || recordChanged) {
      Resummarise(file);
      changed = true;
    }
  }
  const bool more = AnyMoreToRead();
  // Files with more waiting are read on the fast timer, one bounded piece a tick, so that the
  // window can handle input between pieces. A follow tick may come here while that timer is
  // running; SetTimer with the same id replaces it and does not add a second.
  if (more && !catchingUp) {
    Viewer.catchUpTicks = 0;
    SetTimer(Viewer.window, kCatchUpTimerId, kCatchUpMilliseconds, nullptr);
  } else if (!more && catchingUp) {
    KillTimer(Viewer.window, kCatchUpTimerId);
  }
  // The counter moves only if something changed and more is waiting, so the tenth, twentieth and
  // so on of such ticks redraw. With nothing left to read any change redraws at once, so the end
  // of a file is not held back. Otherwise only the row count is renewed.
  const bool redraw = changed && (!more || ++Viewer.catchUpTicks % kCatchUpRedrawTicks == 0);
  if (redraw) {
    ShowView();
  } else {
    ShowStatus();
  }
}

// --- Readout ---

std::string VoltageReadout(double hours, double millivolts) {
  std::string text = "t " + Fixed(hours, 4) + " h, pointer " + Fixed(millivolts, 1) + " mV";
  for (const ViewerFile& file : Viewer.files) {
    std::size_t row = 0;
    // A file without rows has no nearest row and is left out of the text.
    if (!NearestRow(file, hours, row)) {
      continue;
    }
    const DataRow& nearest = file.contents.rows[row];
    text += "; ";
    if (Viewer.files.size() > 1) {
      text += file.name + " ";
    }
    text += "Uc " + Fixed(Hundredths(nearest.uc), 2) + " Uw " + Fixed(Hundredths(nearest.uw), 2) +
            " mV, I " + Fixed(Hundredths(nearest.current), 2) + " mA";
    const int step = StepOfRow(file.contents, row);
    // A negative index means the row belongs to no step, and then the cycle is left out too. Step
    // indexes count from zero, the text from one.
    if (step >= 0) {
      text += ", cycle " + std::to_string(CycleNumberOfRow(file.contents, row)) + " step " +
              std::to_string(step + 1);
    }
  }
  return text;
}

// Describes the cycle nearest to the pointer in each file that has one. Values are given in mAh
// whatever unit the axis shows.
std::string CapacityReadout(double cycleNumber) {
  std::string text;
  for (const ViewerFile& file : Viewer.files) {
    const CycleSummary* cycle = NearestCycle(file, cycleNumber);
    if (cycle == nullptr) {
      continue;
    }
    text += text.empty() ? "" : "; ";
    if (Viewer.files.size() > 1) {
      text += file.name + " ";
    }
    text += "cycle " + std::to_string(cycle->number) + ": charge " +
            Fixed(cycle->capacity.chargeMah, 3) + " mAh, discharge " +
            Fixed(cycle->capacity.dischargeMah, 3) + " mAh";
    // The efficiency is left out until it is final, so that a passing value is not read as a
    // result.
    if (HasFinalEfficiency(*cycle)) {
      text += ", CE " + Fixed(cycle->coulombicEfficiency, 2) + " %";
    }
    text += cycle->complete ? "" : " (running)";
  }
  return text;
}

// Outside the plot the last text stays. Pixels become data values through the axes of
// Viewer.picture, so the picture and the size must come from the same ShowView.
void ShowReadout(POINT point) {
  const PlotArea area = PlotAreaOf(Viewer.width, Viewer.height);
  if (Viewer.view == ViewKind::Table || point.x < area.left || point.x > area.right ||
      point.y < area.top || point.y > area.bottom) {
    return;
  }
  const double x = DataX(area, Viewer.picture.x, point.x);
  const double y = DataY(area, Viewer.picture.left, point.y);
  // The capacity view looks up a cycle by x alone; the height of the pointer does not matter
  // there.
  const std::string text =
      Viewer.view == ViewKind::Voltage ? VoltageReadout(x, y) : CapacityReadout(x);
  ShowText(kReadoutText, text);
}

// --- Mouse and keys ---

// A point of the window's client area in the picture's pixels.
POINT InPicture(LPARAM lParam) {
  // With the picture at (6, 34), the client point (100, 134) becomes (94, 100). Points left of or
  // above the picture come out negative, and callers have to allow for that.
  const RECT area = PictureRect();
  return POINT{GET_X_LPARAM(lParam) - area.left, GET_Y_LPARAM(lParam) - area.top};
}

// The edges count as inside. The table never does, so no drag can start there.
bool InsidePlot(POINT point) {
  const PlotArea area = PlotAreaOf(Viewer.width, Viewer.height);
  return Viewer.view != ViewKind::Table && point.x >= area.left && point.x <= area.right &&
         point.y >= area.top && point.y <= area.bottom;
}

void MouseDown(LPARAM lParam) {
  const POINT point = InPicture(lParam);
  if (InsidePlot(point)) {
    Viewer.dragging = true;
    Viewer.dragFrom = point;
    Viewer.dragTo = point;
  }
}

void MouseMove(WPARAM keys, LPARAM lParam) {
  const POINT point = InPicture(lParam);
  // Remembered so that ShowView can renew the readout when new rows arrive or the zoom changes
  // while the mouse is at rest.
  Viewer.pointerKnown = true;
  Viewer.pointer = point;
  ShowReadout(point);
  if (Viewer.dragging && (keys & MK_LBUTTON) != 0) {
    Viewer.dragTo = point;
    // Only the stored pixels are copied and shown again; building the picture anew for each mouse
    // move would read through the rows every time.
    ShowPixels();
  }
}

void MouseUp(LPARAM lParam) {
  if (!Viewer.dragging) {
    return;
  }
  // Cleared first, so that whichever redraw follows leaves the rectangle out.
  Viewer.dragging = false;
  Viewer.dragTo = InPicture(lParam);
  const ViewRanges drawn = DrawnRanges();
  const ViewRanges zoomed =
      ZoomedToRectangle(drawn, PlotAreaOf(Viewer.width, Viewer.height), Viewer.dragFrom.x,
                        Viewer.dragFrom.y, Viewer.dragTo.x, Viewer.dragTo.y);
  // Unchanged ranges mean that the rectangle gave no zoom. The stored ranges are then left alone
  // and the plain pixels suffice to take the rectangle off the screen.
  if (zoomed.fitX == drawn.fitX && zoomed.fitY == drawn.fitY && zoomed.x.low == drawn.x.low &&
      zoomed.x.high == drawn.x.high) {
    ShowPixels();
    return;
  }
  ChangeRanges(zoomed);
}

void Wheel(WPARAM wParam, LPARAM lParam) {
  // WM_MOUSEWHEEL gives screen coordinates, unlike the other mouse messages, so they are converted
  // before InPicture can use them.
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(Viewer.window, &point);
  // May be a fraction, since fine wheels send less than WHEEL_DELTA: 60 is half a notch and zooms
  // by about 1.118.
  const double notches = static_cast<double>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
  if (Viewer.view == ViewKind::Table) {
    // Turning the wheel away from the user is positive and moves towards the first line, hence the
    // minus: one notch gives -3 lines. The cast drops fractions, so half a notch moves one line.
    ScrollTable(static_cast<int>(-notches * kWheelLines));
    return;
  }
  // Packed like an ordinary mouse message. InPicture reads both halves as signed, so negative
  // coordinates survive the trip through WORD.
  const POINT inPicture =
      InPicture(MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
  const PlotArea area = PlotAreaOf(Viewer.width, Viewer.height);
  // Beside the plot the zoom is centred on its nearer edge, not on a value outside the axis.
  const double centre = DataX(area, Viewer.picture.x,
                              std::clamp<double>(inPicture.x, area.left, area.right));
  ChangeRanges(ZoomedAround(DrawnRanges(), centre, std::pow(kWheelZoom, notches)));
}

void Key(WPARAM key) {
  const bool table = Viewer.view == ViewKind::Table;
  const int page = TableLinesShown(Viewer.height);
  switch (key) {
    case VK_OEM_PLUS:
    case VK_ADD: ZoomAroundCentre(kZoomFactor); break;
    case VK_OEM_MINUS:
    case VK_SUBTRACT: ZoomAroundCentre(1.0 / kZoomFactor); break;
    case VK_LEFT:
    case VK_RIGHT:
      if (!table)
        ChangeRanges(PannedX(DrawnRanges(), key == VK_LEFT ? -kPanFraction : kPanFraction));
      break;
    case VK_UP:
    case VK_DOWN:
      if (table) {
        ScrollTable(key == VK_UP ? -1 : 1);
      } else {
        ChangeRanges(PannedY(DrawnRanges(), key == VK_UP ? kPanFraction : -kPanFraction));
      }
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (table) ScrollTable(key == VK_PRIOR ? -page : page);
      break;
    case VK_END:
      // 1 << 30 is more than any real line count, yet leaves room in an int for the current first
      // line to be added; ScrollTable then clamps to the last page.
      if (table) ScrollTable(1 << 30);
      break;
    case VK_HOME: FitAll(); break;
    default: break;
  }
}

// --- Files and exports ---

std::string FolderOfPath(const std::string& path) {
  // "data/run.tlv" gives "data"; a bare name gives an empty string.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The first file's name with `extension` in place of its own.
std::string SuggestedName(const char* extension) {
  std::string name = Viewer.files.empty() ? "plotan" : Viewer.files.front().path;
  // "data/run.1.tlv" with ".csv" becomes "run.1.csv": only the last extension goes. A name whose
  // only dot comes first, such as ".run", is kept whole and becomes ".run.csv". Without files the
  // name is "plotan".
  name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    name.erase(dot);
  }
  return name + extension;
}

bool AskPath(bool opening, const char* filter, const char* extension, char (&path)[MAX_PATH]) {
  // The dialog reads this buffer as the name to start with and writes the chosen path into it, so
  // it must hold a terminated string, if only an empty one. As `path` is a reference to an array,
  // sizeof is its full MAX_PATH bytes.
  std::snprintf(path, sizeof path, "%s", opening ? "" : SuggestedName(extension).c_str());
  // A named local, because the dialog structure keeps only a pointer to its text until the call
  // below returns.
  const std::string folder = Viewer.files.empty() ? "" : FolderOfPath(Viewer.files.front().path);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = Viewer.window;
  // Pairs of description and pattern, each ended by a zero byte, with one more zero after the last
  // pair. The string literals end in \0 and supply the final zero through their own terminator.
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = folder.c_str();
  if (opening) {
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    return GetOpenFileNameA(&dialog) != FALSE;
  }
  dialog.lpstrDefExt = extension + 1;
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  return GetSaveFileNameA(&dialog) != FALSE;
}

void ReportProblem(const std::string& problem) {
  MessageBoxA(Viewer.window, CodePageFromUtf8(DisplayText(problem).c_str()).c_str(),
              kMessageTitle, MB_OK | MB_ICONERROR);
}

// "plotan - " and the files' paths, as the window layer's single-byte text.
std::string WindowTitle(const std::vector<ViewerFile>& files) {
  std::string title = "plotan";
  for (std::size_t index = 0; index < files.size(); ++index) {
    title += (index == 0 ? " - " : ", ") + DisplayText(files[index].path);
  }
  return CodePageFromUtf8(title.c_str());
}

void AddFile() {
  char path[MAX_PATH];
  if (!AskPath(true, "Data Files (*.tlv;*.dat;*.txt)\0*.tlv;*.dat;*.txt\0All Files (*.*)\0*.*\0",
               "", path)) {
    return;
  }
  // The file is read into a separate vector, so that a failure leaves the window's files as they
  // were.
  std::vector<ViewerFile> opened;
  std::string problem;
  if (!ReadViewerFiles({path}, FileReading::FirstPiece, opened, problem)) {
    ReportProblem(problem);
    return;
  }
  // The size before push_back is the new file's index, so its colour must be chosen before it is
  // added.
  opened.front().colour = FileColour(Viewer.files.size());
  Viewer.files.push_back(std::move(opened.front()));
  SetWindowTextA(Viewer.window, WindowTitle(Viewer.files).c_str());
  // Both plots are fitted again, since the new file's data may lie outside the ranges zoomed to
  // before.
  Viewer.voltageRanges = FittedRanges();
  Viewer.capacityRanges = FittedRanges();
  // Starts the catch-up timer if the first piece was not the whole file. It may renew only the
  // status, so ShowView still has to follow to draw the new file.
  ReadNews(false);
  ShowView();
}

void ExportPicture(PictureFormat format) {
  static constexpr struct {
    PictureFormat format;
    const char* filter;
    const char* extension;
  } kFormats[] = {{PictureFormat::Png, "PNG pictures (*.png)\0*.png\0", ".png"},
                  {PictureFormat::Svg, "SVG drawings (*.svg)\0*.svg\0", ".svg"},
                  {PictureFormat::Pdf, "PDF documents (*.pdf)\0*.pdf\0", ".pdf"}};
  // The result is used without a test for the end, so every format that Command passes must have a
  // row in kFormats.
  const auto& kind = *std::find_if(std::begin(kFormats), std::end(kFormats),
                                   [format](const auto& entry) { return entry.format == format; });
  char path[MAX_PATH];
  if (!AskPath(false, kind.filter, kind.extension, path)) {
    return;
  }
  std::string problem;
  // Drawn after the dialog has closed, from the state as it is then and at the window's size. The
  // drag rectangle is not part of the drawing and is never exported.
  if (!WritePicture(path, format, Viewer.width, Viewer.height,
                    ViewDrawing(Viewer.files, Viewer.view, Viewer.picture, Viewer.tableFirstLine,
                                Viewer.width, Viewer.height),
                    &problem)) {
    ReportProblem(problem);
  }
}

void ExportTable(bool summary) {
  // Only the first file is exported, so without one there is nothing to write.
  if (Viewer.files.empty()) {
    return;
  }
  char path[MAX_PATH];
  if (!AskPath(false, "CSV tables (*.csv)\0*.csv\0", summary ? "-summary.csv" : ".csv", path)) {
    return;
  }
  // Taken after the dialog: its message loop still delivers the window's timers, and ReadNews may
  // have changed the file while it was open.
  const ViewerFile& file = Viewer.files.front();
  std::string problem;
  // A file without a record passes a null pointer.
  const bool written = summary ? WriteSummaryCsv(path, file.summary, &problem,
                                                 file.record ? &*file.record : nullptr)
                               : WriteRowsCsv(path, file.contents, &problem);
  if (!written) {
    ReportProblem(problem);
  }
}

void Command(int id) {
  switch (id) {
    case kVoltageViewButton: ChooseView(ViewKind::Voltage); break;
    case kCapacityViewButton: ChooseView(ViewKind::Capacity); break;
    case kTableViewButton: ChooseView(ViewKind::Table); break;
    case kFitAllButton: FitAll(); break;
    case kZoomInButton: ZoomAroundCentre(kZoomFactor); break;
    case kZoomOutButton: ZoomAroundCentre(1.0 / kZoomFactor); break;
    case kAddFileButton: AddFile(); break;
    case kExportPngButton: ExportPicture(PictureFormat::Png); break;
    case kExportSvgButton: ExportPicture(PictureFormat::Svg); break;
    case kExportPdfButton: ExportPicture(PictureFormat::Pdf); break;
    case kExportCsvButton: ExportTable(false); break;
    case kExportSummaryButton: ExportTable(true); break;
    case kCapacityUnitButton: NextCapacityUnit(); break;
    default: break;
  }
}

// --- The window ---

HWND MakeChild(const char* className, const char* text, int id, RECT place, DWORD style) {
  // Viewer.window must be set by now, as it is the parent. For a child window the menu argument
  // carries its id, by which Control finds it again.
  const HWND made = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, place.left,
                                    place.top, place.right - place.left, place.bottom - place.top,
                                    Viewer.window,
                                    reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)),
                                    GetModuleHandleA(nullptr), nullptr);
  SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return made;
}

// In a client area 900 wide the split is at 600: the readout runs from 6 to 594 and the status
// from 600 to 894. The status stays at least one pixel wide in a very narrow window.
RECT StatusRect(bool readout) {
  RECT client{};
  GetClientRect(Viewer.window, &client);
  const LONG top = client.bottom - kStatusHeight - kGap;
  const LONG middle = std::max<LONG>(kGap, client.right * 2 / 3);
  return readout
             ? RECT{kGap, top, middle - kGap, top + kStatusHeight}
             : RECT{middle, top, std::max(middle + 1, client.right - kGap), top + kStatusHeight};
}

void CreateControls() {
  for (const ControlLayout& button : kButtons) {
    MakeChild(WC_BUTTONA, button.text, button.id,
              RECT{button.x, kButtonTop, button.x + button.width, kButtonTop + kButtonHeight},
              BS_PUSHBUTTON);
  }
  MakeChild(WC_STATICA, "", kReadoutText, StatusRect(true), SS_LEFT | SS_NOPREFIX);
  MakeChild(WC_STATICA, "", kStatusText, StatusRect(false), SS_RIGHT | SS_NOPREFIX);
  // A static control without SS_NOTIFY lets the mouse through to its parent, so the window itself
  // gets the presses and moves made over the picture.
  MakeChild(WC_STATICA, "", kPlotPicture, PictureRect(), SS_BITMAP);
}

// Moves the three controls whose place depends on the window's size; the buttons stay where they
// were made.
void PlaceControls() {
  const auto place = [](int id, RECT rect) {
    MoveWindow(Control(id), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               TRUE);
  };
  place(kReadoutText, StatusRect(true));
  place(kStatusText, StatusRect(false));
  place(kPlotPicture, PictureRect());
}

void AskForFirstFile() {
  AddFile();
  // No file here means that the dialog was cancelled or the file refused, and an empty viewer is
  // closed.
  if (Viewer.files.empty()) {
    DestroyWindow(Viewer.window);
  }
}

LRESULT ViewerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // CreateWindowExA has not returned yet, so the handle must be stored here before the calls
      // below use it.
      Viewer.window = window;
      CreateControls();
      SetTimer(window, kFollowTimerId, kFollowMilliseconds, nullptr);
      if (Viewer.files.empty()) {
        PostMessageA(window, kAskForFileMessage, 0, 0);
      }
      ReadNews(false);
      ShowView();
      return 0;
    case WM_SIZE:
      // A minimised window has no client area worth drawing. The second test covers a size message
      // that comes before WM_CREATE has stored the handle.
      if (wParam != SIZE_MINIMIZED && Viewer.window != nullptr) {
        PlaceControls();
        ShowView();
      }
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        Command(LOWORD(wParam));
      }
      return 0;
    case WM_TIMER:
      if (wParam == kFollowTimerId || wParam == kCatchUpTimerId) {
        ReadNews(wParam == kCatchUpTimerId);
      }
      return 0;
    case WM_LBUTTONDOWN: MouseDown(lParam); return 0;
    case WM_MOUSEMOVE: MouseMove(wParam, lParam); return 0;
    case WM_LBUTTONUP: MouseUp(lParam); return 0;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click arrives as this message and not as WM_LBUTTONDOWN, so
      // it starts no drag, and the release that follows finds `dragging` false and does nothing.
      Viewer.dragging = false;
      FitAll();
      return 0;
    case WM_MOUSEWHEEL: Wheel(wParam, lParam); return 0;
    case WM_KEYDOWN: Key(wParam); return 0;
    case kAskForFileMessage: AskForFirstFile(); return 0;
    case WM_DESTROY:
      KillTimer(window, kFollowTimerId);
      KillTimer(window, kCatchUpTimerId);
      // Must come before the state is reset, which would lose the handle. The reset also frees the
      // files and clears Viewer.window.
      if (Viewer.bitmap != nullptr) {
        DeleteObject(Viewer.bitmap);
      }
      Viewer = ViewerState{};
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

void RegisterViewerClass() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // Without this style Windows sends two plain presses and never WM_LBUTTONDBLCLK, and fitting by
  // double click would stop working.
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = ViewerProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A class brush may be given as a system colour index plus one, so that index 0 is not taken for
  // no brush.
  windowClass.hbrBackground =
      reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kClassName;
  RegisterClassExA(&windowClass);
}

}  // namespace

HWND OpenViewerWindow(std::vector<ViewerFile> files) {
  // A second registration fails harmlessly: the class is there either way.
  RegisterViewerClass();
  Viewer = ViewerState{};
  // WM_CREATE runs inside CreateWindowExA and decides from the files whether to ask for one, so
  // they must be in place before that call.
  Viewer.files = std::move(files);
  const HWND window = CreateWindowExA(0, kClassName, WindowTitle(Viewer.files).c_str(),
                                      WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                      kWindowWidth, kWindowHeight, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  if (window != nullptr) {
    ShowWindow(window, SW_SHOWDEFAULT);
  }
  return window;
}

int RunViewerLoop() {
  MSG message{};
  // GetMessageA returns 0 for WM_QUIT and -1 for an error; comparing with 0 ends the loop on both.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}
