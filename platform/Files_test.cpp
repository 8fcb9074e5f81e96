// SPDX-License-Identifier: MIT
// The file table on real files in a temporary directory: the table's own
// rules, each open mode, the faults of the system mapped to codes, the
// handler's three actions, and print queues handed to a print command
// (a small script put first on PATH in place of the system's).
#include "platform/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/FileWriting.h"
#include "platform/Leftovers.h"
#include "platform/Stop.h"
#include "tests/support/DeviceNode.h"
#include "tests/support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::OwnDeviceNode;
using testing_support::ReadBytes;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteBytes;
using testing_support::WriteText;

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<uint8_t>(v));
  return bytes;
}

// A file table whose handler records every code and answers with `action`
// (ContinueNext unless a test says otherwise).
struct FilesTest : ::testing::Test {
  TempDir dir;
  std::vector<ErrorCode> codes;
  std::function<ErrorAction(ErrorCode)> action = [](ErrorCode) {
    return ErrorAction::ContinueNext;
  };
  FileTable files{[this](ErrorCode code) {
    codes.push_back(code);
    return action(code);
  }};
  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
};

// The names in a directory.
std::vector<std::string> Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FilesTest, FileNumbersMustBeFreeAndInRange) {
  WriteText(Path("a"), "x");
  EXPECT_FALSE(files.Open(0, Path("a"), OpenMode::Input));
  EXPECT_FALSE(files.Open(256, Path("a"), OpenMode::Input));
  EXPECT_TRUE(files.Open(255, Path("a"), OpenMode::Input));
  EXPECT_FALSE(files.Open(255, Path("a"), OpenMode::Input));
  EXPECT_FALSE(files.Open(3, "", OpenMode::Output));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{52, 52, 55, 64}));
  EXPECT_EQ(files.OpenCount(), 1);
  EXPECT_EQ(files.FreeNumber(), 1);
}

TEST_F(FilesTest, AFifthOpenFileIsTooMany) {
  for (int number = 1; number <= 4; ++number) {
    ASSERT_TRUE(files.Open(number, Path("f" + std::to_string(number)), OpenMode::Append));
  }
  EXPECT_EQ(files.FreeNumber(), 5);
  EXPECT_FALSE(files.Open(5, Path("f5"), OpenMode::Append));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{67}));
  EXPECT_FALSE(fs::exists(Path("f5")));
  EXPECT_FALSE(files.IsOpen(5));
  ASSERT_TRUE(files.Close(2));
  EXPECT_EQ(files.FreeNumber(), 2);
  EXPECT_TRUE(files.Open(5, Path("f5"), OpenMode::Append));
}

TEST_F(FilesTest, OperationsOnANumberNotOpenOrInTheWrongMode) {
  WriteText(Path("in"), "abc");
  ASSERT_TRUE(files.Open(1, Path("in"), OpenMode::Input));
  ASSERT_TRUE(files.Open(2, Path("out"), OpenMode::Output));
  ASSERT_TRUE(files.Open(3, Path("app"), OpenMode::Append));
  std::vector<uint8_t> contents = Bytes({9});
  std::array<uint8_t, 2> buffer{7, 7};
  int64_t length = 99;

  EXPECT_FALSE(files.Write(1, "x"));              // write on Input: 54
  EXPECT_FALSE(files.WriteAt(1, 0, Bytes({1})));  // 54
  EXPECT_FALSE(files.ReadAt(2, 0, buffer));       // read on Output: 54
  EXPECT_FALSE(files.ReadAll(3, contents));       // read on Append: 54
  EXPECT_FALSE(files.WriteAt(3, 0, Bytes({1})));  // positioned write on Append: 54
  EXPECT_FALSE(files.Write(9, "x"));              // not open: 52
  EXPECT_FALSE(files.Length(9, length));          // 52
  EXPECT_FALSE(files.Close(9));                   // 52
  EXPECT_FALSE(files.FlushToDisk(2));             // flush of an Output file: 54
  EXPECT_FALSE(files.FlushToDisk(9));             // 52
  EXPECT_EQ(codes, (std::vector<ErrorCode>{54, 54, 54, 54, 54, 52, 52, 52, 54, 52}));
  // Nothing was stored in the targets of the failed operations.
  EXPECT_EQ(contents, Bytes({9}));
  EXPECT_EQ(buffer, (std::array<uint8_t, 2>{7, 7}));
  EXPECT_EQ(length, 99);
  EXPECT_EQ(ReadText(Path("in")), "abc");
}

