/*
 * Runs the Win32-style file calls against real files, a FIFO and a device on Linux, and checks
 * both their results and what they leave on disk. The fixture gives each test a fresh folder, and
 * its helpers open, write and read back files there. Handles pass from CreateFileA through
 * WriteFile and SetFilePointer to CloseHandle, while reading back goes through standard streams,
 * so a fault in the calls cannot hide itself. The failing paths are checked too: refused handles,
 * cleared output values and the recorded error. Some tests change process-wide state, namely the
 * file mode mask, the SIGALRM handler and the interval timer, and put it back at their end.
 */
#include "platform/files/files.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/last_error.h"
#include "platform/serial/serial.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/telvorant-files-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string PathOf(const char* name) const { return folder_ + "/" + name; }

  static HANDLE Open(const std::string& path, DWORD disposition,
                     DWORD access = GENERIC_READ | GENERIC_WRITE) {
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Counts a short write as a failure: the call must report success and the written count must
  // match the size of the text.
  static bool Write(HANDLE file, const std::string& text) {
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return ok == TRUE && written == text.size();
  }

  std::string folder_;
};

TEST_F(FilesTest, CreateAlwaysMakesAnEmptyFileWithMode0644) {
  // The mask takes bits away from the mode of a new file, so it is fixed here to make the result
  // predictable: 0666 with 022 removed is 0644, whereas a mask of 077 would leave 0600.
  const mode_t savedMask = umask(022);
  const std::string path = PathOf("data.txt");
  // The file starts with contents, so the empty read further down shows that CREATE_ALWAYS
  // truncated it.
  std::ofstream(path) << "old contents";
  chmod(path.c_str(), 0600);
  HANDLE file = Open(path, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(Contents(path), "");

  const std::string fresh = PathOf("fresh.txt");
  file = Open(fresh, CREATE_ALWAYS, GENERIC_WRITE);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  struct stat status {};
  ASSERT_EQ(stat(fresh.c_str(), &status), 0);
  // st_mode also holds the file type, so only the nine permission bits are compared.
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  umask(savedMask);
}

TEST_F(FilesTest, DispositionsOpenOrCreateAsNamed) {
  const std::string path = PathOf("data.txt");
  EXPECT_EQ(Open(path, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  // A refused OPEN_EXISTING must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(path));

  HANDLE file = Open(path, OPEN_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Write(file, "kept"));
  EXPECT_TRUE(CloseHandle(file));

  // The second OPEN_ALWAYS finds the file already there and must not truncate it; the text "kept"
  // is looked for after two more opens.
  file = Open(path, OPEN_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  file = Open(path, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(Contents(path), "kept");

  EXPECT_EQ(Open(path, CREATE_NEW), INVALID_HANDLE_VALUE);
  // Neither 0 nor 99 is a disposition, so both are refused even though the file exists.
  EXPECT_EQ(Open(path, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(path, 99), INVALID_HANDLE_VALUE);
  // Linux lets a folder be opened for reading, so with GENERIC_READ alone the refusal cannot be
  // left to a failing open.
  EXPECT_EQ(Open(folder_, OPEN_EXISTING, GENERIC_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open("", OPEN_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
}

TEST_F(FilesTest, OpenAppendCloseAddsEachPieceAtTheEnd) {
  const std::string path = PathOf("run.txt");
  const char* pieces[] = {"header\n", "cycle 1\n", "row 1\n", "row 2\n"};
  std::string expected;
  // Each turn opens the file anew with the position at its start, so without the move to the end a
  // piece would overwrite the header. The moves return 0, 7, 15 and 21, the length of what earlier
  // turns wrote.
  for (const char* piece : pieces) {
    HANDLE file = Open(path, OPEN_ALWAYS, GENERIC_WRITE);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), expected.size());
    EXPECT_TRUE(Write(file, piece));
    EXPECT_TRUE(CloseHandle(file));
    expected += piece;
  }
  EXPECT_EQ(Contents(path), expected);
}

TEST_F(FilesTest, SetFilePointerMovesFromEachOrigin) {
  const std::string path = PathOf("data.txt");
  HANDLE file = Open(path, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(Write(file, "0123456789"));

  struct Move {
    LONG distance;
    DWORD method;
    DWORD expected;
  };
  // The moves build on each other, so their order matters. From 3, two forward gives 5 and one
  // back gives 4; four before the end of ten bytes is 6. Position 20 lies past the end and is
  // allowed, but 21 back from there would be -1 and is refused, as is the unknown origin 7.
  const Move moves[] = {
      {3, FILE_BEGIN, 3},   {2, FILE_CURRENT, 5},  {-1, FILE_CURRENT, 4},
      {-4, FILE_END, 6},    {0, FILE_END, 10},     {20, FILE_BEGIN, 20},
      {-21, FILE_CURRENT, INVALID_SET_FILE_POINTER},
      {0, 7, INVALID_SET_FILE_POINTER},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(testing::Message() << move.distance << " from " << move.method);
    EXPECT_EQ(SetFilePointer(file, move.distance, nullptr, move.method), move.expected);
  }
  // A refused move leaves the position where it was.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 20u);

  // The high part counts units of 2^32, so high 1 with low 5 is position 4294967301.
  LONG high = 1;
  EXPECT_EQ(SetFilePointer(file, 5, &high, FILE_BEGIN), 5u);
  EXPECT_EQ(high, 1);
  // Cleared so that the 1 found afterwards must have come from the call.
  high = 0;
  EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_CURRENT), 5u);
  EXPECT_EQ(high, 1);
  // Beyond 32 bits without a high part the result cannot be given.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_TRUE(CloseHandle(file));
}

// Does nothing, but has to be installed: the default action of SIGALRM would end the process, and
// an ignored signal would not interrupt a system call.
void Interrupted(int) {}

// Signals that arrive while a write waits on a full pipe make it return
// early, with part of the data written or none.
TEST_F(FilesTest, WriteFileWritesEverythingThroughInterruptions) {
  const std::string path = PathOf("pipe");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opened for reading and writing, a FIFO on Linux does not wait for a peer. Opened for writing
  // alone, it would block here, because the reader starts later.
  HANDLE pipe = Open(path, OPEN_EXISTING);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);

  // Four MiB is far more than a pipe holds by default, so the write has to wait for the reader
  // many times.
  std::string data(4 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) {
    // The i * 7 part repeats after 256 bytes and would make all 4096-byte blocks alike. Adding i /
    // 4096 shifts each block by one, so byte 0 is 0 and byte 4096 is 1, and a lost or repeated
    // block shows up.
    data[i] = static_cast<char>(i * 7 + i / 4096);
  }
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  std::string received;
  std::thread reader([&] {
    // The timer signals the process as a whole, and any thread that does not block the signal may
    // take it. Blocking it here steers it to the thread that is writing.
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    std::ifstream in(path, std::ios::binary);
    char chunk[4096];
    // Stops by count, because the writing side stays open until after the join and no end of file
    // would come. The data are exactly 1024 chunks long, so no short last read is needed.
    while (received.size() < data.size() && in.read(chunk, sizeof chunk)) {
      received.append(chunk, static_cast<std::size_t>(in.gcount()));
      // Slows the reader so that the pipe fills up and the writer is waiting when signals arrive.
      usleep(20);
    }
  });
  struct sigaction action {};
  action.sa_handler = Interrupted;  // no SA_RESTART
  struct sigaction saved {};
  sigaction(SIGALRM, &action, &saved);
  // The first pair is the repeat interval and the second the delay before the first signal; a zero
  // delay would leave the timer off.
  const itimerval every100us{{0, 100}, {0, 100}};
  setitimer(ITIMER_REAL, &every100us, nullptr);

  DWORD written = 0;
  const BOOL ok = WriteFile(pipe, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);

  const itimerval off{};
  // The timer stops before the old handler returns, since an alarm under the default action would
  // end the test program.
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &saved, nullptr);
  // The reader fills received without a lock, so it must have finished before the comparison.
  reader.join();
  EXPECT_TRUE(CloseHandle(pipe));
  EXPECT_TRUE(ok);
  EXPECT_EQ(written, data.size());
  // Compared as a plain condition, so that a mismatch does not print megabytes of data.
  EXPECT_TRUE(received == data);
}

TEST_F(FilesTest, FailuresLeaveTheSystemsReason) {
  struct Case {
    std::string path;
    DWORD disposition;
    LONG error;
    int systemError;
  };
  // A missing file and a missing folder both give ENOENT and therefore the same Win32 code. The
  // folder case asks for write access, which the system refuses with EISDIR.
  const Case cases[] = {
      {PathOf("missing"), OPEN_EXISTING, ERROR_FILE_NOT_FOUND, ENOENT},
      {PathOf("missing/file"), CREATE_ALWAYS, ERROR_FILE_NOT_FOUND, ENOENT},
      {folder_, OPEN_EXISTING, ERROR_ACCESS_DENIED, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared first, so that an error left by the case before cannot satisfy the checks.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Open(c.path, c.disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
    EXPECT_EQ(LastSystemError(), c.systemError);
  }

  // Opening /dev/full succeeds but each write to it fails with ENOSPC, which gives a full disk
  // without filling one.
  HANDLE full = Open("/dev/full", OPEN_EXISTING);
  if (full == INVALID_HANDLE_VALUE) {
    GTEST_SKIP() << "no /dev/full here";
  }
  DWORD written = 1;
  EXPECT_FALSE(WriteFile(full, "row", 3, &written, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DISK_FULL});
  EXPECT_STREQ(LastErrorReason(), "No space left on device");
  CloseHandle(full);
}

TEST_F(FilesTest, ClosedAndMadeUpHandlesAreRefused) {
  const std::string path = PathOf("data.txt");
  HANDLE closed = Open(path, CREATE_ALWAYS);
  ASSERT_NE(closed, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(closed));
  // The next file may take the closed one's place in the table.
  HANDLE open = Open(path, OPEN_EXISTING);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);

  int onTheStack = 0;
  // Two of the values come from the live handle, one larger by 1 and one with bit 40 flipped. A
  // lookup that dropped low or high bits would take them for the open file.
  const HANDLE refused[] = {
      closed,
      nullptr,
      INVALID_HANDLE_VALUE,
      reinterpret_cast<HANDLE>(std::intptr_t{1}),
      reinterpret_cast<HANDLE>(reinterpret_cast<std::uintptr_t>(open) + 1),
      reinterpret_cast<HANDLE>(reinterpret_cast<std::uintptr_t>(open) ^ (std::uintptr_t{1} << 40)),
      &onTheStack,
  };
  for (HANDLE handle : refused) {
    SCOPED_TRACE(testing::Message() << handle);
    // Starts at a value other than zero, so the zero checked below proves that a refused call
    // clears its output. The same goes for status.
    DWORD written = 7;
    EXPECT_FALSE(WriteFile(handle, "x", 1, &written, nullptr));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(SetFilePointer(handle, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_FALSE(CloseHandle(handle));
    DWORD status = 0xFF;
    EXPECT_FALSE(GetCommModemStatus(handle, &status));
    EXPECT_EQ(status, 0u);
  }

  // A file is no port.
  EXPECT_FALSE(EscapeCommFunction(open, SETDTR));
  DWORD status = 0xFF;
  EXPECT_FALSE(GetCommModemStatus(open, &status));
  EXPECT_EQ(status, 0u);

  // Shows that none of the refused calls closed or moved the handle that is really open.
  EXPECT_TRUE(Write(open, "still open"));
  EXPECT_TRUE(CloseHandle(open));
  EXPECT_EQ(Contents(path), "still open");
}

}  // namespace
