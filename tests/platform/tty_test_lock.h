// The machine's /dev/ttyS0 is shared by every copy of the test suite running
// on it (two build trees, two worktrees, a CI job beside a developer), and
// CTest's resource lock orders only one copy's tests. A test that uses the
// port holds this lock from its set-up to its tear-down, so no other copy
// takes the port, or changes its lines, between two of its steps. The suites
// under Wine take the same file's lock (tty_test_lock_windows.h); Wine's file
// locks are record locks, which flock does not see, so the lock is both.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class TtyTestLock {
 public:
  TtyTestLock() {
    // Where the lock file cannot be made (another user's, say) the tests run
    // without it, as one copy alone always could.
    descriptor_ = open(Path(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor_ >= 0) {
      flock(descriptor_, LOCK_EX);
      struct flock whole {};
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      fcntl(descriptor_, F_SETLKW, &whole);
    }
  }
  ~TtyTestLock() {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
  }
  TtyTestLock(const TtyTestLock&) = delete;
  TtyTestLock& operator=(const TtyTestLock&) = delete;

 private:
  static const char* Path() {
    return access("/run/lock", W_OK) == 0 ? "/run/lock/telvorant-tty-tests.lock"
                                          : "/tmp/telvorant-tty-tests.lock";
  }
  int descriptor_ = -1;
};
