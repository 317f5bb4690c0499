// Files opened only to be read at any offset, as a reader that follows a
// growing file needs them: what kind of file a name is (a FIFO or a device is
// never opened for reading, so nothing blocks), its size and its identity, so
// that a file replaced under the same name is told apart from one that grew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class ReadOnlyFileKind { Regular, Folder, Fifo, Device, Other };

struct ReadOnlyFile {
  int descriptor = -1;
  ReadOnlyFileKind kind = ReadOnlyFileKind::Other;
  std::uint64_t size = 0;
  std::uint64_t device = 0;  // with `inode`: the same file, whatever its name
  std::uint64_t inode = 0;
};

// Opens `path` without blocking and finds its kind, size and identity. False
// with `problem` ("PATH: why") when the name cannot be opened or looked at;
// a file that is not regular opens with its kind set and nothing to read.
bool OpenReadOnlyFile(const char* path, ReadOnlyFile& file, std::string* problem);
// Up to `count` bytes from `offset`; the count read, or -1 on an error.
long long ReadFileAt(const ReadOnlyFile& file, std::uint64_t offset, char* buffer,
                     std::size_t count);
void CloseReadOnlyFile(ReadOnlyFile& file);
// "a folder", "a FIFO", "a device", "not a regular file".
const char* ReadOnlyFileKindText(ReadOnlyFileKind kind);