// Each open mode on a path the system refuses, as the user would meet it.
TEST_F(FilesTest, OpeningFailuresAreMappedByTheirMeaning) {
  WriteText(Path("plain"), "x");
  fs::create_directory(Path("folder"));
  struct Case {
    std::string path;
    OpenMode mode;
    ErrorCode code;
  } cases[] = {
      {Path("absent"), OpenMode::Input, 53},
      {Path("nodir/absent"), OpenMode::Input, 76},
      {Path("plain/x"), OpenMode::Input, 76},
      {Path("folder"), OpenMode::Input, 75},
      {Path("folder"), OpenMode::Output, 75},
      {Path("folder/"), OpenMode::Output, 75},
      {Path("nodir/new"), OpenMode::Output, 76},
      {Path("plain/x"), OpenMode::Output, 76},
      {Path("folder"), OpenMode::Append, 75},
      {Path("nodir/new"), OpenMode::Append, 76},
      {Path("folder"), OpenMode::Random, 75},
      {Path("nodir/new"), OpenMode::Random, 76},
      {Path("folder"), OpenMode::Device, 75},
      {Path("nodir/labels"), OpenMode::Device, 76},
      {"/dev/ferlint-no-such-device", OpenMode::Device, 68},
      {Path(std::string(300, 'n')), OpenMode::Append, 64},
  };
  for (const Case& c : cases) {
    codes.clear();
    EXPECT_FALSE(files.Open(1, c.path, c.mode)) << c.path;
    EXPECT_EQ(codes, (std::vector<ErrorCode>{c.code})) << c.path;
    EXPECT_EQ(files.OpenCount(), 0) << c.path;
  }
  // Nothing was created on the way, neither a file nor a new file beside one.
  EXPECT_FALSE(fs::exists("/dev/ferlint-no-such-device"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder", "plain"}));
}

TEST(MapSystemError, ByMeaning) {
  const std::map<int, ErrorCode> table = {
      {ENOENT, 53},  {ENOTDIR, 76},     {EACCES, 70},       {EPERM, 70},  {EROFS, 70},
      {ETXTBSY, 70}, {EWOULDBLOCK, 70}, {EISDIR, 75},       {ENOSPC, 61}, {EDQUOT, 61},
      {EMFILE, 67},  {ENFILE, 67},      {ENAMETOOLONG, 64}, {EINVAL, 64}, {EILSEQ, 64},
      {EIO, 57},     {ENXIO, 68},       {ENODEV, 68},       {EBADF, 52},  {ENOMEM, 7},
      {EPIPE, 57},   {ECONNRESET, 57},
  };
  for (const auto& [error, code] : table) EXPECT_EQ(MapSystemError(error), code) << error;
}

TEST_F(FilesTest, MissingFileAndMissingDirectoryAreTold) {
  EXPECT_EQ(MapPathError(ENOENT, Path("absent")), 53);
  EXPECT_EQ(MapPathError(ENOENT, Path("nodir/absent")), 76);
  EXPECT_EQ(MapPathError(ENOENT, "relative-absent"), 53);
}

TEST_F(FilesTest, InputReadsTheWholeFileByteForByte) {
  const std::vector<uint8_t> data = Bytes({26, 0, 13, 10, 255, 26});
  WriteBytes(Path("in"), data);
  ASSERT_TRUE(files.Open(1, Path("in"), OpenMode::Input));
  std::vector<uint8_t> contents;
  ASSERT_TRUE(files.ReadAll(1, contents));
  EXPECT_EQ(contents, data);
  int64_t length = 0;
  ASSERT_TRUE(files.Length(1, length));
  EXPECT_EQ(length, 6);
  std::array<uint8_t, 4> tail{};
  ASSERT_TRUE(files.ReadAt(1, 4, tail));
  EXPECT_EQ(tail, (std::array<uint8_t, 4>{255, 26, 0, 0}));
  EXPECT_TRUE(files.Close(1));
  EXPECT_TRUE(codes.empty());
}

TEST_F(FilesTest, OutputReplacesTheOldFileOnlyWhenClosed) {
  WriteText(Path("list"), "old contents");
  ASSERT_TRUE(files.Open(1, Path("list"), OpenMode::Output));
  ASSERT_TRUE(files.Write(1, "new "));
  ASSERT_TRUE(files.Write(1, "text"));
  // Until the close, a reader still finds the whole old file.
  EXPECT_EQ(ReadText(Path("list")), "old contents");
  ASSERT_TRUE(files.Close(1));
  EXPECT_EQ(ReadText(Path("list")), "new text");
  EXPECT_FALSE(fs::exists(Path("list.new")));
  EXPECT_TRUE(codes.empty());
}

TEST_F(FilesTest, OutputThatWasNeverClosedByCloseAllIsPutInPlace) {
  ASSERT_TRUE(files.Open(3, Path("merge"), OpenMode::Output));
  ASSERT_TRUE(files.Write(3, "line\r\n"));
  files.CloseAll();
  EXPECT_EQ(ReadText(Path("merge")), "line\r\n");
  EXPECT_EQ(files.OpenCount(), 0);
}

// A new file whose writing failed (here the file size limit of the process
// stands for a full disk) never replaces the old one, whether it is closed
// by Close or by CloseAll. Run in a child process so the limit stays there.
TEST_F(FilesTest, OutputWhoseWriteFailedLeavesTheOldFileIntact) {
  WriteText(Path("keep1"), "precious one");
  WriteText(Path("keep2"), "precious two");
  // The child writes, closes and reports through its exit status.
  auto writeBeyondTheLimit = [this] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {20, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(100, 'x');
    int failures = 0;
    if (!files.Open(1, Path("keep1"), OpenMode::Output) || files.Write(1, big)) failures |= 1;
    if (files.Close(1)) failures |= 2;
    if (!files.Open(2, Path("keep2"), OpenMode::Output) || files.Write(2, big)) failures |= 4;
    files.CloseAll();
    if (codes != std::vector<ErrorCode>{61, 61}) failures |= 8;
    std::exit(failures);
  };
  EXPECT_EXIT(writeBeyondTheLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadText(Path("keep1")), "precious one");
  EXPECT_EQ(ReadText(Path("keep2")), "precious two");
  EXPECT_FALSE(fs::exists(Path("keep1.new")));
  EXPECT_FALSE(fs::exists(Path("keep2.new")));
}

// A record or an appended run of numbers that does not fit (the file size
// limit stands for a full disk) is taken back whole: the files keep only
// whole records and whole appends.
TEST_F(FilesTest, WritesThatFailPartWayLeaveNoPartOfThemselves) {
  WriteText(Path("employer.dat"), std::string(343, 'a'));
  WriteBytes(Path("local. 3"), Bytes({1, 0}));
  auto writeBeyondTheLimit = [this] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {500, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    int failures = 0;
    const std::vector<uint8_t> record(343, 'b');
    if (!files.Open(1, Path("employer.dat"), OpenMode::Random)) failures |= 1;
    if (files.WriteAt(1, 343, record)) failures |= 2;
    if (!files.Open(2, Path("local. 3"), OpenMode::Append)) failures |= 4;
    if (files.Write(2, std::vector<uint8_t>(600, 7))) failures |= 8;
    files.CloseAll();
    if (codes != std::vector<ErrorCode>{61, 61}) failures |= 16;
    std::exit(failures);
  };
  EXPECT_EXIT(writeBeyondTheLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadText(Path("employer.dat")), std::string(343, 'a'));
  EXPECT_EQ(ReadBytes(Path("local. 3")), Bytes({1, 0}));
}

// A positioned write that replaces bytes and runs past the end of what the
// disk takes (the file size limit) is taken back whole: the bytes it
// replaced are written back, from a read of its own or from what the
// caller says they are, and the file is cut back to its old length.
TEST_F(FilesTest, APositionedWriteThatFailsPartWayPutsBackWhatItReplaced) {
  const std::string before = std::string(343, 'a') + std::string(100, 'c');
  for (bool callerKnows : {false, true}) {
    WriteText(Path("employer.dat"), before);
    auto writeBeyondTheLimit = [&] {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit = {500, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &limit);
      int failures = 0;
      const std::vector<uint8_t> record(343, 'b');
      // What the caller read there: the last 100 bytes of the file, zeros after.
      std::vector<uint8_t> replaced(343, 0);
      std::fill_n(replaced.begin(), 100, uint8_t{'c'});
      if (!files.Open(1, Path("employer.dat"), OpenMode::Random)) failures |= 1;
      const bool written =
          callerKnows ? files.WriteAt(1, 343, record, replaced) : files.WriteAt(1, 343, record);
      if (written) failures |= 2;
      files.CloseAll();
      if (codes != std::vector<ErrorCode>{61}) failures |= 4;
      std::exit(failures);
    };
    EXPECT_EXIT(writeBeyondTheLimit(), ::testing::ExitedWithCode(0), "") << callerKnows;
    EXPECT_EQ(ReadText(Path("employer.dat")), before) << callerKnows;
  }
}

TEST_F(FilesTest, AppendWritesAtTheTrueEndAndKeepsEveryByte) {
  WriteBytes(Path("local. 3"), Bytes({5, 0, 26}));
  ASSERT_TRUE(files.Open(2, Path("local. 3"), OpenMode::Append));
  // Another program appends while the file is open: this write still lands
  // after it.
  {
    FileTable other;
    ASSERT_TRUE(other.Open(1, Path("local. 3"), OpenMode::Append));
    ASSERT_TRUE(other.Write(1, Bytes({1})));
  }
  ASSERT_TRUE(files.Write(2, Bytes({26, 0})));
  ASSERT_TRUE(files.Close(2));
  EXPECT_EQ(ReadBytes(Path("local. 3")), Bytes({5, 0, 26, 1, 26, 0}));

  ASSERT_TRUE(files.Open(2, Path("agency"), OpenMode::Append));
  ASSERT_TRUE(files.Close(2));
  EXPECT_TRUE(fs::exists(Path("agency")));
  EXPECT_EQ(fs::file_size(Path("agency")), 0u);
  EXPECT_TRUE(codes.empty());
}

TEST_F(FilesTest, RandomReadsZeroBeyondTheEndAndWritesInPlace) {
  ASSERT_TRUE(files.Open(1, Path("employer.dat"), OpenMode::Random));
  EXPECT_TRUE(fs::exists(Path("employer.dat")));
  ASSERT_TRUE(files.WriteAt(1, 2, Bytes({1, 2, 3})));
  ASSERT_TRUE(files.WriteAt(1, 0, Bytes({9})));
  int64_t length = 0;
  ASSERT_TRUE(files.Length(1, length));
  EXPECT_EQ(length, 5);
  std::array<uint8_t, 8> buffer;
  buffer.fill(0xEE);
  ASSERT_TRUE(files.ReadAt(1, 0, buffer));
  EXPECT_EQ(buffer, (std::array<uint8_t, 8>{9, 0, 1, 2, 3, 0, 0, 0}));
  ASSERT_TRUE(files.Close(1));
  EXPECT_EQ(ReadBytes(Path("employer.dat")), Bytes({9, 0, 1, 2, 3}));
  EXPECT_TRUE(codes.empty());
}

// Cutting a file back (a stray byte, a partial record or row) and removing
// one: only files open to write are cut, never made longer; a file that is
// not there is removed without a failure.
TEST_F(FilesTest, TruncateCutsBackAndRemoveTakesAFileAway) {
  WriteBytes(Path("local. 3"), Bytes({5, 0, 7}));
  ASSERT_TRUE(files.Open(2, Path("local. 3"), OpenMode::Append));
  ASSERT_TRUE(files.Truncate(2, 2));
  ASSERT_TRUE(files.Truncate(2, 10));
  ASSERT_TRUE(files.Write(2, Bytes({6, 0})));
  ASSERT_TRUE(files.Close(2));
  EXPECT_EQ(ReadBytes(Path("local. 3")), Bytes({5, 0, 6, 0}));
  EXPECT_TRUE(codes.empty());

  ASSERT_TRUE(files.Open(2, Path("local. 3"), OpenMode::Input));
  EXPECT_FALSE(files.Truncate(2, 0));
  EXPECT_FALSE(files.Truncate(3, 0));
  files.Close(2);
  EXPECT_EQ(codes, (std::vector<ErrorCode>{54, 52}));
  EXPECT_EQ(ReadBytes(Path("local. 3")), Bytes({5, 0, 6, 0}));

  codes.clear();
  EXPECT_TRUE(files.Remove(Path("local. 3")));
  EXPECT_FALSE(fs::exists(Path("local. 3")));
  EXPECT_TRUE(files.Remove(Path("local. 3")));
  EXPECT_TRUE(codes.empty());
}

TEST_F(FilesTest, ARandomFileHeldByAnotherProgramIsInUse) {
  FileTable other;
  ASSERT_TRUE(other.Open(1, Path("employer.dat"), OpenMode::Random));
  EXPECT_FALSE(files.Open(1, Path("employer.dat"), OpenMode::Random));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{70}));
  EXPECT_FALSE(files.IsOpen(1));
  ASSERT_TRUE(other.Close(1));
  EXPECT_TRUE(files.Open(1, Path("employer.dat"), OpenMode::Random));
}

