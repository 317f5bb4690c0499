// The lock of tty_test_lock.h, taken from Windows: under Wine, COM1 is the
// machine's /dev/ttyS0, shared with the Linux suites, so the lock is their
// file seen through Wine's drives (Wine's own call names it). On Windows
// itself, copies of the suite on the machine share a file in its temporary
// folder.
#pragma once

#include <windows.h>

#include <string>

class TtyTestLock {
 public:
  TtyTestLock() {
    // Where the lock file cannot be made the tests run without it, as one
    // copy alone always could.
    file_ = CreateFileW(Path().c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ != INVALID_HANDLE_VALUE) {
      OVERLAPPED whole{};
      LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
    }
  }
  ~TtyTestLock() {
    if (file_ != INVALID_HANDLE_VALUE) {
      CloseHandle(file_);
    }
  }
  TtyTestLock(const TtyTestLock&) = delete;
  TtyTestLock& operator=(const TtyTestLock&) = delete;

 private:
  static std::wstring Path() {
    using DosFileName = WCHAR* (*)(const char* unixName);
    const auto dosFileName = reinterpret_cast<DosFileName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (dosFileName != nullptr) {
      for (const char* folder : {"/run/lock", "/tmp"}) {
        WCHAR* name = dosFileName(folder);
        if (name == nullptr) {
          continue;
        }
        const std::wstring path = name;
        HeapFree(GetProcessHeap(), 0, name);
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
          return path + L"\\telvorant-tty-tests.lock";
        }
      }
    }
    WCHAR folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return std::wstring(folder, length) + L"telvorant-tty-tests.lock";
  }

  HANDLE file_ = INVALID_HANDLE_VALUE;
};
