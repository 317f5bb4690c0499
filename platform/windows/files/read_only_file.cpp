// Windows: read-only files by name through the C runtime's descriptors; kind
// and size from its stat, identity (volume and file index) and reads at an
// offset through the system's handle, so that no reader keeps a file
// position of its own. Sharing for reading, writing and deletion, so the
// program that writes the file never finds it locked.
#include "platform/files/read_only_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win_types.h"

namespace {

// Opens a file for reading under a C runtime descriptor, records its kind, size and identity, and
// reads bytes at offsets the caller gives. OpenReadOnlyFile fills the ReadOnlyFile that ReadFileAt
// and CloseReadOnlyFile then take. A folder counts as opened although no handle is made for it,
// and ReadFileAt answers -1 for whatever is not a regular file.
ReadOnlyFileKind KindOf(unsigned short mode) {
  if ((mode & _S_IFMT) == _S_IFREG) return ReadOnlyFileKind::Regular;
  if ((mode & _S_IFMT) == _S_IFDIR) return ReadOnlyFileKind::Folder;
  if ((mode & _S_IFMT) == _S_IFCHR) return ReadOnlyFileKind::Device;
  return ReadOnlyFileKind::Other;
}

HANDLE SystemHandleOf(int descriptor) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

}  // namespace

bool OpenReadOnlyFile(const char* path, ReadOnlyFile& file, std::string* problem) {
  file = ReadOnlyFile{};
  // CreateFileA without FILE_FLAG_BACKUP_SEMANTICS cannot open a folder, so a folder is recognised
  // by its attributes first.
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    file.kind = ReadOnlyFileKind::Folder;
    return true;
  }
  const HANDLE handle = CreateFileA(path, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // On success the descriptor owns the handle: _close ends both, and CloseHandle must not be
  // called on it.
  const int descriptor = handle == INVALID_HANDLE_VALUE
                             ? -1
                             : _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
  struct _stat64 facts {};
  if (descriptor < 0 || _fstat64(descriptor, &facts) != 0) {
    const bool missing = GetLastError() == ERROR_FILE_NOT_FOUND ||
                         GetLastError() == ERROR_PATH_NOT_FOUND;
    *problem = std::string(path) + ": " + std::strerror(missing ? ENOENT : EACCES);
    if (descriptor >= 0) {
      _close(descriptor);
    }
    return false;
  }
  file.descriptor = descriptor;
  file.kind = KindOf(facts.st_mode);
  file.size =
      file.kind == ReadOnlyFileKind::Regular ? static_cast<std::uint64_t>(facts.st_size) : 0;
  BY_HANDLE_FILE_INFORMATION identity{};
  if (GetFileInformationByHandle(handle, &identity)) {
    file.device = identity.dwVolumeSerialNumber;
    // Widened before the shift, since shifting 32 bits by 32 is undefined: high 2 and low 5 give
    // 0x200000005.
    file.inode = (std::uint64_t{identity.nFileIndexHigh} << 32) | identity.nFileIndexLow;
  }
  return true;
}

// A result below `count` means the file ended there; a read error gives -1 even when earlier
// rounds had filled part of the buffer.
long long ReadFileAt(const ReadOnlyFile& file, std::uint64_t offset, char* buffer,
                     std::size_t count) {
  if (file.kind != ReadOnlyFileKind::Regular) {
    return -1;
  }
  std::size_t done = 0;
  while (done < count) {
    const std::uint64_t at = offset + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(SystemHandleOf(file.descriptor), buffer + done, wanted, &got, &where)) {
      // A read whose OVERLAPPED offset lies at or past the end fails with this code, so it ends
      // the loop like a read of 0 bytes.
      if (GetLastError() == ERROR_HANDLE_EOF) {
        break;
      }
      return -1;
    }
    if (got == 0) {
      break;
    }
    done += got;
  }
  return static_cast<long long>(done);
}

void CloseReadOnlyFile(ReadOnlyFile& file) {
  if (file.descriptor >= 0) {
    _close(file.descriptor);
  }
  file.descriptor = -1;
}
