// Linux: what separates the folders of a path.
#pragma once

inline constexpr char kPathSeparators[] = "/";
inline constexpr char kPathSeparator = '/';
