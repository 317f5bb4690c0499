// What a channel's program holds beyond ParamSetup's layout, kept beside it
// as one REG_SZ value "ParamExtra" + the channel number, so that ParamSetup
// keeps its bytes and an older program reads the same steps. The text is
// name=value words separated by blanks, each value as typed:
//
//   charge3=2000 count6=20 safetyUpper=4250 safetyLower=2500
//   safetyCurrent=1100 safetyCharge=2200 safetyTime=30h
//
// chargeN is step N's charge end (mAh), countN a Cycle step's count, the
// safety words the channel's safety limits. Only fields the step's kind uses
// are written; a program with none of them has no value. Names a reader does
// not know, and values its checks refuse, are passed over.
#pragma once

#include <cstddef>
#include <string>

#include "engine/channel_table.h"

inline constexpr char kProgramExtrasPrefix[] = "ParamExtra";
inline constexpr size_t kLargestProgramExtras = 4096;

// The value's text; empty when the program has nothing beyond ParamSetup.
std::string ProgramExtrasText(const NumberedArray<ProgramStep, kStepCount>& steps,
                              const SafetyLimits& safety);
// Clears every step's charge end and count and the safety limits, then
// takes those of `text`, checked against the kinds the steps have.
void ReadProgramExtras(const std::string& text, NumberedArray<ProgramStep, kStepCount>& steps,
                       SafetyLimits& safety);
