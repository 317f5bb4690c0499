// A channel's program set from a program file and printed as one, without a
// display: telvorant --profile NAME --set-program CHANNEL=FILE and
// --get-program CHANNEL.
#pragma once

#include <cstdint>

#include "settings/profile_transfer.h"

// Reads `file` and, when it is good, writes it into the profile as the
// program of `channel`, as the setup window's Set does. Refused while a
// running Telvorant has the profile open: its exit would write its own
// programs over this one.
TransferReport SetProgramFromFile(const char* profileName, int16_t channel, const char* file);
// The program of `channel` as program-file text, one output line a line.
TransferReport PrintProgram(const char* profileName, int16_t channel);

// Keeps the profile for this program until it ends or opens another one; false
// when another program has it open.
bool HoldProfileOpen(const char* profileName);
