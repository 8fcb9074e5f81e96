// SPDX-License-Identifier: MIT
// The programs as a user meets them outside the build: --help and
// --version of the launcher and of both programs, the launcher's choice of
// data directory, the installed tree (a DESTDIR install) used in a real
// terminal with a fresh XDG data directory, a terminal of 80 x 24 asked to
// grow, and typing in a locale that is not UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DeviceNode.h"
#include "tests/support/FormTyping.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tmux.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

const std::string BinaryDir = FERLINT_BINARY_DIR;
const std::string Launcher = BinaryDir + "/bin/ferlint";
const std::string Loaddata = BinaryDir + "/loaddata";

// The version of the CMake project, read from its CMakeLists.txt.
std::string ProjectVersion() {
  const std::string text = ReadText(fs::path(FERLINT_SOURCE_DIR) / "CMakeLists.txt");
  std::smatch found;
  if (!std::regex_search(text, found, std::regex(R"(project\(\s*\w+\s+VERSION\s+([0-9.]+))")))
    return "?";
  return found[1];
}

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `command` (sh) with standard input from an empty file and its output
// and errors into files, in `directory`.
Ran RunIn(const fs::path& directory, const std::string& command, const std::string& outFile = "") {
  const fs::path in = directory / "stdin", out = directory / "stdout", err = directory / "stderr";
  WriteText(in, "");
  const std::string target = outFile.empty() ? out.string() : outFile;
  const std::string line = "cd " + ShellQuote(directory.string()) + " && " + command + " <" +
                           ShellQuote(in.string()) + " >" + ShellQuote(target) + " 2>" +
                           ShellQuote(err.string());
  const int raw = std::system(line.c_str());
  Ran run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadText(out);
  run.err = ReadText(err);
  fs::remove(out);
  return run;
}

// ---------------------------------------------------------------------------
// --help and --version: on standard output, status 0, nothing else said.

struct Information {
  const char* name;
  std::string program;
  const char* argument;
  const char* usageStart;  // nullptr: the version
  friend void PrintTo(const Information& c, std::ostream* out) { *out << c.name; }
};

class InformationRequests : public ::testing::TestWithParam<Information> {};

