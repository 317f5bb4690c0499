// The main window's control identifiers: a channel row's controls are the
// channel times the row stride plus their column; the window's own controls
// lie between the rows' numbers.
#pragma once

inline constexpr int kRowIdStride = 100;

constexpr int RowControlId(int channel, int column) { return kRowIdStride * channel + column; }

// A row's columns, in the order of its controls.
inline constexpr int kCycleColumn = 1;
inline constexpr int kTimeColumn = 2;
inline constexpr int kCurrentColumn = 3;
inline constexpr int kUcColumn = 4;
inline constexpr int kUwColumn = 5;
inline constexpr int kStepColumn = 6;
inline constexpr int kFileColumn = 7;
inline constexpr int kSetupColumn = 8;
inline constexpr int kStartButtonColumn = 9;
inline constexpr int kStopButtonColumn = 10;
inline constexpr int kNextButtonColumn = 11;
inline constexpr int kViewColumn = 12;

inline constexpr int kErrorsButtonId = 190;
inline constexpr int kAboutButtonId = 191;
inline constexpr int kStatusBarId = 195;
inline constexpr int kLinkPictureId = 200;
