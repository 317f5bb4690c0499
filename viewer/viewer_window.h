// The viewer's window: three views (voltage, capacity in one of three units,
// cycle table) chosen by buttons and drawn as one bitmap that fills the resizable window; zoom by a
// dragged rectangle, the wheel, buttons and keys; a pointer readout; exports;
// files added by the open dialog; and a timer that reads growing files in
// bounded pieces.
#pragma once

#include <string>
#include <vector>

#include "platform/window/window.h"
#include "viewer/viewer_files.h"

inline constexpr int kVoltageViewButton = 1;
inline constexpr int kCapacityViewButton = 2;
inline constexpr int kTableViewButton = 3;
inline constexpr int kFitAllButton = 4;
inline constexpr int kZoomInButton = 5;
inline constexpr int kZoomOutButton = 6;
inline constexpr int kAddFileButton = 7;
inline constexpr int kExportPngButton = 8;
inline constexpr int kExportSvgButton = 9;
inline constexpr int kExportPdfButton = 10;
inline constexpr int kExportCsvButton = 11;
inline constexpr int kExportSummaryButton = 12;
inline constexpr int kReadoutText = 13;
inline constexpr int kStatusText = 14;
inline constexpr int kPlotPicture = 15;
// Shows the capacity view's unit and moves it on: mAh, mAh/g, % of nominal.
inline constexpr int kCapacityUnitButton = 16;
inline constexpr UINT_PTR kFollowTimerId = 1;
inline constexpr UINT kFollowMilliseconds = 1000;
inline constexpr UINT_PTR kCatchUpTimerId = 2;
inline constexpr UINT kCatchUpMilliseconds = 1;
// The most a timer tick reads of one file.
inline constexpr std::size_t kPieceBytesPerTick = 4 << 20;

// Opens the window on `files` (read as FileReading::FirstPiece, so that a
// file that cannot be shown is refused before any window opens) under the
// current renderer and shows it; with no file it asks for one first. NULL when the window cannot be
// made. One viewer window at a time.
HWND OpenViewerWindow(std::vector<ViewerFile> files);
// The message loop until the viewer window is closed; the exit code.
int RunViewerLoop();
