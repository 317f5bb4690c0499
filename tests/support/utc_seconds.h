// Calendar fields in UTC as seconds since 1970, normalising the fields: the
// C library's timegm, which Windows' runtime calls _mkgmtime.
#pragma once

#include <ctime>

inline time_t UtcSeconds(tm& fields) {
#ifdef _WIN32
  return _mkgmtime(&fields);
#else
  return timegm(&fields);
#endif
}
