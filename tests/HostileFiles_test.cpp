// SPDX-License-Identifier: MIT
// Files and names that another user, a damaged disk or a mistake put in the
// program's way, met by the real program in a real terminal (tmux, 80 x 25,
// 15 June 1987: cycle week 4): a data file that is not a regular file at
// set-up, and links planted by another user (one made for the test) in a
// shared folder, named as the run's outputs, with the system's own rule for
// such links switched on and off for the test; a work-search log whose end
// is damaged; a window change to an absurd size, and a crash signal; PDFs
// asked for where their fonts are not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using records::EmployerRecord;

const Date Day{1987, 6, 15};
constexpr int CycleWeek = 4;
constexpr const char* MainMenu = "5. Quit this weeks job applicants";
constexpr const char* PermissionDenied =
    "Permission denied. UNRECOVERABLE FILE ERROR Will attept to continue";

EmployerRecord Ann() {
  return Employer('L', CycleWeek, "Ann Archer", "Acme Tools", "", "12 Elm St",
                  "Springfield, IL 62701", "from the paper");
}

std::unique_ptr<ProgramSession> Start(const TempDir& data, const TempDir& work) {
  Launch launch;
  launch.date = Day;
  launch.arguments = {ProgramPath(), data.Prefix()};
  return std::make_unique<ProgramSession>(launch, "xterm-256color", work.path(), 80, 25);
}

void StandardFiles(const fs::path& dir) {
  WriteEmployers(dir / "employer.dat", {Ann()});
  WriteText(dir / "deleted.rec", DeletedRecText({}));
  WriteIndex(dir / LocalIndexName(CycleWeek), {1});
  WriteText(dir / "worklog.csv", ExpectedLogHeader());
}

// From the main menu: Quit, and the program ends with status 0.
void Quit(ProgramSession& s) {
  ASSERT_TRUE(s.WaitFor(MainMenu)) << s.ScreenText();
  s.Type("5");
  s.Keys({"Enter"});
  const std::optional<int> status = s.WaitForExit();
  ASSERT_TRUE(status.has_value()) << s.ScreenText();
  EXPECT_EQ(*status, 0);
}

// The run's three questions answered with files of `folder`, then Quit.
void RunIntoAndQuit(ProgramSession& s, const fs::path& folder) {
  ASSERT_TRUE(s.WaitFor("you want written ?")) << s.ScreenText();
  s.Line((folder / "merge.txt").string());
  ASSERT_TRUE(s.WaitFor("extracted labels to?")) << s.ScreenText();
  s.Line((folder / "labels.prn").string());
  ASSERT_TRUE(s.WaitFor("Epson Compatible (Y,N)?")) << s.ScreenText();
  s.Line("n");
  Quit(s);
}

// ---------------------------------------------------------------------------
// Data files that are not regular files.

struct Unusable {
  const char* name;  // test name
  const char* file;  // the data file
  const char* kind;  // what set-up says it is
};

class UnusableDataFile : public ::testing::TestWithParam<Unusable> {
 protected:
  void SetUp() override {
    if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  }
  // Puts the kind of thing named by the case in place of `path`; false when
  // it cannot be made here.
  bool Make(const fs::path& path, std::string_view kind) {
    fs::remove(path);
    if (kind == "a named pipe (FIFO)") return ::mkfifo(path.c_str(), 0644) == 0;
    if (kind == "a directory") return fs::create_directory(path);
    // A device node of the test's own (a copy of the null device), in the
    // test's own directory.
    if (kind == "a character device")
      return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    // A link to a copy of the file, kept beside it.
    fs::create_directory(work.path() / "kept");
    WriteBytes(work.path() / "kept" / path.filename(), original);
    fs::create_symlink(work.path() / "kept" / path.filename(), path);
    return true;
  }
  TempDir data;
  TempDir work;
  std::vector<uint8_t> original;
};

