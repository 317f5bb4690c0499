// Texts of at most a sink text's capacity, built by appending words and
// numbers in the formats of the data file: plain integers, integers
// right-aligned in w characters (Iw) and two-decimal fixed point right-aligned
// in w characters (Fw.2). Fixed storage, so the sample path allocates nothing.
#pragma once

#include <cstdint>

#include "engine/engine_sinks.h"

struct SinkText {
  char text[kSinkTextCapacity + 1];
  int length;
};

// An empty text.
SinkText EmptySinkText();

// Each append keeps what fits into the capacity and drops the rest.
void AppendWord(SinkText& out, const char* word);
// Decimal, no leading zeros or spaces; 64 bits, so a tick count past 2^31
// (24.8 days) stays positive.
void AppendPlain(SinkText& out, int64_t value);
// Iw: right-aligned with spaces in `width` characters, wider when it must be.
void AppendInteger(SinkText& out, int32_t value, int width);
// Fw.2: rounded to two decimals, "-" for negatives, right-aligned with spaces
// in `width` characters, wider when it must be.
void AppendFixed2(SinkText& out, double value, int width);
// CR LF.
void AppendLineEnd(SinkText& out);