TEST_F(FilesTest, DeviceFileIsEmptiedAndWrittenInPlace) {
  WriteText(Path("labels.txt"), "an old and longer text");
  ASSERT_TRUE(files.Open(2, Path("labels.txt"), OpenMode::Device));
  EXPECT_EQ(fs::file_size(Path("labels.txt")), 0u);
  ASSERT_TRUE(files.Write(2, Bytes({27, 64, 26, 13, 10})));
  EXPECT_EQ(ReadBytes(Path("labels.txt")), Bytes({27, 64, 26, 13, 10}));
  ASSERT_TRUE(files.Close(2));
  EXPECT_FALSE(fs::exists(Path("labels.txt.new")));

  OwnDeviceNode null("null", 3);
  if (!null.made) GTEST_SKIP() << "cannot make device nodes";
  ASSERT_TRUE(files.Open(2, null.path, OpenMode::Device));
  EXPECT_TRUE(files.Write(2, "label line\r\n"));
  EXPECT_TRUE(files.Close(2));
  EXPECT_TRUE(codes.empty());
}

// A flush to disk begun before Close: the buffer is written out at once, the
// flush goes on beside this thread, and Close waits for it; an Output file
// is put in place only by Close, and bytes written after the early flush
// are there too. A device has no early flush and closes as ever.
TEST_F(FilesTest, AFlushToDiskBegunEarlyIsWaitedForAtClose) {
  for (OpenMode mode : {OpenMode::Device, OpenMode::Output}) {
    SCOPED_TRACE(mode == OpenMode::Device ? "device" : "output");
    WriteText(Path("labels"), "old");
    ASSERT_TRUE(files.Open(2, Path("labels"), mode));
    files.Buffer(2);
    ASSERT_TRUE(files.Write(2, "first label\r\n"));
    files.BeginFlushToDisk(2);
    files.BeginFlushToDisk(2);  // one already going: nothing more
    EXPECT_EQ(ReadText(Path("labels")), mode == OpenMode::Device ? "first label\r\n" : "old");
    ASSERT_TRUE(files.Write(2, "second label\r\n"));
    EXPECT_TRUE(files.Close(2));
    EXPECT_EQ(ReadText(Path("labels")), "first label\r\nsecond label\r\n");
    files.BeginFlushToDisk(2);  // not open: nothing, and no failure
  }
  OwnDeviceNode null("null", 3);
  if (!null.made) GTEST_SKIP() << "cannot make device nodes";
  ASSERT_TRUE(files.Open(2, null.path, OpenMode::Device));
  files.Buffer(2);
  EXPECT_TRUE(files.Write(2, "label line\r\n"));
  files.BeginFlushToDisk(2);
  EXPECT_TRUE(files.Close(2));
  EXPECT_TRUE(codes.empty());
}

// The buffer that an early flush writes out fails (the file size limit, as a
// full disk would): the failure is reported there, once, and the Output file
// is not put in place.
TEST_F(FilesTest, AnEarlyFlushWhoseBufferFailsIsReportedThere) {
  WriteText(Path("merge"), "old");
  auto flushPastTheLimit = [this] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    int failures = 0;
    if (!files.Open(2, Path("merge"), OpenMode::Output)) failures |= 1;
    files.Buffer(2);
    if (!files.Write(2, std::string(300, 'a'))) failures |= 2;
    files.BeginFlushToDisk(2);
    if (codes != std::vector<ErrorCode>{61}) failures |= 4;
    if (files.Close(2)) failures |= 8;
    if (codes != std::vector<ErrorCode>{61}) failures |= 16;
    std::exit(failures);
  };
  EXPECT_EXIT(flushPastTheLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadText(Path("merge")), "old");
}

// A full device answers every write with ENOSPC; it is no printer, so that is
// a full disk, not a printer out of paper: as the label device and as a merge
// file, which is written in place and stays the device it was.
TEST_F(FilesTest, AFullDeviceIsAFullDisk) {
  OwnDeviceNode full("full", 7);
  if (!full.made) GTEST_SKIP() << "cannot make device nodes";
  for (OpenMode mode : {OpenMode::Device, OpenMode::Output}) {
    codes.clear();
    ASSERT_TRUE(files.Open(2, full.path, mode));
    EXPECT_FALSE(files.Write(2, "label line\r\n"));
    EXPECT_EQ(codes, (std::vector<ErrorCode>{61}));
    EXPECT_TRUE(files.IsOpen(2));
    files.Close(2);
    struct stat info {};
    ASSERT_EQ(::lstat(full.path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }
}

// The new file that replaces an Output file is one of our own: a link or a
// file planted under the old "<name>.new" is never opened, and nothing of
// ours is left beside the file.
TEST_F(FilesTest, OutputNeverTouchesAPlantedOrForeignNewFile) {
  WriteText(Path("victim"), "not yours");
  fs::create_symlink(Path("victim"), Path("letters.txt.new"));
  WriteText(Path("notes.txt.new"), "my own notes");
  for (const char* name : {"letters.txt", "notes.txt"}) {
    ASSERT_TRUE(files.Open(1, Path(name), OpenMode::Output));
    ASSERT_TRUE(files.Write(1, "merge line\r\n"));
    ASSERT_TRUE(files.Close(1));
    EXPECT_EQ(ReadText(Path(name)), "merge line\r\n");
    EXPECT_FALSE(fs::is_symlink(Path(name)));
  }
  EXPECT_EQ(ReadText(Path("victim")), "not yours");
  EXPECT_EQ(ReadText(Path("notes.txt.new")), "my own notes");
  EXPECT_TRUE(fs::is_symlink(Path("letters.txt.new")));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"letters.txt", "letters.txt.new",
                                                         "notes.txt", "notes.txt.new", "victim"}));
  EXPECT_TRUE(codes.empty());
}