// The start ends at set-up, before anything is written, naming the file and
// what it is; it never waits on a pipe or a device. The terminal is given
// back in its line mode; every data file is as it was.
TEST_P(UnusableDataFile, EndsTheStartNamingTheFile) {
  const Unusable& c = GetParam();
  StandardFiles(data.path());
  const std::string file = c.file == std::string("index") ? LocalIndexName(CycleWeek) : c.file;
  const fs::path path = data.path() / file;
  original = ReadBytes(path);
  const auto before = DirectorySnapshot(data.path());
  if (!Make(path, c.kind)) GTEST_SKIP() << "cannot make " << c.kind << " here";
  auto s = Start(data, work);
  ASSERT_TRUE(PastOpeningScreens(*s)) << s->ScreenText();
  EXPECT_TRUE(s->WaitFor(data.Prefix() + file + " is " + c.kind + ", not a regular file:"))
      << s->ScreenText();
  EXPECT_TRUE(
      s->WaitFor("ferlint works only on regular files of its own. Move it away and start again."));
  const std::optional<int> status = s->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end:\n" << s->ScreenText();
  EXPECT_EQ(*status, 1);
  EXPECT_TRUE(TerminalInLineMode(s->SttyAfterwards())) << s->SttyAfterwards();
  if (fs::is_symlink(path)) {
    EXPECT_EQ(ReadBytes(work.path() / "kept" / file), original);
  }
  fs::remove(path);
  WriteBytes(path, original);
  EXPECT_EQ(SnapshotDifferences(before, DirectorySnapshot(data.path())), "");
}

