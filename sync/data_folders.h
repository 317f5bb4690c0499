// The folders whose data files are followed: each found once at the start
// as an absolute path, listed again at every pass.
#pragma once

#include <string>
#include <vector>

// The folder as an absolute path without links; false with `problem` set
// when it does not exist or is not a folder.
bool FindFolder(const std::string& folder, std::string& absolute, std::string& problem);

// The paths of the files in `folder` (not those in folders below it), in
// name order; false with `problem` set when it cannot be read.
bool ListFolderFiles(const std::string& folder, std::vector<std::string>& paths,
                     std::string& problem);

// A file's path as the database keeps it, in its text encoding (UTF-8): the
// path itself when it is UTF-8, else the path with each byte outside a UTF-8
// character written as \xHH and each backslash as \\, so that no name stops
// its file, or the others, from being stored.
std::string StoredPathOf(const std::string& path);
