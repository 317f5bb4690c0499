#include "viewer/viewer_window.h"

#include <cstdio>
#include <string>
#include <vector>

#include "viewer/csv_export.h"
#include "viewer/file_output.h"
#include "viewer/plot_drawing.h"
#include "viewer/png_writer.h"

namespace {

constexpr char kClassName[] = "PLOTANVIEWER";
constexpr char kMessageTitle[] = "plotan";
constexpr int kWindowWidth = 820;
constexpr int kWindowHeight = 560;
constexpr int kGap = 6;
constexpr int kButtonTop = 6;
constexpr int kButtonHeight = 22;
constexpr int kPlotTop = kButtonTop + kButtonHeight + kGap;
constexpr double kPanFraction = 0.25;

struct ControlLayout {
  const char* className;
  const char* text;
  int id;
  int x;
  int y;
  int width;
  int height;
  DWORD style;
};

constexpr ControlLayout kControls[] = {
    {WC_BUTTONA, "Zoom in", kZoomInButton, 6, kButtonTop, 64, kButtonHeight, BS_PUSHBUTTON},
    {WC_BUTTONA, "Zoom out", kZoomOutButton, 74, kButtonTop, 64, kButtonHeight, BS_PUSHBUTTON},
    {WC_BUTTONA, "<<", kPanLeftButton, 142, kButtonTop, 34, kButtonHeight, BS_PUSHBUTTON},
    {WC_BUTTONA, ">>", kPanRightButton, 180, kButtonTop, 34, kButtonHeight, BS_PUSHBUTTON},
    {WC_BUTTONA, "Fit all", kFitAllButton, 218, kButtonTop, 64, kButtonHeight, BS_PUSHBUTTON},
    {WC_BUTTONA, "Export PNG...", kExportPngButton, 292, kButtonTop, 92, kButtonHeight,
     BS_PUSHBUTTON},
    {WC_BUTTONA, "Export CSV...", kExportCsvButton, 388, kButtonTop, 92, kButtonHeight,
     BS_PUSHBUTTON},
    {WC_STATICA, "", kStatusText, 490, kButtonTop + 4, 310, kButtonHeight - 6,
     SS_LEFT | SS_NOPREFIX},
};

// The one viewer window's state.
struct ViewerState {
  HWND window = nullptr;
  std::string path;
  DataFileContents contents;
  PlotView view{0.0, 1.0};
  bool fitAll = true;  // the view follows the file as it grows
  std::string readProblem;
  HBITMAP bitmap = nullptr;
};

ViewerState Viewer;

RECT PlotRect() {
  RECT client{};
  GetClientRect(Viewer.window, &client);
  return RECT{kGap, kPlotTop, client.right - kGap, client.bottom - kGap};
}

Raster CurrentPlot() {
  const RECT area = PlotRect();
  return DrawPlot(Viewer.contents, Viewer.view, area.right - area.left, area.bottom - area.top,
                  PlotTitle(Viewer.contents, Viewer.path.c_str()));
}

void ShowStatus() {
  std::string status = std::to_string(Viewer.contents.rows.size()) + " rows";
  if (Viewer.contents.skippedLines > 0) {
    const int skipped = Viewer.contents.skippedLines;
    status += ", " + std::to_string(skipped) + (skipped == 1 ? " line" : " lines") + " skipped";
  }
  status += Viewer.fitAll ? ", following" : "";
  if (!Viewer.readProblem.empty()) {
    status += "; " + Viewer.readProblem;
  }
  SetDlgItemTextA(Viewer.window, kStatusText, status.c_str());
}

void ShowPlot() {
  if (Viewer.fitAll) {
    Viewer.view = FitAll(Viewer.contents);
  }
  const Raster plot = CurrentPlot();
  const HBITMAP bitmap = CreateBitmap(plot.width, plot.height, 1, 32, plot.pixels.data());
  if (bitmap != nullptr) {
    SendDlgItemMessageA(Viewer.window, kPlotPicture, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(bitmap));
    if (Viewer.bitmap != nullptr) {
      DeleteObject(Viewer.bitmap);
    }
    Viewer.bitmap = bitmap;
  }
  ShowStatus();
}

void FollowFile() {
  const DataReadResult result =
      ReadDataFile(Viewer.path.c_str(), Viewer.contents, &Viewer.readProblem);
  if (result == DataReadResult::Unreadable) {
    ShowStatus();
    return;
  }
  const bool problemCleared = !Viewer.readProblem.empty();
  Viewer.readProblem.clear();
  if (result != DataReadResult::Unchanged) {
    ShowPlot();
  } else if (problemCleared) {
    ShowStatus();
  }
}

void ChangeView(PlotView view) {
  Viewer.fitAll = false;
  Viewer.view = view;
  ShowPlot();
}

// The data file's name with `extension` in place of its own.
std::string SuggestedName(const char* extension) {
  const std::size_t slash = Viewer.path.rfind('/');
  std::string name = slash == std::string::npos ? Viewer.path : Viewer.path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    name.erase(dot);
  }
  return name + extension;
}