TEST_F(FilesTest, OutputKeepsThePermissionsAndTakesNamesOfAnyLength) {
  WriteText(Path("private"), "old");
  fs::permissions(Path("private"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::perm_options::replace);
  ASSERT_TRUE(files.Open(1, Path("private"), OpenMode::Output));
  ASSERT_TRUE(files.Close(1));
  EXPECT_EQ(fs::status(Path("private")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const mode_t mask = ::umask(022);
  ASSERT_TRUE(files.Open(1, Path("fresh"), OpenMode::Output));
  ASSERT_TRUE(files.Close(1));
  ::umask(mask);
  EXPECT_EQ(fs::status(Path("fresh")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);

  for (std::size_t length : {252u, 255u}) {
    const std::string name(length, 'm');
    EXPECT_TRUE(files.Open(1, Path(name), OpenMode::Output)) << length;
    EXPECT_TRUE(files.Close(1));
    EXPECT_TRUE(fs::exists(Path(name)));
  }
  EXPECT_TRUE(codes.empty());
}

// Only a regular file is replaced: a link is followed and stays a link, a
// file nobody may write and a directory are access errors (75).
TEST_F(FilesTest, OutputReplacesOnlyRegularFiles) {
  fs::create_directory(Path("elsewhere"));
  WriteText(Path("elsewhere/target.txt"), "old");
  fs::create_symlink(Path("elsewhere/target.txt"), Path("link.txt"));
  fs::create_symlink("elsewhere/not-yet.txt", Path("dangling.txt"));
  for (const char* name : {"link.txt", "dangling.txt"}) {
    ASSERT_TRUE(files.Open(1, Path(name), OpenMode::Output));
    ASSERT_TRUE(files.Write(1, "new"));
    ASSERT_TRUE(files.Close(1));
    EXPECT_TRUE(fs::is_symlink(Path(name))) << name;
    EXPECT_EQ(ReadText(Path(name)), "new");
  }
  EXPECT_EQ(ReadText(Path("elsewhere/target.txt")), "new");
  EXPECT_EQ(ReadText(Path("elsewhere/not-yet.txt")), "new");
  EXPECT_TRUE(codes.empty());

  WriteText(Path("read-only"), "keep");
  fs::permissions(Path("read-only"), fs::perms::owner_read, fs::perm_options::replace);
  EXPECT_FALSE(files.Open(1, Path("read-only"), OpenMode::Output));
  EXPECT_FALSE(files.Open(1, Path("elsewhere"), OpenMode::Output));
  fs::create_symlink(Path("loop"), Path("loop"));
  EXPECT_FALSE(files.Open(1, Path("loop"), OpenMode::Output));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{75, 75, 64}));
  EXPECT_EQ(ReadText(Path("read-only")), "keep");
}

// A FIFO is written in place; one that nobody reads does not hang the
// program: it is a device that does not answer (24), in either mode.
TEST_F(FilesTest, FifosAreWrittenInPlaceAndAFifoWithoutReaderTimesOut) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  files.SetTimeLimits(200, 200);
  for (OpenMode mode : {OpenMode::Output, OpenMode::Device}) {
    codes.clear();
    EXPECT_FALSE(files.Open(1, Path("pipe"), mode));
    EXPECT_EQ(codes, (std::vector<ErrorCode>{24}));
    int reader = ::open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(files.Open(1, Path("pipe"), mode));
    ASSERT_TRUE(files.Write(1, "through"));
    ASSERT_TRUE(files.Close(1));
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_EQ(std::string(got), "through");
    ::close(reader);
    struct stat info {};
    ASSERT_EQ(::lstat(Path("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
  }
}

// A buffered pipe gets pieces of whole writes of at most one page: a pipe
// that holds a single page and is not read takes the first piece whole
// (thirteen 300-byte labels) instead of stopping half way into a longer one.
TEST_F(FilesTest, ABufferedPipeGetsPiecesOfWholeWritesThatFitItsPage) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  files.SetTimeLimits(300, 300);
  int reader = ::open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  ASSERT_TRUE(files.Open(1, Path("pipe"), OpenMode::Device));
  files.Buffer(1);
  std::string labels;
  for (int i = 0; i < 14; ++i) {
    const std::string label(300, static_cast<char>('a' + i));
    EXPECT_TRUE(files.Write(1, label)) << i;
    labels += label;
  }
  EXPECT_TRUE(codes.empty());
  std::string got(8192, '\0');
  ssize_t n = ::read(reader, got.data(), got.size());
  ASSERT_EQ(n, 13 * 300);
  ASSERT_TRUE(files.Close(1));
  n += ::read(reader, got.data() + n, got.size() - static_cast<std::size_t>(n));
  got.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(got, labels);
  ::close(reader);
  EXPECT_TRUE(codes.empty());
}

// Whether a name lies where devices live is decided on the name the system
// reaches, not its spelling: nothing is ever created there (68).
TEST_F(FilesTest, NothingIsCreatedWhereDevicesLive) {
  const std::string leaf = "ferlint-test-absent-" + std::to_string(::getpid());
  std::string up;
  for (const auto& part : dir.path()) {
    if (part != "/") up += "../";
  }
  fs::create_symlink("/dev/" + leaf, Path("to-dev"));
  const std::vector<std::string> names = {"//dev/" + leaf, "/tmp/../dev/" + leaf,
                                          Path(up + "dev/" + leaf), Path("to-dev")};
  for (OpenMode mode : {OpenMode::Output, OpenMode::Device}) {
    for (const std::string& name : names) {
      codes.clear();
      EXPECT_FALSE(files.Open(1, name, mode)) << name;
      EXPECT_EQ(codes, (std::vector<ErrorCode>{68})) << name;
      files.CloseAll();
      EXPECT_FALSE(fs::exists("/dev/" + leaf)) << name;
      EXPECT_FALSE(fs::exists("/dev/" + leaf + ".new")) << name;
      fs::remove("/dev/" + leaf);
      fs::remove("/dev/" + leaf + ".new");
    }
  }
}

// A device file system mounted on a folder of its own is a place where
// devices live too (68, nothing created), while a tmpfs, which looks the
// same to a first look at its kind, and an ordinary folder are not.
// Skipped where this machine does not allow mounting.
TEST_F(FilesTest, AFolderOnADeviceFileSystemIsWhereDevicesLive) {
  const std::string leaf = "ferlint-test-absent-" + std::to_string(::getpid());
  // The mount points are plain folders outside the test's directory, taken
  // away with rmdir only: what is mounted on them is never walked through.
  struct MountPoint {
    std::string where, type;
    bool devices;
    bool mounted = false;
    ~MountPoint() {
      if (mounted) ::umount2(where.c_str(), MNT_DETACH);
      ::rmdir(where.c_str());
    }
  };
  const std::string base = "/tmp/ferlint-test-mount-" + std::to_string(::getpid());
  MountPoint places[] = {{base + "-devtmpfs", "devtmpfs", true}, {base + "-tmpfs", "tmpfs", false}};
  for (MountPoint& place : places) {
    ASSERT_EQ(::mkdir(place.where.c_str(), 0700), 0) << place.where;
    place.mounted =
        ::mount(place.type.c_str(), place.where.c_str(), place.type.c_str(), 0, nullptr) == 0;
    if (!place.mounted) GTEST_SKIP() << "mount -t " << place.type << ": " << std::strerror(errno);
  }
  for (const MountPoint& place : places) {
    for (OpenMode mode : {OpenMode::Output, OpenMode::Device}) {
      const std::string name = place.where + "/" + leaf;
      codes.clear();
      const bool opened = files.Open(1, name, mode);
      files.CloseAll();
      if (place.devices) {
        EXPECT_FALSE(opened) << place.type;
        EXPECT_EQ(codes, (std::vector<ErrorCode>{68})) << place.type;
        EXPECT_FALSE(fs::exists("/dev/" + leaf)) << place.type;
      } else {
        EXPECT_TRUE(opened) << place.type;
        EXPECT_TRUE(codes.empty()) << place.type;
      }
      ::unlink(name.c_str());
    }
  }
  // And a folder on the disk the tests run on.
  codes.clear();
  EXPECT_TRUE(files.Open(1, Path(leaf), OpenMode::Output));
  EXPECT_TRUE(files.Close(1));
  EXPECT_TRUE(codes.empty());
}

// An Output file marked complete-or-nothing is put in place only by Close;
// a file discarded is neither put in place nor printed.
TEST_F(FilesTest, OutputCompleteOrNotAtAll) {
  WriteText(Path("merge.txt"), "last week");
  ASSERT_TRUE(files.Open(1, Path("merge.txt"), OpenMode::Output));
  files.KeepOnlyWhenClosed(1);
  ASSERT_TRUE(files.Write(1, "half a run"));
  files.CloseAll();
  EXPECT_EQ(ReadText(Path("merge.txt")), "last week");

  ASSERT_TRUE(files.Open(1, Path("merge.txt"), OpenMode::Output));
  ASSERT_TRUE(files.Write(1, "given up"));
  files.Discard(1);
  EXPECT_FALSE(files.IsOpen(1));
  EXPECT_EQ(ReadText(Path("merge.txt")), "last week");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"merge.txt"}));
  EXPECT_TRUE(codes.empty());
}

