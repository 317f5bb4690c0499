// Folders the layer's services keep their files in: the user's state folder
// (the event log, deleted profiles) and private folders made on demand.
#pragma once

#include <string>

// Whether `path` names a folder (a link to one counts).
bool IsFolder(const std::string& path);

// Creates each missing folder of `folder`, private to the user (0700). False,
// with errno set, when one is missing and cannot be made.
bool CreatePrivateFolders(const std::string& folder);

// `$XDG_STATE_HOME/telvorant`, or `~/.local/state/telvorant` where that is
// not an absolute path; empty without a home folder either.
std::string TelvorantStateFolder();
// `$XDG_CONFIG_HOME/telvorant`, or `~/.config/telvorant` where that is not an
// absolute path; empty without a home folder either.
std::string TelvorantConfigFolder();