std::vector<Unusable> UnusableCases() {
  static const char* const Files[][2] = {{"EmployerDat", "employer.dat"},
                                         {"DeletedRec", "deleted.rec"},
                                         {"IndexFile", "index"},
                                         {"WorkLog", "worklog.csv"}};
  static const char* const Kinds[][2] = {{"Fifo", "a named pipe (FIFO)"},
                                         {"Device", "a character device"},
                                         {"Directory", "a directory"},
                                         {"Link", "a symbolic link"}};
  static std::vector<std::string> names;
  std::vector<Unusable> cases;
  names.reserve(16);
  for (const auto& file : Files) {
    for (const auto& kind : Kinds) {
      names.push_back(std::string(file[0]) + "As" + kind[0]);
      cases.push_back(Unusable{names.back().c_str(), file[1], kind[1]});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SetUp, UnusableDataFile, ::testing::ValuesIn(UnusableCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A mail folder that is a link, even to a folder of the user's, ends the
// start the same way: messages are never written or moved through it.
TEST(UnusableMailFolder, EndsTheStartNamingIt) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  TempDir data;
  TempDir work;
  StandardFiles(data.path());
  fs::create_directories(work.path() / "mail" / "new");
  fs::create_directory_symlink(work.path() / "mail", data.path() / "outbox");
  const auto before = DirectorySnapshot(data.path());
  auto s = Start(data, work);
  ASSERT_TRUE(PastOpeningScreens(*s)) << s->ScreenText();
  EXPECT_TRUE(s->WaitFor(data.Prefix() + "outbox is a symbolic link, not a folder:"))
      << s->ScreenText();
  EXPECT_TRUE(s->WaitFor(
      "ferlint keeps its mail only in folders of its own. Move it away and start again."));
  const std::optional<int> status = s->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end:\n" << s->ScreenText();
  EXPECT_EQ(*status, 1);
  EXPECT_EQ(SnapshotDifferences(before, DirectorySnapshot(data.path())), "");
  EXPECT_TRUE(fs::is_empty(work.path() / "mail" / "new"));
}

// ---------------------------------------------------------------------------
// A terminal of absurd size, and a crash.

// Sets the window size of the program's terminal as a remote client's
// window-change request or anyone who can write to the pty may: the system
// sends the program SIGWINCH. False when it could not be set.
bool SetWindowSize(pid_t program, unsigned short rows, unsigned short columns) {
  std::error_code error;
  const fs::path tty = fs::read_symlink("/proc/" + std::to_string(program) + "/fd/0", error);
  if (error) return false;
  const int fd = ::open(tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct winsize size {};
  size.ws_row = rows;
  size.ws_col = columns;
  const bool set = ::ioctl(fd, TIOCSWINSZ, &size) == 0;
  ::close(fd);
  return set;
}

// A window change to 40,000 x 80 in the middle of a question: the program
// draws its 80 x 25 screen and goes on taking keys; back at 80 x 25 it is
// painted again, and it ends normally.
TEST(TerminalSize, AWindowOfFortyThousandRowsIsDrawnAsTheScreen) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  TempDir data;
  TempDir work;
  StandardFiles(data.path());
  auto s = Start(data, work);
  ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
  const std::optional<pid_t> pid = s->Pid();
  ASSERT_TRUE(pid.has_value());
  for (const auto& [rows, columns] :
       {std::pair<unsigned short, unsigned short>{40000, 80}, {80, 40000}, {1001, 80}, {25, 80}}) {
    SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
    ASSERT_TRUE(SetWindowSize(*pid, rows, columns));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(::kill(*pid, 0), 0) << "the program ended";
  }
  s->Line("n");
  EXPECT_TRUE(s->WaitFor("What record do you want to edit 0 for none?")) << s->ScreenText();
  s->Line("0");
  ASSERT_TRUE(s->WaitFor("What record do you what to Delete 0 for none?")) << s->ScreenText();
  s->Line("0");
  RunIntoAndQuit(*s, work.path());
  EXPECT_TRUE(TerminalInLineMode(s->SttyAfterwards())) << s->SttyAfterwards();
}

// A crash signal (as a library's fault or abort raises it) gives the
// terminal back in its line mode before the program ends by the signal.
TEST(TerminalSize, ACrashSignalLeavesTheTerminalSane) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  for (int signal : {SIGSEGV, SIGBUS, SIGABRT}) {
    SCOPED_TRACE(signal);
    TempDir data;
    TempDir work;
    StandardFiles(data.path());
    auto s = Start(data, work);
    ASSERT_TRUE(ToAddQuestion(*s)) << s->ScreenText();
    const std::optional<pid_t> pid = s->Pid();
    ASSERT_TRUE(pid.has_value());
    ASSERT_EQ(::kill(*pid, signal), 0);
    const std::optional<int> status = s->WaitForExit();
    ASSERT_TRUE(status.has_value()) << s->ScreenText();
    EXPECT_EQ(*status, 128 + signal);
    EXPECT_TRUE(TerminalInLineMode(s->SttyAfterwards())) << s->SttyAfterwards();
  }
}

// ---------------------------------------------------------------------------
// A work-search log whose end is damaged.

// A log ending in 100 MiB without a line end (sparse): the run sends the
// applications, says the log's end is damaged and adds nothing to it, at
// once, then goes on to the main menu. Nothing is recorded: the histories
// are not dated either, so that history and log never disagree.
TEST(DamagedLog, TheRunSaysSoAndAddsNothing) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  TempDir data;
  TempDir work;
  StandardFiles(data.path());
  const fs::path log = data.path() / "worklog.csv";
  const auto size = fs::file_size(log) + 100ULL * 1024 * 1024;
  fs::resize_file(log, size);
  auto s = Start(data, work);
  ASSERT_TRUE(PastOpeningScreens(*s)) << s->ScreenText();
  ASSERT_TRUE(ToExtractionRun(*s)) << s->ScreenText();
  s->Line((work.path() / "merge.txt").string());
  ASSERT_TRUE(s->WaitFor("extracted labels to?")) << s->ScreenText();
  s->Line((work.path() / "labels.prn").string());
  ASSERT_TRUE(s->WaitFor("Epson Compatible (Y,N)?")) << s->ScreenText();
  s->Line("n");
  EXPECT_TRUE(s->WaitFor(data.Prefix() + "worklog.csv ends in a line of more than 64 KiB:"))
      << s->ScreenText();
  EXPECT_TRUE(s->WaitFor("the applications of this run were not added to it. Mend its end."))
      << s->ScreenText();
  s->Keys({"Enter"});
  Quit(*s);
  EXPECT_EQ(fs::file_size(log), size);
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"), (std::vector<EmployerRecord>{Ann()}));
  EXPECT_EQ(ReadText(work.path() / "merge.txt"), ExpectedMergeLine(Ann()));
}

// ---------------------------------------------------------------------------
// PDFs without their fonts.

// The program in a private mount namespace whose font folder is an empty
// tmpfs: fontconfig finds no DejaVu face. A letters PDF as the merge file
// and PDF labels are refused, naming the missing font and its package, and
// asked again; nothing of them is written and the run goes on with plain
// files.
TEST(MissingFonts, PdfNamesAreRefusedAndAskedAgain) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  if (::geteuid() != 0 || std::system("unshare -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no private mount namespace here";
  }
  TempDir data;
  TempDir work;
  StandardFiles(data.path());
  const fs::path hide = work.path() / "without-fonts";
  WriteText(hide,
            "#!/bin/sh\nexec unshare -m sh -c 'mount -t tmpfs tmpfs /usr/share/fonts && exec "
            "\"$@\"' hide \"$@\"\n");
  fs::permissions(hide, fs::perms::owner_all);
  Launch launch;
  launch.date = Day;
  launch.program = hide.string();
  launch.arguments = {ProgramPath(), ProgramPath(), data.Prefix()};
  auto s = std::make_unique<ProgramSession>(launch, "xterm-256color", work.path(), 80, 25);
  ASSERT_TRUE(PastOpeningScreens(*s)) << s->ScreenText();
  ASSERT_TRUE(ToExtractionRun(*s)) << s->ScreenText();
  s->Line((work.path() / "letters.pdf").string());
  EXPECT_TRUE(s->WaitFor("the font DejaVu Sans is not installed: install fonts-dejavu-core"))
      << s->ScreenText();
  s->Line((work.path() / "merge.txt").string());
  ASSERT_TRUE(s->WaitFor("extracted labels to?")) << s->ScreenText();
  s->Line((work.path() / "labels.pdf").string());
  ASSERT_TRUE(s->WaitFor("the font DejaVu Sans is not installed: install fonts-dejavu-core"))
      << s->ScreenText();
  s->Line((work.path() / "labels.prn").string());
  ASSERT_TRUE(s->WaitFor("Epson Compatible (Y,N)?")) << s->ScreenText();
  s->Line("n");
  Quit(*s);
  EXPECT_FALSE(fs::exists(work.path() / "letters.pdf"));
  EXPECT_FALSE(fs::exists(work.path() / "labels.pdf"));
  EXPECT_EQ(ReadText(work.path() / "labels.prn"), ExpectedLabel(Ann(), false));
}

// The work-search report as a PDF without its fonts: the command refuses it
// with the reason and writes nothing; as text it is written.
TEST(MissingFonts, APdfReportIsRefused) {
  if (::geteuid() != 0 || std::system("unshare -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no private mount namespace here";
  }
  TempDir data;
  TempDir work;
  StandardFiles(data.path());
  const std::string hidden =
      "unshare -m sh -c 'mount -t tmpfs tmpfs /usr/share/fonts && exec \"$@\"' hide ";
  const fs::path pdf = work.path() / "report.pdf";
  const fs::path txt = work.path() / "report.txt";
  const std::string refused =
      RunCommand(hidden + ShellQuote(ProgramPath()) + " --report " + ShellQuote(pdf.string()) +
                 " " + ShellQuote(data.Prefix()) + " 2>&1; echo \"status $?\"");
  EXPECT_NE(refused.find("the font DejaVu "), std::string::npos) << refused;
  EXPECT_NE(refused.find("is not installed: install fonts-dejavu-core"), std::string::npos)
      << refused;
  EXPECT_NE(refused.find("status 1"), std::string::npos) << refused;
  EXPECT_FALSE(fs::exists(pdf));
  const std::string written =
      RunCommand(hidden + ShellQuote(ProgramPath()) + " --report " + ShellQuote(txt.string()) +
                 " " + ShellQuote(data.Prefix()) + " 2>&1; echo \"status $?\"");
  EXPECT_NE(written.find("status 0"), std::string::npos) << written;
  EXPECT_TRUE(fs::exists(txt));
}

// ---------------------------------------------------------------------------
// Links planted by another user in a shared folder.

// A user made for the test (no home, no shell), removed afterwards.
class OtherUser {
 public:
  OtherUser() : name_("ferlint-t" + std::to_string(::getpid())) {
    const std::string command =
        "useradd --system --no-create-home --shell /usr/sbin/nologin " + name_ + " >/dev/null 2>&1";
    if (::geteuid() != 0 || std::system(command.c_str()) != 0) return;
    if (const passwd* entry = ::getpwnam(name_.c_str())) {
      uid_ = entry->pw_uid;
      gid_ = entry->pw_gid;
      made_ = true;
    }
  }
  ~OtherUser() {
    if (made_ && std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str()) != 0) {
      ADD_FAILURE() << "the test's user " << name_ << " could not be removed";
    }
  }
  OtherUser(const OtherUser&) = delete;
  OtherUser& operator=(const OtherUser&) = delete;
  bool made() const { return made_; }
  // Makes the link `link` -> `target` as this user (in a child process that
  // has become the user). True when it was made.
  bool Plant(const fs::path& target, const fs::path& link) const {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgid(gid_) != 0 || ::setuid(uid_) != 0) ::_exit(2);
      ::_exit(::symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }

 private:
  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool made_ = false;
};

// The machine's rule for links in shared folders, set for one test and put
// back as it was. The setting is the whole machine's: a lock file held for
// the guard's life keeps two test processes (of this or of another build)
// from taking each other's value for the machine's own.
class ProtectedLinks {
 public:
  ProtectedLinks() {
    lock_ = ::open(LockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) return;
    std::ifstream in(Setting);
    std::getline(in, original_);
  }
  ~ProtectedLinks() {
    if (changed_) Write(original_);
    if (lock_ >= 0) ::close(lock_);
  }
  ProtectedLinks(const ProtectedLinks&) = delete;
  ProtectedLinks& operator=(const ProtectedLinks&) = delete;
  // False when it cannot be set here.
  bool Set(const std::string& value) {
    if (original_.empty() || !Write(value)) return false;
    changed_ = true;
    return true;
  }

 private:
  static constexpr const char* Setting = "/proc/sys/fs/protected_symlinks";
  static constexpr const char* LockFile = "/tmp/ferlint-test-protected-symlinks.lock";
  static bool Write(const std::string& value) {
    std::ofstream out(Setting);
    out << value << '\n';
    out.flush();
    return static_cast<bool>(out);
  }
  int lock_ = -1;
  std::string original_;
  bool changed_ = false;
};

// Another user plants links in a shared folder (sticky, writable by all)
// to the victim's file and to a name in the victim's folder; the victim
// names them as the merge file and the label file. Each is refused and
// asked again, whether the machine enforces its rule for such links or
// not; the victim's file is unchanged and nothing is created where the
// dangling link points; the run then goes on with the victim's own names.
TEST(PlantedLinks, AnotherUsersLinksInASharedFolderAreRefused) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  OtherUser other;
  if (!other.made()) GTEST_SKIP() << "cannot make a user for the test (not root, or no useradd)";
  ProtectedLinks setting;
  for (const char* rule : {"1", "0"}) {
    SCOPED_TRACE(std::string("fs.protected_symlinks = ") + rule);
    if (!setting.Set(rule)) GTEST_SKIP() << "cannot set fs.protected_symlinks here";
    TempDir data;
    TempDir work;
    StandardFiles(data.path());
    // The other user reaches the shared folder through the test's own.
    fs::permissions(work.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::replace);
    const fs::path shared = work.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    const fs::path victim = work.path() / "home";
    fs::create_directory(victim);
    WriteText(victim / "precious", "precious");
    ASSERT_TRUE(other.Plant(victim / "precious", shared / "letters.txt"));
    ASSERT_TRUE(other.Plant(victim / "precious", shared / "labels.prn"));
    ASSERT_TRUE(other.Plant(victim / "planted", shared / "new.prn"));

    auto s = Start(data, work);
    ASSERT_TRUE(PastOpeningScreens(*s)) << s->ScreenText();
    ASSERT_TRUE(ToExtractionRun(*s)) << s->ScreenText();
    s->Line((shared / "letters.txt").string());
    EXPECT_TRUE(s->WaitFor(PermissionDenied)) << s->ScreenText();
    s->Line((victim / "merge.txt").string());
    ASSERT_TRUE(s->WaitFor("extracted labels to?")) << s->ScreenText();
    s->Line((shared / "labels.prn").string());
    s->Line((shared / "new.prn").string());
    s->Line((victim / "labels.prn").string());
    ASSERT_TRUE(s->WaitFor("Epson Compatible (Y,N)?")) << s->ScreenText();
    s->Line("n");
    Quit(*s);
    EXPECT_EQ(ReadText(victim / "precious"), "precious");
    EXPECT_FALSE(fs::exists(victim / "planted"));
    EXPECT_EQ(ReadText(victim / "merge.txt"), ExpectedMergeLine(Ann()));
    EXPECT_EQ(ReadText(victim / "labels.prn"), ExpectedLabel(Ann(), false));
    for (const char* link : {"letters.txt", "labels.prn", "new.prn"}) {
      EXPECT_TRUE(fs::is_symlink(shared / link)) << link;
    }
  }
}

}  // namespace