TEST_F(FilesTest, HandlerActions) {
  // ContinueNext: the operation returns false and stores nothing.
  std::vector<uint8_t> contents = Bytes({1});
  EXPECT_FALSE(files.ReadAll(4, contents));
  EXPECT_EQ(contents, Bytes({1}));

  // RetryAfterPrompt: the whole operation again. The first handling "readies
  // the device" by creating the missing file.
  codes.clear();
  action = [this](ErrorCode) {
    if (codes.size() == 1) {
      WriteText(Path("late"), "here now");
      return ErrorAction::RetryAfterPrompt;
    }
    return ErrorAction::ContinueNext;
  };
  EXPECT_TRUE(files.Open(1, Path("late"), OpenMode::Input));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{53}));

  // EndProgram from a handler that returns: the operation returns false.
  codes.clear();
  action = [](ErrorCode) { return ErrorAction::EndProgram; };
  EXPECT_FALSE(files.Open(1, Path("late"), OpenMode::Input));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{55}));

  // Fail hands a code found above to the handler; without a handler it goes on.
  EXPECT_EQ(files.Fail(63), ErrorAction::EndProgram);
  EXPECT_EQ(codes.back(), 63);
  FileTable bare;
  EXPECT_EQ(bare.Fail(63), ErrorAction::ContinueNext);
  EXPECT_FALSE(bare.Close(1));
}

