// The viewer's window: the plot as a bitmap, buttons to zoom, pan, fit and
// export, and a one-second timer that follows a file still being written.
#pragma once

#include "platform/window/window.h"
#include "viewer/data_file_reading.h"

inline constexpr int kZoomInButton = 1;
inline constexpr int kZoomOutButton = 2;
inline constexpr int kPanLeftButton = 3;
inline constexpr int kPanRightButton = 4;
inline constexpr int kFitAllButton = 5;
inline constexpr int kExportPngButton = 6;
inline constexpr int kExportCsvButton = 7;
inline constexpr int kStatusText = 8;
inline constexpr int kPlotPicture = 9;
inline constexpr UINT_PTR kFollowTimerId = 1;
inline constexpr UINT kFollowMilliseconds = 1000;

// Opens the window on the data file at `path`, read so far into `contents`,
// under the current renderer and shows it; NULL when the window cannot be
// made. One viewer window at a time.
HWND OpenViewerWindow(const char* path, DataFileContents contents);
// The message loop until the viewer window is closed; the exit code.
int RunViewerLoop();
