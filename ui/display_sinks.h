// The sinks through which the run engine's reports reach the main window's
// controls by identifier, and their installation into the engine's slots.
#pragma once

#include <cstdint>

// Cells t, i, Uc and Uw of the channel's row.
void SampleSink(int16_t channel, const char* t, const char* i, const char* uc, const char* uw);
// Cells Cycle and Step of the channel's row.
void StepSink(int16_t channel, const char* cycle, const char* step);
// The link picture, then the port name in part 1 of the status bar; the
// notices hear of it.
void LinkSink(bool up, const char* portName);
// Part 2 of the status bar; the notices hear of a data file failing and
// written again.
void StatusSink(const char* message);

// Puts these four sinks and the data-file sink into the engine's slots, and
// the profile's run-state store into its run-state sink.
void InstallUserInterfaceSinks();
