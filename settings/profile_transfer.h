// Profiles moved between stores and to and from Windows as regedit export
// files: the import merges a file's profiles into the store, the export
// writes the profile root key, or some of its profiles, as a file that
// Windows' regedit imports.
#pragma once

#include <string>
#include <vector>

#include "platform/registry/regedit_format.h"

// What a transfer tells the operator, and the program's exit status.
struct TransferReport {
  int status;                       // 0 done, 1 failed
  std::vector<std::string> output;  // lines for standard output
  std::vector<std::string> errors;  // lines for standard error
};

// A profile's name as a terminal shows it, in double quotes: UTF-8, control
// characters as '?'.
std::string ShownProfileName(const std::string& name);

// The export file of the named profiles (every profile, with the whole root
// key, when `names` is empty). A name no profile has goes to `missing`; the
// name of each profile written goes to `exported`.
std::string ProfileExportFile(const std::vector<std::string>& names, RegeditForm form,
                              std::vector<std::string>& exported,
                              std::vector<std::string>& missing);

// Writes ProfileExportFile to `file`; fails, writing nothing, when a named
// profile is missing.
TransferReport ExportProfiles(const char* file, const std::vector<std::string>& names,
                              RegeditForm form);

// Reads a regedit export in either form and merges the profiles under the
// profile root key into the store, each under a free number as a new profile
// gets. A profile whose name the store has already is replaced with
// `replace`, skipped otherwise. All of it is saved at once, or nothing.
TransferReport ImportProfiles(const char* file, bool replace);
