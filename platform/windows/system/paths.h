// Windows: what separates the folders of a path; the system takes both.
#pragma once

inline constexpr char kPathSeparators[] = "\\/";
inline constexpr char kPathSeparator = '\\';