bool AskSavePath(const char* filter, const char* extension, char (&path)[MAX_PATH]) {
  const std::string name = SuggestedName(extension);
  std::snprintf(path, sizeof path, "%s", name.c_str());
  const std::size_t slash = Viewer.path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : Viewer.path.substr(0, slash);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = Viewer.window;
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = folder.c_str();
  dialog.lpstrDefExt = extension + 1;
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  return GetSaveFileNameA(&dialog) != FALSE;
}

void ReportExport(bool written, const std::string& problem) {
  if (!written) {
    MessageBoxA(Viewer.window, problem.c_str(), kMessageTitle, MB_OK | MB_ICONERROR);
  }
}

void ExportPng() {
  char path[MAX_PATH];
  if (!AskSavePath("PNG pictures (*.png)\0*.png\0", ".png", path)) {
    return;
  }
  const std::vector<uint8_t> png = EncodePng(CurrentPlot());
  std::string problem;
  ReportExport(WriteWholeFile(path, png.data(), png.size(), &problem), problem);
}

void ExportCsv() {
  char path[MAX_PATH];
  if (!AskSavePath("CSV tables (*.csv)\0*.csv\0", ".csv", path)) {
    return;
  }
  const std::string csv = CsvText(Viewer.contents);
  std::string problem;
  ReportExport(WriteWholeFile(path, csv.data(), csv.size(), &problem), problem);
}

void Command(int id) {
  switch (id) {
    case kZoomInButton: ChangeView(ZoomedIn(Viewer.view)); break;
    case kZoomOutButton: ChangeView(ZoomedOut(Viewer.view)); break;
    case kPanLeftButton: ChangeView(Panned(Viewer.view, -kPanFraction)); break;
    case kPanRightButton: ChangeView(Panned(Viewer.view, kPanFraction)); break;
    case kFitAllButton:
      Viewer.fitAll = true;
      ShowPlot();
      break;
    case kExportPngButton: ExportPng(); break;
    case kExportCsvButton: ExportCsv(); break;
    default: break;
  }
}

void CreateControls(HWND window) {
  const HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  RECT client{};
  GetClientRect(window, &client);
  for (const ControlLayout& control : kControls) {
    const HWND made =
        CreateWindowExA(0, control.className, control.text, WS_CHILD | WS_VISIBLE | control.style,
                        control.x, control.y, control.width, control.height, window,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(control.id)),
                        GetModuleHandleA(nullptr), nullptr);
    SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  CreateWindowExA(0, WC_STATICA, "", WS_CHILD | WS_VISIBLE | SS_BITMAP, kGap, kPlotTop,
                  client.right - 2 * kGap, client.bottom - kPlotTop - kGap, window,
                  reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kPlotPicture)),
                  GetModuleHandleA(nullptr), nullptr);
}

LRESULT ViewerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Viewer.window = window;
      CreateControls(window);
      ShowPlot();
      SetTimer(window, kFollowTimerId, kFollowMilliseconds, nullptr);
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        Command(LOWORD(wParam));
      }
      return 0;
    case WM_TIMER:
      if (wParam == kFollowTimerId) {
        FollowFile();
      }
      return 0;
    case WM_DESTROY:
      KillTimer(window, kFollowTimerId);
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
  windowClass.lpfnWndProc = ViewerProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground =
      reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = kClassName;
  RegisterClassExA(&windowClass);
}

}  // namespace

HWND OpenViewerWindow(const char* path, DataFileContents contents) {
  // A second registration fails harmlessly: the class is there either way.
  RegisterViewerClass();
  Viewer = ViewerState{};
  Viewer.path = path;
  Viewer.contents = std::move(contents);
  const std::string title = std::string("plotan - ") + path;
  const HWND window =
      CreateWindowExA(0, kClassName, title.c_str(), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                      CW_USEDEFAULT, CW_USEDEFAULT, kWindowWidth, kWindowHeight, nullptr, nullptr,
                      GetModuleHandleA(nullptr), nullptr);
  if (window != nullptr) {
    ShowWindow(window, SW_SHOWDEFAULT);
  }
  return window;
}

int RunViewerLoop() {
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}
