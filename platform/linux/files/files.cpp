// Regular files behind handles: open with a creation disposition, move the
// position, write everything, close. Device names go to the port map.
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/files/handle_table.h"
#include "platform/last_error.h"
#include "platform/serial/port_map.h"

namespace {

constexpr mode_t kNewFileMode = 0644;  // the process's umask still applies

int AccessFlags(DWORD desiredAccess) {
  const bool reads = (desiredAccess & GENERIC_READ) != 0;
  const bool writes = (desiredAccess & GENERIC_WRITE) != 0;
  if (reads && writes) {
    return O_RDWR;
  }
  return writes ? O_WRONLY : O_RDONLY;
}

// The open flags of a creation disposition; -1 for one this layer does not
// offer.
int DispositionFlags(DWORD creationDisposition) {
  switch (creationDisposition) {
    case CREATE_NEW:
      return O_CREAT | O_EXCL;
    case CREATE_ALWAYS:
      return O_CREAT | O_TRUNC;
    case OPEN_EXISTING:
      return 0;
    case OPEN_ALWAYS:
      return O_CREAT;
    default:
      return -1;
  }
}

HANDLE OpenRegularFile(LPCSTR fileName, DWORD desiredAccess, DWORD creationDisposition) {
  const int disposition = DispositionFlags(creationDisposition);
  if (disposition < 0) {
    return INVALID_HANDLE_VALUE;
  }
  int descriptor = -1;
  do {
    descriptor = open(fileName, AccessFlags(desiredAccess) | disposition | O_CLOEXEC, kNewFileMode);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    SetLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    SetLastErrorFromErrno(S_ISDIR(status.st_mode) ? EISDIR : errno);
    close(descriptor);
    return INVALID_HANDLE_VALUE;
  }
  return AddFileHandle(descriptor);
}

// With a high part the distance is one signed 64-bit value; without, the low
// part alone, signed.
long long MoveDistance(LONG distance, PLONG distanceHigh) {
  if (distanceHigh == nullptr) {
    return distance;
  }
  const std::uint64_t bits =
      (std::uint64_t{static_cast<DWORD>(*distanceHigh)} << 32) | static_cast<DWORD>(distance);
  return static_cast<long long>(bits);
}

off_t Origin(int descriptor, DWORD moveMethod) {
  switch (moveMethod) {
    case FILE_BEGIN:
      return 0;
    case FILE_CURRENT:
      return lseek(descriptor, 0, SEEK_CUR);
    case FILE_END: {
      struct stat status {};
      return fstat(descriptor, &status) != 0 ? -1 : status.st_size;
    }
    default:
      return -1;
  }
}

// The position a move asks for, or -1 when there is none.
off_t TargetPosition(int descriptor, long long distance, DWORD moveMethod) {
  const off_t origin = Origin(descriptor, moveMethod);
  off_t target = -1;
  if (origin < 0 || __builtin_add_overflow(origin, distance, &target)) {
    return -1;
  }
  return target;
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD creationDisposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  if (fileName == nullptr || fileName[0] == '\0') {
    SetLastErrorFromErrno(ENOENT);
    return INVALID_HANDLE_VALUE;
  }
  if (IsDeviceName(fileName)) {
    return OpenPortHandle(fileName);
  }
  return OpenRegularFile(fileName, desiredAccess, creationDisposition);
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod) {
  const int descriptor = FileDescriptorOf(file);
  if (descriptor < 0) {
    return INVALID_SET_FILE_POINTER;
  }
  const off_t target = TargetPosition(descriptor, MoveDistance(distance, distanceHigh), moveMethod);
  // Without a high part the new position must fit the 32-bit result.
  const bool fits = distanceHigh != nullptr || target < static_cast<off_t>(INVALID_SET_FILE_POINTER);
  if (target < 0 || !fits || lseek(descriptor, target, SEEK_SET) != target) {
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh != nullptr) {
    *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
  }
  return static_cast<DWORD>(static_cast<std::uint64_t>(target) & 0xFFFFFFFFu);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD written,
               LPOVERLAPPED /*overlapped*/) {
  if (written != nullptr) {
    *written = 0;
  }
  const int descriptor = FileDescriptorOf(file);
  if (descriptor < 0 || (buffer == nullptr && bytesToWrite > 0)) {
    return FALSE;
  }
  const auto* bytes = static_cast<const char*>(buffer);
  DWORD done = 0;
  while (done < bytesToWrite) {
    const ssize_t count = write(descriptor, bytes + done, bytesToWrite - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      SetLastErrorFromErrno(count < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<DWORD>(count);
  }
  if (written != nullptr) {
    *written = done;
  }
  return done == bytesToWrite ? TRUE : FALSE;
}

BOOL FlushFileBuffers(HANDLE file) {
  const int descriptor = FileDescriptorOf(file);
  if (descriptor < 0) {
    return FALSE;
  }
  if (fdatasync(descriptor) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
  return ReleaseHandle(handle) ? TRUE : FALSE;
}