// A write that fails part way and is retried is in the file once, whole: the
// label line is printed again from its first byte, not after its first part.
TEST_F(FilesTest, ARetriedWriteIsWrittenOnceWhole) {
  auto writeOnceAfterAFault = [this] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {10, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    action = [this](ErrorCode) {
      struct rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &none);
      return codes.size() < 3 ? ErrorAction::RetryAfterPrompt : ErrorAction::ContinueNext;
    };
    int failures = 0;
    if (!files.Open(2, Path("labels"), OpenMode::Device)) failures |= 1;
    if (!files.Write(2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ")) failures |= 2;
    if (!files.Close(2)) failures |= 4;
    if (codes != std::vector<ErrorCode>{61}) failures |= 8;
    std::exit(failures);
  };
  EXPECT_EXIT(writeOnceAfterAFault(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadText(Path("labels")), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

// Buffered writes reach the file when the buffer is full, at FlushBuffers
// or at Close (its length counts them at once). The file size limit met
// while a full buffer is written out fails the Write that filled it: the
// file keeps the whole writes that fitted, and the retry (the limit lifted)
// writes each of the others once, whole, in order.
TEST_F(FilesTest, BufferedWritesAreWrittenWholeOnceAndInOrder) {
  auto writeThroughTheLimit = [this] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {10000, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    action = [](ErrorCode) {
      struct rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &none);
      return ErrorAction::RetryAfterPrompt;
    };
    int failures = 0;
    int64_t length = 0;
    if (!files.Open(2, Path("labels"), OpenMode::Device)) failures |= 1;
    files.Buffer(2);
    if (!files.Write(2, std::string(300, 'a'))) failures |= 2;
    if (fs::file_size(Path("labels")) != 0) failures |= 4;
    if (!files.Length(2, length) || length != 300) failures |= 8;
    files.FlushBuffers();
    if (fs::file_size(Path("labels")) != 300) failures |= 16;
    for (int i = 0; i < 100 && failures == 0; ++i) {
      if (!files.Write(2, std::string(300, static_cast<char>('b' + i % 20)))) failures |= 32;
    }
    if (codes != std::vector<ErrorCode>{61}) failures |= 64;
    if (!files.Close(2)) failures |= 128;
    std::exit(failures);
  };
  EXPECT_EXIT(writeThroughTheLimit(), ::testing::ExitedWithCode(0), "");
  std::string expected(300, 'a');
  for (int i = 0; i < 100; ++i) expected += std::string(300, static_cast<char>('b' + i % 20));
  EXPECT_EQ(ReadText(Path("labels")), expected);
}

// The same limit without a retry: the failure ends the writing, the file
// keeps only whole writes (here a label file of 300-byte labels), and Close
// says that writes were lost.
TEST_F(FilesTest, ABufferedFileThatFillsUpKeepsWholeWrites) {
  auto writeUntilTheLimit = [this] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {10000, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    int failures = 0;
    if (!files.Open(2, Path("labels"), OpenMode::Device)) failures |= 1;
    files.Buffer(2);
    int written = 0;
    while (written < 100 && files.Write(2, std::string(300, 'x'))) ++written;
    if (written == 100 || codes != std::vector<ErrorCode>{61}) failures |= 2;
    // The writes let go with the failure are told at Close.
    if (files.Close(2)) failures |= 4;
    std::exit(failures);
  };
  EXPECT_EXIT(writeUntilTheLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadText(Path("labels")), std::string(10000 / 300 * 300, 'x'));
}

// Print queues, with a stand-in for the system's print command first on PATH:
// it records its arguments and the bytes it was given.
struct PrintQueueTest : FilesTest {
  std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  fs::path bin = dir.path() / "bin";
  PrintQueueTest() { fs::create_directory(bin); }
  ~PrintQueueTest() override { setenv("PATH", savedPath.c_str(), 1); }

  void InstallPrintCommand(const std::string& name, int exitStatus = 0,
                           const std::string& before = "") {
    fs::path script = bin / name;
    WriteText(script,
              "#!/bin/sh\n"
              "echo run >> '" +
                  (dir.path() / "runs").string() + "'\n" + before + "printf '%s\\n' \"$@\" > '" +
                  (dir.path() / "args").string() +
                  "'\n"
                  "/bin/cat > '" +
                  (dir.path() / "printed").string() +
                  "'\n"
                  "echo 'request id is office-1'\n"
                  "exit " +
                  std::to_string(exitStatus) + "\n");
    fs::permissions(script, fs::perms::owner_all);
  }
  // The print system's status command: it knows the queue "office" only.
  void InstallStatusCommand() {
    fs::path script = bin / "lpstat";
    WriteText(script, "#!/bin/sh\n[ \"$1\" = -p ] && [ \"$2\" = office ]\n");
    fs::permissions(script, fs::perms::owner_all);
  }
  int Runs() const {
    std::string runs = fs::exists(dir.path() / "runs") ? ReadText(dir.path() / "runs") : "";
    return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
  }
  void UseOnlyOurCommands() { setenv("PATH", bin.c_str(), 1); }
};

TEST_F(PrintQueueTest, BytesReachThePrintCommandUnchangedWhenClosed) {
  InstallPrintCommand("lp");
  UseOnlyOurCommands();
  ASSERT_TRUE(files.Open(2, "lp:office", OpenMode::Device));
  ASSERT_TRUE(files.Write(2, Bytes({27, 64, 26, 0, 13, 10})));
  ASSERT_TRUE(files.Write(2, "Acme Ltd\r\n"));
  EXPECT_FALSE(fs::exists(dir.path() / "printed"));
  ASSERT_TRUE(files.Close(2));
  std::vector<uint8_t> expected = Bytes({27, 64, 26, 0, 13, 10});
  for (char c : std::string("Acme Ltd\r\n")) expected.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(ReadBytes(dir.path() / "printed"), expected);
  EXPECT_EQ(ReadText(dir.path() / "args"), "-o\nraw\n-d\noffice\n");
  EXPECT_TRUE(codes.empty());
}

TEST_F(PrintQueueTest, DefaultQueueAndTheOtherPrintCommand) {
  InstallPrintCommand("lpr");
  UseOnlyOurCommands();
  ASSERT_TRUE(files.Open(2, "lp:", OpenMode::Device));
  ASSERT_TRUE(files.Write(2, "x"));
  ASSERT_TRUE(files.Close(2));
  EXPECT_EQ(ReadText(dir.path() / "args"), "-o\nraw\n");
  ASSERT_TRUE(files.Open(2, "lp:back_room.2", OpenMode::Device));
  files.CloseAll();  // what a queue holds is printed at the end, too
  EXPECT_EQ(ReadText(dir.path() / "args"), "-o\nraw\n-P\nback_room.2\n");
  EXPECT_TRUE(codes.empty());
}

TEST_F(PrintQueueTest, QueueFailures) {
  UseOnlyOurCommands();
  EXPECT_FALSE(files.Open(2, "lp:office", OpenMode::Device));  // no print command: 68
  InstallPrintCommand("lp", 1);
  EXPECT_FALSE(files.Open(2, "lp:../etc", OpenMode::Device));  // not a queue name: 64
  EXPECT_FALSE(files.Open(2, "lp:a b", OpenMode::Device));
  EXPECT_FALSE(files.Open(2, "lp:-x", OpenMode::Device));
  EXPECT_FALSE(files.Open(2, "lp:.", OpenMode::Device));
  EXPECT_FALSE(files.Open(2, "lp:..", OpenMode::Device));
  EXPECT_FALSE(files.Open(2, "lp:" + std::string(128, 'q'), OpenMode::Device));
  ASSERT_TRUE(files.Open(2, "lp:office", OpenMode::Device));
  ASSERT_TRUE(files.Write(2, "x"));
  EXPECT_FALSE(files.Close(2));  // the print command failed: 57
  EXPECT_FALSE(files.IsOpen(2));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{68, 64, 64, 64, 64, 64, 64, 57}));
  ASSERT_TRUE(files.Open(2, "lp:" + std::string(127, 'q'), OpenMode::Device));
  files.Discard(2);
}

TEST_F(PrintQueueTest, AQueueThePrintSystemDoesNotKnowIsUnavailableAtOnce) {
  InstallPrintCommand("lp");
  InstallStatusCommand();
  UseOnlyOurCommands();
  EXPECT_FALSE(files.Open(2, "lp:nowhere", OpenMode::Device));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{68}));
  ASSERT_TRUE(files.Open(2, "lp:office", OpenMode::Device));
  ASSERT_TRUE(files.Close(2));
  EXPECT_EQ(Runs(), 1);
}

// A print command that fails runs once, also when every file is closed
// after the failure, and its bytes are kept under a name never used before.
TEST_F(PrintQueueTest, AFailedPrintRunsOnceAndKeepsTheLabels) {
  InstallPrintCommand("lp", 1);
  UseOnlyOurCommands();
  const std::string kept = Path("labels-unprinted.prn");
  files.SetUnprintedName(kept);
  for (const std::string& expected : {kept, Path("labels-unprinted-2.prn")}) {
    codes.clear();
    ASSERT_TRUE(files.Open(2, "lp:office", OpenMode::Device));
    ASSERT_TRUE(files.Write(2, "Acme Ltd\r\n"));
    action = [this](ErrorCode) {
      files.CloseAll();  // what the handler does when it ends the program
      return ErrorAction::EndProgram;
    };
    EXPECT_FALSE(files.Close(2));
    EXPECT_EQ(codes, (std::vector<ErrorCode>{57}));
    EXPECT_EQ(files.UnprintedKept(), expected);
    EXPECT_EQ(ReadText(expected), "Acme Ltd\r\n");
  }
  EXPECT_EQ(Runs(), 2);
  // A stream given up before it was printed is not printed either.
  ASSERT_TRUE(files.Open(2, "lp:office", OpenMode::Device));
  files.Discard(2);
  EXPECT_EQ(Runs(), 2);
}

// A print command that does not end is given up after the print limit (24,
// which the user may retry), and at once when the program is asked to end.
TEST_F(PrintQueueTest, APrintCommandThatNeverEndsIsGivenUp) {
  InstallPrintCommand("lp", 0, "exec /bin/sleep 600\n");
  UseOnlyOurCommands();
  files.SetTimeLimits(200, 300);
  files.SetUnprintedName(Path("kept.prn"));
  action = [this](ErrorCode) {
    if (codes.size() == 1) return ErrorAction::RetryAfterPrompt;
    if (codes.size() > 2) return ErrorAction::ContinueNext;
    stopRequested = 1;
    return ErrorAction::RetryAfterPrompt;
  };
  ASSERT_TRUE(files.Open(2, "lp:", OpenMode::Device));
  ASSERT_TRUE(files.Write(2, "x"));
  EXPECT_FALSE(files.Close(2));
  stopRequested = 0;
  EXPECT_EQ(codes, (std::vector<ErrorCode>{24, 24, 24}));
  EXPECT_EQ(Runs(), 2);
  EXPECT_EQ(ReadText(Path("kept.prn")), "x");
}

