// Several running copies on one store: each sees the others' writes, none is
// lost, and a copy killed while writing leaves a store that parses.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/platform/registry_fixture.h"

namespace {

using RegistryProcessesTest = RegistryTest;

void SetNumber(HKEY key, const std::string& name, DWORD number) {
  RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                 sizeof number);
}

bool ReadNumber(HKEY key, const std::string& name, DWORD& number) {
  DWORD size = sizeof number;
  return RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number),
                          &size) == ERROR_SUCCESS;
}

void Signal(int fd) {
  const char token = 1;
  (void)!write(fd, &token, 1);
}

bool Await(int fd) {
  char token = 0;
  return read(fd, &token, 1) == 1;
}

// Runs `body` in a forked copy; its result becomes the exit status.
template <typename Body>
pid_t Fork(Body body) {
  // The child starts with a copy of the parent's memory, including its open key handles and
  // whatever the registry has already read, so it acts as a second program that has been running
  // for a while.
  const pid_t pid = fork();
  // _exit keeps the child from running on into the rest of the test and TearDown, which would
  // remove the folder the parent still uses.
  if (pid == 0) _exit(body() ? 0 : 1);
  return pid;
}

int ExitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Turn passes back and forth as a counter: the parent writes 2 * round and the child answers with
// one more. In round 3 the child must find 6 and writes 7; in round 4 the parent must find 7 and
// writes 8. Neither side calls Reload during the exchange, so each has to notice by itself that
// the file has changed.
TEST_F(RegistryProcessesTest, TwoCopiesWritingInTurnSeeEachOthersWrites) {
  constexpr DWORD kRounds = 20;
  HKEY key = CreateKey("Shared");
  int toChild[2];
  int toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);

  const pid_t child = Fork([&] {
    for (DWORD round = 0; round < kRounds; ++round) {
      DWORD turn = 0;
      if (!Await(toChild[0]) || !ReadNumber(key, "Turn", turn) || turn != 2 * round) return false;
      SetNumber(key, "Turn", turn + 1);
      SetNumber(key, "Child" + std::to_string(round), round);
      Signal(toParent[1]);
    }
    return true;
  });

  for (DWORD round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    DWORD turn = 2 * round;
    // No child token precedes round 0; waiting for one here would block both sides.
    if (round > 0) {
      ASSERT_TRUE(Await(toParent[0]));
      ASSERT_TRUE(ReadNumber(key, "Turn", turn));
      ASSERT_EQ(turn, 2 * round - 1);
      ++turn;
    }
    SetNumber(key, "Turn", turn);
    SetNumber(key, "Parent" + std::to_string(round), round);
    Signal(toChild[1]);
  }
  ASSERT_TRUE(Await(toParent[0]));
  EXPECT_EQ(ExitStatus(child), 0);

  // A copy that saved from an outdated view would drop the other side's names, so all 40 are
  // looked up again from the file.
  Reload();
  for (DWORD round = 0; round < kRounds; ++round) {
    DWORD number = 0;
    EXPECT_TRUE(ReadNumber(key, "Parent" + std::to_string(round), number)) << round;
    EXPECT_TRUE(ReadNumber(key, "Child" + std::to_string(round), number)) << round;
  }
  RegCloseKey(key);
}

// ext4 hands a freed inode out again at once, and a file's time only moves
// with the kernel's tick: two quick rewrites by another copy can leave the
// store with the inode, size and time this copy last saw.
TEST_F(RegistryProcessesTest, RewriteBringingBackTheSameInodeSizeAndTimeIsStillRead) {
  HKEY key = CreateKey("Shared");
  SetNumber(key, "Value", 1);
  // The second link keeps the inode in use, so its number cannot go to another file and the rename
  // below can bring it back.
  const std::string kept = folder_ + "/kept";
  ASSERT_EQ(link(storePath_.c_str(), kept.c_str()), 0);
  struct stat seen {};
  ASSERT_EQ(stat(storePath_.c_str(), &seen), 0);

  const pid_t other = Fork([&] {
    SetNumber(key, "Value", 2);
    return true;
  });
  ASSERT_EQ(ExitStatus(other), 0);
  // The other copy's text back in the old inode, with the old time.
  WriteTextFile(kept, FileText(storePath_));
  // utimensat can set access and modification time but not the inode's change time, which the
  // kernel moves by itself.
  const timespec times[2] = {seen.st_atim, seen.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, kept.c_str(), times, 0), 0);
  ASSERT_EQ(rename(kept.c_str(), storePath_.c_str()), 0);
  struct stat now {};
  ASSERT_EQ(stat(storePath_.c_str(), &now), 0);
  ASSERT_EQ(now.st_ino, seen.st_ino);
  ASSERT_EQ(now.st_size, seen.st_size);

  DWORD number = 0;
  EXPECT_TRUE(ReadNumber(key, "Value", number));
  EXPECT_EQ(number, 2u);
  RegCloseKey(key);
}

TEST_F(RegistryProcessesTest, CopiesWritingAtOnceLoseNoWrite) {
  constexpr int kCopies = 3;
  constexpr int kValues = 30;
  HKEY key = CreateKey("Shared");
  std::vector<pid_t> copies;
  for (int copy = 0; copy < kCopies; ++copy) {
    // Capturing copy by reference works because the body runs in the forked process, where the
    // variable keeps its value from the moment of the fork.
    copies.push_back(Fork([&] {
      for (int value = 0; value < kValues; ++value) {
        SetNumber(key, "Copy" + std::to_string(copy) + "." + std::to_string(value), 1);
      }
      return true;
    }));
  }
  for (const pid_t copy : copies) EXPECT_EQ(ExitStatus(copy), 0);

  Reload();
  for (int copy = 0; copy < kCopies; ++copy) {
    for (int value = 0; value < kValues; ++value) {
      DWORD number = 0;
      EXPECT_TRUE(ReadNumber(key, "Copy" + std::to_string(copy) + "." + std::to_string(value),
                             number))
          << copy << "." << value;
    }
  }
  RegCloseKey(key);
}

// The two states differ in length and in byte, so a cut or mixed result equals neither.
TEST_F(RegistryProcessesTest, CopyKilledWhileWritingLeavesOneWholeState) {
  // Large enough that a write takes a while and a kill often lands inside one.
  const std::vector<BYTE> first(200000, 0x11);
  const std::vector<BYTE> second(150000, 0x22);
  HKEY key = CreateKey("Shared");
  RegSetValueExA(key, "State", 0, REG_BINARY, first.data(), static_cast<DWORD>(first.size()));

  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t writer = Fork([&] {
      for (int write = 0;; ++write) {
        const std::vector<BYTE>& state = (write % 2 == 0) ? second : first;
        RegSetValueExA(key, "State", 0, REG_BINARY, state.data(), static_cast<DWORD>(state.size()));
        // The first write is complete before the parent starts its delay, so a kill with no delay
        // still comes after one save.
        if (write == 0) Signal(started[1]);
      }
      return true;
    });
    ASSERT_TRUE(Await(started[0]));
    // The delay grows from 0 to 35 ms in steps of 7 so that the kills fall at different points of
    // the write cycle.
    usleep(static_cast<useconds_t>(round * 7000));
    kill(writer, SIGKILL);
    EXPECT_EQ(ExitStatus(writer), -1);
    close(started[0]);
    close(started[1]);

    Reload();
    testing::internal::CaptureStderr();
    const ReadValue state = QueryValue(key, "State");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(state.status, ERROR_SUCCESS);
    EXPECT_TRUE(state.data == first || state.data == second) << state.data.size();
  }
  RegCloseKey(key);
}

}  // namespace
