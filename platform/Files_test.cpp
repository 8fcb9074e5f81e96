// The file table on real files in a temporary directory: the table's own
// rules, each open mode, the faults of the system mapped to codes, the
// handler's three actions, and print queues handed to a print command
// (a small script put first on PATH in place of the system's).
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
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
  std::function<ErrorAction(ErrorCode)> action = [](ErrorCode) { return ErrorAction::ContinueNext; };
  FileTable files{[this](ErrorCode code) {
    codes.push_back(code);
    return action(code);
  }};
  std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
};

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

  EXPECT_FALSE(files.Write(1, "x"));                        // write on Input: 54
  EXPECT_FALSE(files.WriteAt(1, 0, Bytes({1})));            // 54
  EXPECT_FALSE(files.ReadAt(2, 0, buffer));                 // read on Output: 54
  EXPECT_FALSE(files.ReadAll(3, contents));                 // read on Append: 54
  EXPECT_FALSE(files.WriteAt(3, 0, Bytes({1})));            // positioned write on Append: 54
  EXPECT_FALSE(files.Write(9, "x"));                        // not open: 52
  EXPECT_FALSE(files.Length(9, length));                    // 52
  EXPECT_FALSE(files.Close(9));                             // 52
  EXPECT_EQ(codes, (std::vector<ErrorCode>{54, 54, 54, 54, 54, 52, 52, 52}));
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
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder", "plain"}));
}

TEST(MapSystemError, ByMeaning) {
  const std::map<int, ErrorCode> table = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EPERM, 70},  {EROFS, 70},        {ETXTBSY, 70},
      {EWOULDBLOCK, 70}, {EISDIR, 75}, {ENOSPC, 61}, {EDQUOT, 61}, {EMFILE, 67},  {ENFILE, 67},
      {ENAMETOOLONG, 64}, {EINVAL, 64}, {EILSEQ, 64}, {EIO, 57},  {ENXIO, 68},   {ENODEV, 68},
      {EBADF, 52}, {ENOMEM, 7}, {EPIPE, 57},  {ECONNRESET, 57},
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

  ASSERT_TRUE(files.Open(2, "/dev/null", OpenMode::Device));
  EXPECT_TRUE(files.Write(2, "label line\r\n"));
  EXPECT_TRUE(files.Close(2));
  EXPECT_TRUE(codes.empty());
}

// /dev/full is a character device that answers every write with ENOSPC; it is
// no printer, so that is a full disk, not a printer out of paper.
TEST_F(FilesTest, AFullDeviceIsAFullDisk) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(files.Open(2, "/dev/full", OpenMode::Device));
  EXPECT_FALSE(files.Write(2, "label line\r\n"));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{61}));
  EXPECT_TRUE(files.IsOpen(2));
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

// The same limit without a retry: the failure ends the writing, and the file
// keeps only whole writes (here a label file of 300-byte labels).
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
    files.CloseAll();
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

  void InstallPrintCommand(const std::string& name, int exitStatus = 0) {
    fs::path script = bin / name;
    WriteText(script, "#!/bin/sh\n"
                      "printf '%s\\n' \"$@\" > '" + (dir.path() / "args").string() + "'\n"
                      "/bin/cat > '" + (dir.path() / "printed").string() + "'\n"
                      "echo 'request id is office-1'\n"
                      "exit " + std::to_string(exitStatus) + "\n");
    fs::permissions(script, fs::perms::owner_all);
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
  ASSERT_TRUE(files.Open(2, "lp:office", OpenMode::Device));
  ASSERT_TRUE(files.Write(2, "x"));
  EXPECT_FALSE(files.Close(2));  // the print command failed: 57
  EXPECT_FALSE(files.IsOpen(2));
  EXPECT_EQ(codes, (std::vector<ErrorCode>{68, 64, 64, 64, 57}));
}

}  // namespace
}  // namespace platform