// The program's temporary files: those a killed copy left are removed, those
// a running copy holds (its lock) and every other file stay.
TEST(Leftovers, OnlyTheProgramsOwnThatNobodyHoldsAreRemoved) {
  TempDir dir;
  const fs::path left = dir.path() / ".ferlint-a1B2c3";
  WriteText(left, "part of an export");
  // One a running copy holds: made as the file table makes them.
  std::string held;
  const int fd = MakeHeldTemporary(dir.path().string(), held);
  ASSERT_GE(fd, 0);
  // Held through another opening of the file, as by another process.
  const fs::path otherHeld = dir.path() / ".ferlint-zzzzzz";
  WriteText(otherHeld, "");
  const int other = ::open(otherHeld.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  // Not the program's temporary files.
  WriteText(dir.path() / ".ferlint-toolongname", "");
  WriteText(dir.path() / "ferlint-abcdef", "");
  fs::create_directory(dir.path() / ".ferlint-folder");
  fs::create_symlink(left, dir.path() / ".ferlint-link00");

  EXPECT_EQ(RemoveLeftovers(dir.path().string()), 1);
  std::vector<std::string> expected = {".ferlint-folder",
                                       ".ferlint-link00",
                                       ".ferlint-toolongname",
                                       ".ferlint-zzzzzz",
                                       fs::path(held).filename().string(),
                                       "ferlint-abcdef"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.path()), expected);

  // Once the copies let go, their files go too.
  ::close(fd);
  ::close(other);
  EXPECT_EQ(RemoveLeftovers(dir.path().string()), 2);
  EXPECT_FALSE(fs::exists(held));
  EXPECT_FALSE(fs::exists(otherHeld));
}

// The next file written afresh in a folder clears what a killed copy left
// there; its own new file is never taken for a leftover.
TEST(Leftovers, AFileWrittenAfreshClearsItsFolder) {
  TempDir dir;
  WriteText(dir.path() / ".ferlint-Qw3rty", "a merge file cut short");
  FileTable files;
  ASSERT_TRUE(files.Open(1, (dir.path() / "merge.txt").string(), OpenMode::Output));
  EXPECT_FALSE(fs::exists(dir.path() / ".ferlint-Qw3rty"));
  // A second copy writing in the same folder meanwhile leaves the first
  // one's new file alone.
  FileTable second;
  ASSERT_TRUE(second.Open(1, (dir.path() / "labels.prn").string(), OpenMode::Output));
  ASSERT_TRUE(files.Write(1, std::string_view("line\r\n")));
  ASSERT_TRUE(files.Close(1));
  ASSERT_TRUE(second.Close(1));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"labels.prn", "merge.txt"}));
  EXPECT_EQ(ReadText(dir.path() / "merge.txt"), "line\r\n");
}

// A print command that read the whole stream and then stopped answering
// (a spooler that took the job and hung) may have printed it: its bytes are
// kept, and the retry asks, naming the kept file, before it runs the command
// again. No: the print counts as done. Yes: it runs again (here to hang
// once more, and the question comes again). Without a question, the command
// is not run again and the bytes stay kept.
TEST_F(PrintQueueTest, APrintThatTookTheWholeStreamIsRunAgainOnlyWhenAsked) {
  const fs::path script = bin / "lp";
  WriteText(script, "#!/bin/sh\n/bin/cat > '" + Path("printed") + "'\necho run >> '" +
                        Path("runs") + "'\nexec /bin/sleep 600\n");
  fs::permissions(script, fs::perms::owner_all);
  UseOnlyOurCommands();
  files.SetTimeLimits(200, 300);
  action = [](ErrorCode) { return ErrorAction::RetryAfterPrompt; };
  std::vector<std::string> asked;
  std::vector<bool> answers;
  files.SetPrintAgainQuestion([&](const std::string& kept) {
    asked.push_back(kept);
    const bool again = !answers.empty() && answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return again;
  });
  struct Case {
    std::vector<bool> answers;
    int runs;
  } cases[] = {{{false}, 1}, {{true, false}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs);
    fs::remove(Path("runs"));
    fs::remove(Path("kept.prn"));
    codes.clear();
    asked.clear();
    answers = c.answers;
    files.SetUnprintedName(Path("kept.prn"));
    ASSERT_TRUE(files.Open(2, "lp:", OpenMode::Device));
    ASSERT_TRUE(files.Write(2, "labels"));
    EXPECT_TRUE(files.Close(2));
    EXPECT_EQ(codes, std::vector<ErrorCode>(static_cast<std::size_t>(c.runs), 24));
    EXPECT_EQ(Runs(), c.runs);
    EXPECT_EQ(asked, std::vector<std::string>(c.answers.size(), Path("kept.prn")));
    EXPECT_EQ(ReadText(Path("kept.prn")), "labels");
    EXPECT_EQ(files.UnprintedKept(), "");  // counted as printed, as the user said
  }

  files.SetPrintAgainQuestion({});
  fs::remove(Path("runs"));
  fs::remove(Path("kept.prn"));
  codes.clear();
  files.SetUnprintedName(Path("kept.prn"));
  ASSERT_TRUE(files.Open(2, "lp:", OpenMode::Device));
  ASSERT_TRUE(files.Write(2, "labels"));
  files.Close(2);
  EXPECT_EQ(Runs(), 1);
  EXPECT_EQ(files.UnprintedKept(), Path("kept.prn"));
  EXPECT_EQ(ReadText(Path("kept.prn")), "labels");
}

// Links in a shared folder (sticky and writable by all, as /tmp) are
// followed by the system's rule whether or not the machine enforces it: the
// user's own link and the folder owner's lead on, another user's never, for
// a file that exists and for a dangling link alike. Outside a shared folder
// another user's link is followed as ever.
TEST_F(FilesTest, AnotherUsersLinkInASharedFolderIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of another user need root to make";
  constexpr uid_t Other = 64123;
  fs::create_directory(Path("shared"));
  fs::permissions(Path("shared"), fs::perms::all | fs::perms::sticky_bit,
                  fs::perm_options::replace);
  fs::create_directory(Path("home"));
  WriteText(Path("home/precious"), "precious");
  auto plant = [&](const std::string& link, const std::string& target, uid_t owner) {
    fs::create_symlink(target, Path(link));
    ASSERT_EQ(::lchown(Path(link).c_str(), owner, owner), 0);
  };
  plant("shared/letters.txt", Path("home/precious"), Other);
  plant("shared/labels.prn", Path("home/precious"), Other);
  plant("shared/dangling.txt", Path("home/planted"), Other);
  plant("shared/mine.txt", Path("home/mine"), ::geteuid());
  plant("home/theirs.txt", Path("home/followed"), Other);
  for (OpenMode mode : {OpenMode::Output, OpenMode::Device}) {
    for (const char* name : {"shared/letters.txt", "shared/labels.prn", "shared/dangling.txt"}) {
      codes.clear();
      EXPECT_FALSE(files.Open(1, Path(name), mode)) << name;
      EXPECT_EQ(codes, (std::vector<ErrorCode>{70})) << name;
      files.CloseAll();
    }
    for (const char* name : {"shared/mine.txt", "home/theirs.txt"}) {
      codes.clear();
      ASSERT_TRUE(files.Open(1, Path(name), mode)) << name;
      ASSERT_TRUE(files.Write(1, "written"));
      ASSERT_TRUE(files.Close(1));
      EXPECT_TRUE(fs::is_symlink(Path(name))) << name;
      EXPECT_TRUE(codes.empty()) << name;
    }
  }
  EXPECT_EQ(ReadText(Path("home/precious")), "precious");
  EXPECT_FALSE(fs::exists(Path("home/planted")));
  EXPECT_EQ(ReadText(Path("home/mine")), "written");
  EXPECT_EQ(ReadText(Path("home/followed")), "written");
  // A folder on the way that is another user's link in a shared folder.
  plant("shared/into", Path("home"), Other);
  EXPECT_FALSE(files.Open(1, Path("shared/into/precious"), OpenMode::Output));
  EXPECT_EQ(ReadText(Path("home/precious")), "precious");
}

