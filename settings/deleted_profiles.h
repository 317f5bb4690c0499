// A deleted profile can come back: before the profile list deletes one, it
// is written as a Version 5.00 export file that --import-profiles reads, in
// $XDG_STATE_HOME/telvorant/deleted/ (~/.local/state without it), named for
// the profile and the local date and time; the newest 50 such files are
// kept.
#pragma once

#include <string>

inline constexpr size_t kDeletedProfilesKept = 50;

// The folder the files go to; empty when there is no home folder.
std::string DeletedProfilesFolder();

// Writes the profile of that name (the first found, as DeleteProfile finds
// it) to a new file and logs where; nothing when there is no such profile.
// The file's path, as the system's file calls take it, or empty when none
// was written.
std::string KeepDeletedProfile(const char* name);
