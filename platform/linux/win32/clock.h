// Linux: the tick counter, sleep and the calendar clocks.
#pragma once

#include "platform/win_types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// Milliseconds since an arbitrary start, wrapping at 2^32.
DWORD GetTickCount();
// Suspends the thread for at least `milliseconds`.
void Sleep(DWORD milliseconds);
// The current time in UTC.
void GetSystemTime(LPSYSTEMTIME time);
// The current time in the local time zone.
void GetLocalTime(LPSYSTEMTIME time);
