// Files a person names for the program to read or write whole (a regedit
// export to or from Windows, a deleted profile kept): a FIFO, a device or a
// folder is refused at once instead of waited on or read without end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The whole regular file `path` of at most `largest` bytes. False with
// `problem` set ("not a regular file", "larger than 64 MiB", the system's
// reason) otherwise.
bool ReadTransferFile(const char* path, std::uint64_t largest, std::string& bytes,
                      std::string& problem);

// Writes `bytes` over the regular file `path`, made when missing. Refused
// with `problem` set for anything but a regular file, and for the file
// `guarded` names, the same file through any link or name ("it is
// <guardedWhat> itself").
bool WriteTransferFile(const char* path, const std::string& guarded, const char* guardedWhat,
                       const std::string& bytes, std::string& problem);

// A new file `path` readable and writable by its owner only from the moment
// it exists, holding `bytes`. False with errno set (EEXIST when the name is
// taken) when it cannot be made or written whole.
bool WriteNewPrivateFile(const std::filesystem::path& path, const std::string& bytes);