// A replacement never gives the file away: an old file of another user's
// is replaced by one of the user's own, with its permissions but no set-id
// bit; the user's own file keeps its group.
TEST_F(FilesTest, AReplacementIsTheUsersOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root to make";
  constexpr uid_t Other = 64123;
  WriteText(Path("theirs.txt"), "old");
  ASSERT_EQ(::chown(Path("theirs.txt").c_str(), Other, Other), 0);
  ASSERT_EQ(::chmod(Path("theirs.txt").c_str(), 04664), 0);
  WriteText(Path("mine.txt"), "old");
  ASSERT_EQ(::chown(Path("mine.txt").c_str(), ::geteuid(), Other), 0);
  for (const char* name : {"theirs.txt", "mine.txt"}) {
    ASSERT_TRUE(files.Open(1, Path(name), OpenMode::Output));
    ASSERT_TRUE(files.Write(1, "new"));
    ASSERT_TRUE(files.Close(1));
  }
  struct stat theirs {
  }, mine{};
  ASSERT_EQ(::stat(Path("theirs.txt").c_str(), &theirs), 0);
  ASSERT_EQ(::stat(Path("mine.txt").c_str(), &mine), 0);
  EXPECT_EQ(theirs.st_uid, ::geteuid());
  EXPECT_EQ(theirs.st_mode & 07777, 0664u);
  EXPECT_EQ(mine.st_uid, ::geteuid());
  EXPECT_EQ(mine.st_gid, Other);
  EXPECT_TRUE(codes.empty());
}

// The program's own data files (Append, Random) are regular files under
// their very names: a link (also one that dangles), a directory, a FIFO
// with no writer and a device are refused at once (75) and nothing is
// written through them or created where a dangling link points.
TEST_F(FilesTest, DataFilesAreRegularFilesUnderTheirOwnNames) {
  WriteText(Path("target"), "kept");
  fs::create_symlink(Path("target"), Path("link"));
  fs::create_symlink(Path("planted"), Path("dangling"));
  fs::create_directory(Path("folder"));
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  OwnDeviceNode null(3, Path("device"));
  std::vector<std::string> names = {"link", "dangling", "folder", "pipe"};
  if (null.made) names.push_back("device");
  for (OpenMode mode : {OpenMode::Append, OpenMode::Random}) {
    for (const std::string& name : names) {
      codes.clear();
      EXPECT_FALSE(files.Open(1, Path(name), mode)) << name;
      EXPECT_EQ(codes, (std::vector<ErrorCode>{75})) << name;
      files.CloseAll();
    }
    ASSERT_TRUE(files.Open(1, Path(mode == OpenMode::Append ? "new-append" : "new-random"), mode));
    ASSERT_TRUE(files.Close(1));
  }
  EXPECT_EQ(ReadText(Path("target")), "kept");
  EXPECT_FALSE(fs::exists(Path("planted")));
  EXPECT_TRUE(fs::is_regular_file(Path("new-append")));
  EXPECT_TRUE(fs::is_regular_file(Path("new-random")));
}

// A file opened by OpenNew comes to be only where nothing had the name:
// whatever is there (a link that leads nowhere included) is left as it is
// and nothing is made where a link points.
TEST_F(FilesTest, ANewFileIsMadeOnlyWhereNothingHasTheName) {
  WriteText(Path("file"), "mine");
  fs::create_symlink(Path("file"), Path("link"));
  fs::create_symlink(Path("planted"), Path("dangling"));
  fs::create_directory(Path("folder"));
  for (const char* name : {"file", "link", "dangling", "folder"}) {
    codes.clear();
    EXPECT_FALSE(files.OpenNew(1, Path(name))) << name;
    EXPECT_EQ(codes, (std::vector<ErrorCode>{58})) << name;
    EXPECT_EQ(files.OpenCount(), 0);
  }
  codes.clear();
  ASSERT_TRUE(WriteWholeFile(files, Path("fresh"), "made\n", true));
  EXPECT_EQ(ReadText(Path("fresh")), "made\n");
  EXPECT_FALSE(files.OpenNew(1, Path("missing/fresh")));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{76}));
  EXPECT_EQ(ReadText(Path("file")), "mine");
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("planted"))));
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{"dangling", "file", "folder", "fresh", "link"}));
}

// What another program makes under the name while the new file is written
// is kept: the new file never replaces it (58 at Close) and is removed.
TEST_F(FilesTest, ANewFileNeverReplacesOneMadeMeanwhile) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link made meanwhile" : "a file made meanwhile");
    codes.clear();
    fs::remove(Path("letter.txt"));
    ASSERT_TRUE(files.OpenNew(1, Path("letter.txt")));
    ASSERT_TRUE(files.Write(1, "the default letter"));
    if (link) {
      fs::create_symlink(Path("elsewhere"), Path("letter.txt"));
    } else {
      WriteText(Path("letter.txt"), "the user's letter");
    }
    EXPECT_FALSE(files.Close(1));
    EXPECT_EQ(codes, (std::vector<ErrorCode>{58}));
    if (link) {
      EXPECT_TRUE(fs::is_symlink(Path("letter.txt")));
      EXPECT_FALSE(fs::exists(fs::symlink_status(Path("elsewhere"))));
    } else {
      EXPECT_EQ(ReadText(Path("letter.txt")), "the user's letter");
    }
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"letter.txt"}));
  }
}

// Both ways of renaming without replacing: the one call of the system, and
// the hard link kept for file systems that do not know it.
TEST_F(FilesTest, ARenameThatNeverReplaces) {
  const std::pair<const char*, int (*)(const std::string&, const std::string&)> ways[] = {
      {"renameat2", RenameNoReplace}, {"link", LinkNoReplace}};
  for (const auto& [way, rename] : ways) {
    SCOPED_TRACE(way);
    const fs::path folder = dir.path() / way;
    fs::create_directory(folder);
    const auto in = [&folder](const char* name) { return (folder / name).string(); };
    WriteText(in("from"), "new");
    WriteText(in("taken"), "old");
    fs::create_symlink(in("nowhere"), in("dangling"));
    EXPECT_EQ(rename(in("from"), in("taken")), EEXIST);
    EXPECT_EQ(rename(in("from"), in("dangling")), EEXIST);
    EXPECT_EQ(rename(in("from"), in("free")), 0);
    EXPECT_EQ(rename(in("absent"), in("other")), ENOENT);
    EXPECT_EQ(ReadText(in("taken")), "old");
    EXPECT_EQ(ReadText(in("free")), "new");
    EXPECT_FALSE(fs::exists(fs::symlink_status(in("nowhere"))));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"dangling", "free", "taken"}));
  }
}

}  // namespace
}  // namespace platform
