// The offer to resume the runs that the profile's store holds as running
// when a main window opens for it: one Yes/No box lists them (with the bytes
// a power cut took from a file's end, and a clock behind the run's last
// row), with one line on those that cannot be resumed (data file gone or cut
// inside a row, a run halted on a safety limit).
// Nothing starts unless the operator answers Yes.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

// Posted by the main window to itself once it is shown.
inline constexpr UINT kOfferResumeMessage = WM_APP + 1;

inline constexpr char kResumeTitle[] = "Telvorant Resume";

// Shows the window's row of a resumed channel as running in `fileTitle`.
using ShowResumedProc = void (*)(HWND window, int16_t channel, const char* fileTitle);

// Offers the saved runs of channels 1..channel count of the profile in use;
// Yes resumes each offered one into its data file, No (and any answer, for
// those not offered) clears the saved states; a box closed unanswered (the
// program ending on a signal) leaves them all.
void OfferResume(HWND window, ShowResumedProc showResumed);