TEST_P(InformationRequests, AreAnsweredOnStandardOutputBeforeAnyScreen) {
  const Information& c = GetParam();
  if (!fs::exists(c.program)) GTEST_SKIP() << c.program << " is not built";
  TempDir work;
  // Standard input is a file: a program that wanted a screen would fail.
  Ran run = RunIn(work.path(), "env LC_ALL=C.UTF-8 " + ShellQuote(c.program) + " " + c.argument);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  if (c.usageStart == nullptr) {
    EXPECT_EQ(run.out, "Marrowick " + ProjectVersion() + "\n");
  } else {
    EXPECT_EQ(run.out.rfind(c.usageStart, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Installed, InformationRequests,
    ::testing::Values(
        Information{"ProgramHelp", ProgramPath(), "--help", "Usage: ferlint [PROGRAM-PATH]"},
        Information{"ProgramVersion", ProgramPath(), "--version", nullptr},
        Information{"LoaddataHelp", Loaddata, "--help", "Usage: loaddata"},
        Information{"LoaddataVersion", Loaddata, "--version", nullptr},
        Information{"LauncherHelp", Launcher, "--help", "Usage: ferlint [DATA_DIRECTORY]"},
        Information{"LauncherVersion", Launcher, "--version", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Installed, InformationThatCannotBeWrittenFails) {
  // A device node of the test's own that is always full.
  const OwnDeviceNode full("full", 7);
  if (!full.made) GTEST_SKIP() << "cannot make a device node (not root)";
  TempDir work;
  for (const std::string& program : {ProgramPath(), Loaddata, Launcher}) {
    for (const char* argument : {"--help", "--version"}) {
      SCOPED_TRACE(program + " " + argument);
      Ran run = RunIn(work.path(), ShellQuote(program) + " " + argument, full.path);
      EXPECT_NE(run.status, 0);
      EXPECT_NE(run.err, "");
    }
  }
}

// Only an argument text that is exactly the option asks for it: anything
// else is the program's command line as always (and here, without a
// terminal, refused).
TEST(Installed, OtherArgumentsRunTheProgram) {
  TempDir work;
  for (const char* arguments : {"--HELP", "-h", "--help x", "x --version", "/opt/ferlint --help"}) {
    SCOPED_TRACE(arguments);
    Ran run = RunIn(work.path(), ShellQuote(ProgramPath()) + " " + arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("must be a terminal"), std::string::npos) << run.err;
  }
}

TEST(Installed, ALocaleThatIsNotUtf8IsWarnedAbout) {
  TempDir work;
  // The launcher on a new directory of its own (it warns with the hint).
  const std::string launcher = "HOME=" + ShellQuote(work.path().string()) +
                               " XDG_DATA_HOME=" + ShellQuote((work.path() / "xdg").string()) +
                               " " + ShellQuote(Launcher);
  for (const std::string& command : {ShellQuote(ProgramPath()), ShellQuote(Loaddata), launcher}) {
    SCOPED_TRACE(command);
    const std::string warning = "warning: letters outside ASCII need a UTF-8 locale";
    Ran plain = RunIn(work.path(), "env LC_ALL=C " + command);
    EXPECT_NE(plain.err.find(warning), std::string::npos) << plain.err;
    // The launcher says it in its hint too, where it is read.
    const std::string inHint =
        "Letters outside ASCII need a UTF-8 locale (LANG=C.UTF-8); this one is not.";
    EXPECT_EQ(plain.out.find(inHint) != std::string::npos, command == launcher) << plain.out;
    fs::remove_all(work.path() / "xdg");
    Ran utf8 = RunIn(work.path(), "env LC_ALL=C.UTF-8 " + command);
    EXPECT_EQ(utf8.err.find(warning), std::string::npos) << utf8.err;
  }
}

// ---------------------------------------------------------------------------
// The launcher's data directory: made when missing, before the program
// starts (which then, without a terminal, ends at once).

struct DataDirectory {
  const char* name;
  std::vector<std::string> arguments;
  std::string xdgDataHome;  // "-": unset; relative to the home otherwise
  std::string made;         // relative to the home
  friend void PrintTo(const DataDirectory& c, std::ostream* out) { *out << c.name; }
};

class LauncherDirectories : public ::testing::TestWithParam<DataDirectory> {};

TEST_P(LauncherDirectories, AreMadeWhereTheUserExpects) {
  const DataDirectory& c = GetParam();
  TempDir home;
  std::string command = "env HOME=" + ShellQuote(home.path().string());
  if (c.xdgDataHome == "-") {
    command = "env -u XDG_DATA_HOME HOME=" + ShellQuote(home.path().string());
  } else if (!c.xdgDataHome.empty() && c.xdgDataHome[0] != '/' && c.xdgDataHome != "relative") {
    command += " XDG_DATA_HOME=" + ShellQuote((home.path() / c.xdgDataHome).string());
  } else {
    command += " XDG_DATA_HOME=" + ShellQuote(c.xdgDataHome);
  }
  command += " " + ShellQuote(Launcher);
  for (const std::string& argument : c.arguments) command += " " + ShellQuote(argument);
  Ran run = RunIn(home.path(), command);
  EXPECT_TRUE(fs::is_directory(home.path() / c.made)) << run.out << run.err;
  // A new directory: the first-run hint names it, with its slash.
  EXPECT_NE(run.out.find("The data directory " + (home.path() / c.made).string() + "/ is new."),
            std::string::npos)
      << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Installed, LauncherDirectories,
    ::testing::Values(DataDirectory{"XdgDefault", {}, "data", "data/marrowick"},
                      DataDirectory{"NoXdgDataHome", {}, "-", ".local/share/marrowick"},
                      // A relative XDG_DATA_HOME is not to be used.
                      DataDirectory{
                          "RelativeXdgDataHome", {}, "relative", ".local/share/marrowick"},
                      DataDirectory{"TildeExpanded", {"~/jobs"}, "data", "jobs"},
                      DataDirectory{"RelativeMadeAbsolute", {"a b/jobs"}, "data", "a b/jobs"},
                      // Names kept exactly: a line end at the end, and "-"
                      // (a folder, not the folder before).
                      DataDirectory{"TrailingLineEnd", {"jobs\n"}, "data", "jobs\n"},
                      DataDirectory{"Dash", {"-"}, "data", "-"},
                      DataDirectory{"DashAndLineEnds", {"--", "-\n\n"}, "data", "-\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Installed, LauncherRefusesWhatItDoesNotTake) {
  TempDir home;
  for (const char* arguments : {"one two", "-x", "--data"}) {
    SCOPED_TRACE(arguments);
    Ran run = RunIn(home.path(), "env HOME=" + ShellQuote(home.path().string()) + " " +
                                     ShellQuote(Launcher) + " " + arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err, "");
    EXPECT_FALSE(fs::exists(home.path() / ".local")) << "nothing is made";
  }
}

// ---------------------------------------------------------------------------
// In a real terminal.

// The environment of a launcher run with its own home and data home.
Launch LauncherLaunch(const std::string& launcher, const fs::path& home, const fs::path& xdg) {
  Launch launch;
  launch.date = Date{1987, 6, 15};
  launch.program = launcher;
  launch.environment = {"HOME=" + home.string(), "XDG_DATA_HOME=" + xdg.string()};
  return launch;
}

// Files under `root`, relative, that are not directories.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // lexically: fs::relative would resolve bin/loaddata, a link, to bin/ferlint.
    if (!entry.is_directory()) files.insert(entry.path().lexically_relative(root).string());
  }
  return files;
}

TEST(Installed, DestdirInstallRunsWithAFreshXdgDataHome) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  if (!fs::exists(Loaddata)) GTEST_SKIP() << "no loaddata";
  TempDir stage;
  TempDir home;
  const fs::path destdir = stage.path() / "dest";
  const std::string installed =
      RunCommand("DESTDIR=" + ShellQuote(destdir.string()) + " cmake --install " +
                 ShellQuote(BinaryDir) + " --prefix /usr >/dev/null 2>&1 && echo ok");
  ASSERT_EQ(installed, "ok\n");
  const fs::path usr = destdir / "usr";
  EXPECT_EQ(FilesUnder(usr), (std::set<std::string>{
                                 "bin/ferlint",
                                 "bin/loaddata",
                                 "libexec/marrowick/ferlint",
                                 "libexec/marrowick/loaddata",
                                 "share/applications/marrowick.desktop",
                                 "share/doc/marrowick/README.md",
                                 "share/doc/marrowick/changelog.gz",
                                 "share/doc/marrowick/copyright",
                                 "share/icons/hicolor/scalable/apps/marrowick.svg",
                                 "share/lintian/overrides/marrowick",
                                 "share/man/man1/ferlint.1.gz",
                                 "share/man/man1/loaddata.1.gz",
                             }));

  const NewEntry ann{"", "", "Ann Archer", "Acme Tools", "", "12 Elm St", "Springfield", ""};
  const fs::path xdg = home.path() / "xdg";
  const fs::path data = xdg / "marrowick";
  {
    ProgramSession s(LauncherLaunch((usr / "bin/ferlint").string(), home.path(), xdg),
                     "tmux-256color", stage.path());
    ASSERT_TRUE(s.WaitFor("The data directory " + data.string() + "/ is new.")) << s.ScreenText();
    ASSERT_TRUE(s.WaitFor("Press Return to start."));
    s.Keys({"Enter"});
    ASSERT_TRUE(ToCreationMenu(s)) << s.ScreenText();
    s.Line("c");
    ASSERT_TRUE(s.WaitFor("any more to add (Y,N)?")) << s.ScreenText();
    TypeNewEmployer(s, ann);
    ASSERT_TRUE(s.WaitFor("Press {Return/Enter} to add another record")) << s.ScreenText();
    s.Keys({"Enter"});
    ASSERT_TRUE(ToExtractionRun(s)) << s.ScreenText();
    s.Line((stage.path() / "merge.txt").string());
    ASSERT_TRUE(s.WaitFor("extracted labels to?"));
    s.Line((stage.path() / "labels.txt").string());
    ASSERT_TRUE(s.WaitFor("Epson Compatible (Y,N)?"));
    s.Line("n");
    ASSERT_TRUE(s.WaitFor("5. Quit this weeks job applicants"));
    s.Line("5");
    EXPECT_EQ(s.WaitForExit(), 0);
  }
  EXPECT_TRUE(fs::exists(data / "deleted.rec"));
  // The run sent the new employer: the day is in its history.
  EXPECT_EQ(ReadEmployers(data / "employer.dat"),
            (std::vector<records::EmployerRecord>{
                AppliedOn(StoredRecord(ann, ScheduleOn(Date{1987, 6, 15})), Date{1987, 6, 15})}));

  // Again, now without the hint; Load starts the installed loaddata.
  ProgramSession s(LauncherLaunch((usr / "bin/ferlint").string(), home.path(), xdg),
                   "tmux-256color", stage.path());
  ASSERT_TRUE(ToCreationMenu(s)) << s.ScreenText();
  s.Line("l");
  ASSERT_TRUE(s.WaitFor("file name?")) << s.ScreenText();
  // The same process all along: the shell, the launcher, ferlint, loaddata.
  const std::string command = ReadText("/proc/" + std::to_string(*s.Pid()) + "/cmdline");
  EXPECT_EQ(command.substr(0, command.find('\0')),
            fs::canonical(usr / "libexec/marrowick/loaddata").string());
  s.CloseTerminal();
  s.WaitForExit();

  // The loaddata command of the PATH starts the loader on the same directory.
  ProgramSession load(LauncherLaunch((usr / "bin/loaddata").string(), home.path(), xdg),
                      "tmux-256color", stage.path());
  ASSERT_TRUE(load.WaitFor("file name?")) << load.ScreenText();
  const std::string loader = ReadText("/proc/" + std::to_string(*load.Pid()) + "/cmdline");
  EXPECT_EQ(loader.substr(0, loader.find('\0')),
            fs::canonical(usr / "libexec/marrowick/loaddata").string());
  EXPECT_NE(loader.find(data.string() + "/"), std::string::npos) << loader;
  load.CloseTerminal();
}

// A terminal smaller than 80 x 25 is asked for 80 x 25 before anything is
// shown. The launcher's first-run hint holds the program back until the
// bytes it writes are being recorded.
class SmallTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  }
  void Start(int rows) {
    s = std::make_unique<ProgramSession>(LauncherLaunch(Launcher, home.path(), xdg),
                                         "tmux-256color", home.path(), 80, rows);
    ASSERT_TRUE(s->WaitFor("Press Return to start.")) << s->ScreenText();
    s->StartCountingBells();
    s->Keys({"Enter"});
  }
  // Waits until the program has written `bytes`.
  bool Wrote(const std::string& bytes,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (s->Output().find(bytes) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  TempDir home;
  fs::path xdg = home.path() / "xdg";
  std::unique_ptr<ProgramSession> s;
};

TEST_F(SmallTerminal, ThatDoesNotGrowShowsTheMessageAndGoesOnOnceEnlarged) {
  Start(23);
  ASSERT_TRUE(Wrote("\033[8;25;80t")) << s->Output();
  EXPECT_TRUE(s->WaitFor("please enlarge it")) << s->ScreenText();
  EXPECT_TRUE(s->WaitFor("(now 80 x 23), or press Q to quit")) << s->ScreenText();
  s->Resize(80, 25);
  EXPECT_TRUE(s->WaitFor("press return to continue?")) << s->ScreenText();
  s->CloseTerminal();
}

// Q at the notice ends the program at once, as after Quit, and before
// set-up nothing is written.
TEST_F(SmallTerminal, QAtTheNoticeEndsTheProgram) {
  Start(23);
  ASSERT_TRUE(s->WaitFor("or press Q to quit")) << s->ScreenText();
  s->Type("x");
  s->Type("q");
  EXPECT_EQ(s->WaitForExit(), std::optional<int>(0)) << s->ScreenText();
  EXPECT_FALSE(fs::exists(xdg / "marrowick" / "employer.dat"));
  EXPECT_FALSE(fs::exists(xdg / "marrowick" / "deleted.rec"));
}

// 80 x 24 that does not grow: the program runs in 24 of its 25 rows and
// says so on the first screen; the empty row 25 of each screen is the one
// left out.
TEST_F(SmallTerminal, Of24RowsThatDoesNotGrowRunsIn24Rows) {
  Start(24);
  ASSERT_TRUE(Wrote("\033[8;25;80t")) << s->Output();
  ASSERT_TRUE(s->WaitForAt(24, 1, "press return to continue?")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForAt(1, 25, "Marrowick v2.0")) << s->ScreenText();
  EXPECT_TRUE(s->WaitForAt(23, 1, "This window shows 24 of the 25 rows")) << s->ScreenText();
  EXPECT_EQ(s->Output().find("please enlarge"), std::string::npos);
  s->Line("");
  EXPECT_TRUE(s->WaitForAt(19, 1, "press {Return} if you wish to continue or")) << s->ScreenText();
  s->CloseTerminal();
}

TEST_F(SmallTerminal, ThatGrowsGoesOnAtOnceAndIsGivenItsSizeBackAtTheEnd) {
  Start(24);
  ASSERT_TRUE(Wrote("\033[8;25;80t")) << s->Output();
  // The terminal grants the request (tmux itself ignores it).
  s->Resize(80, 25);
  ASSERT_TRUE(s->WaitForAt(24, 1, "press return to continue?")) << s->ScreenText();
  EXPECT_EQ(s->Output().find("please enlarge"), std::string::npos);
  EXPECT_EQ(s->Output().find("This window shows 24"), std::string::npos);
  // A new directory: Return at both screens, Create offered and taken, and
  // Ctrl+C and Y end the program.
  s->Line("");
  ASSERT_TRUE(s->WaitFor("press {Return} if you wish to continue or"));
  s->Keys({"Enter"});
  ASSERT_TRUE(s->WaitForAt(22, 1, "Press C to create one, Esc for the creation menu"))
      << s->ScreenText();
  EXPECT_TRUE(s->WaitForAt(21, 1, "This folder has no employer file yet.")) << s->ScreenText();
  s->Type("c");
  ASSERT_TRUE(s->WaitFor("any more to add (Y,N)?")) << s->ScreenText();
  s->Keys({"C-c"});
  ASSERT_TRUE(s->WaitFor("Leave ferlint? Work is saved as by Quit (Y,N)?")) << s->ScreenText();
  s->Type("y");
  EXPECT_EQ(s->WaitForExit(), std::optional<int>(0)) << s->ScreenText();
  EXPECT_TRUE(Wrote("\033[8;24;80t")) << "the size before the request";
  EXPECT_EQ(ReadText(xdg / "marrowick" / "deleted.rec"), " 0 \r\n");
}

// Typing in a locale that is not UTF-8: é arrives as two bytes the locale
// cannot decode, each refused with the tone, and the letters after them in
// the same burst are kept.
struct LocaleTyping {
  const char* name;
  const char* locale;
  const char* typed;  // UTF-8, as the terminal sends it
  const char* shown;
  int bells;
  friend void PrintTo(const LocaleTyping& c, std::ostream* out) { *out << c.name; }
};

class TypingInALocale : public ::testing::TestWithParam<LocaleTyping> {};

TEST_P(TypingInALocale, KeepsTheLettersAfterARefusedByte) {
  const LocaleTyping& c = GetParam();
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  TempDir data;
  WriteText(data.path() / "deleted.rec", DeletedRecText({}) + DeletedRecText({}));
  Launch launch;
  launch.arguments = {ProgramPath(), data.Prefix()};
  launch.environment = {std::string("LC_ALL=") + c.locale};
  ProgramSession s(launch, "tmux-256color", data.path());
  ASSERT_TRUE(PastOpeningScreens(s)) << s.ScreenText();
  ASSERT_TRUE(ToExtractionRun(s)) << s.ScreenText();
  s.StartCountingBells();
  s.Paste(c.typed);
  EXPECT_TRUE(s.WaitFor(std::string("you want written ? ") + c.shown)) << s.ScreenText();
  EXPECT_EQ(s.Bells(), c.bells);
  s.CloseTerminal();
}

INSTANTIATE_TEST_SUITE_P(Installed, TypingInALocale,
                         ::testing::Values(LocaleTyping{"NoLocale", "C", "\xC3\xA9xyz", "xyz", 2},
                                           LocaleTyping{"Utf8", "C.UTF-8", "\xC3\xA9xyz",
                                                        "\xC3\xA9xyz", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
