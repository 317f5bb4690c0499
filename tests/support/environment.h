// The environment set the same way on every system, and the variable that
// puts the user's state folder below a folder of the test's choosing.
#pragma once

#include <stdlib.h>

#include <string>

#ifdef _WIN32
inline constexpr char kStateHomeVariable[] = "LOCALAPPDATA";
inline constexpr char kStateFolderName[] = "\\Telvorant";
inline void SetEnvironment(const char* name, const char* value) { _putenv_s(name, value); }
inline void UnsetEnvironment(const char* name) { _putenv_s(name, ""); }
#else
inline constexpr char kStateHomeVariable[] = "XDG_STATE_HOME";
inline constexpr char kStateFolderName[] = "/telvorant";
inline void SetEnvironment(const char* name, const char* value) { setenv(name, value, 1); }
inline void UnsetEnvironment(const char* name) { unsetenv(name); }
#endif

// The state folder while kStateHomeVariable names `home`.
inline std::string StateFolderBelow(const std::string& home) { return home + kStateFolderName; }
