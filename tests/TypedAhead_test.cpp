// SPDX-License-Identifier: MIT
// Keys typed ahead of the screen, in a real terminal (tmux, 80 x 25): what a
// person types or pastes before the first screen of loaddata or ferlint is
// drawn reaches that screen whole, however the program was started (from the
// shell through the command script, directly, or from ferlint's creation
// menu) and also when opening the data files mended something, and
// ferlint's opening screens take Returns typed before they show.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

fs::path Beside(const std::string& name) { return fs::path(ProgramPath()).parent_path() / name; }

// A data directory set up as Create leaves it, and a CSV file of one
// employer in a folder whose path begins with "/".
struct LoaderFixture {
  TempDir data;
  TempDir work;
  fs::path csv = work.path() / "typed-ahead.csv";
  LoaderFixture() {
    WriteText(data.path() / "deleted.rec", DeletedRecText({}) + DeletedRecText({}));
    WriteText(csv, "company,personnel\r\nAhead Works,Ada Early\r\n");
  }
};

TEST(TypedAhead, LoaderFileNameTypedBeforeItsScreenArrivesWhole) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  if (!fs::exists(Beside("loaddata"))) GTEST_SKIP() << "no loaddata";
  const struct Start {
    const char* how;
    std::string program;
    bool throughScript;
    // Started after a pause, so that the keys are typed while the terminal
    // is still in its line mode, before the program takes it over.
    bool late;
  } starts[] = {
      {"loaddata itself", Beside("loaddata").string(), false, false},
      {"loaddata, keys typed before it starts", Beside("loaddata").string(), false, true},
      {"the loaddata command script", (Beside("bin") / "loaddata").string(), true, false},
  };
  for (const Start& start : starts) {
    if (!fs::exists(start.program)) continue;
    SCOPED_TRACE(start.how);
    LoaderFixture f;
    Launch launch;
    launch.program = start.program;
    launch.arguments = start.throughScript
                           ? std::vector<std::string>{f.data.path().string()}
                           : std::vector<std::string>{ProgramPath(), f.data.Prefix()};
    if (start.late) {
      launch.arguments.insert(launch.arguments.begin(),
                              {"-c", "sleep 0.5; exec \"$0\" \"$@\"", start.program});
      launch.program = "/bin/sh";
    }
    ProgramSession s(launch, "tmux-256color", f.work.path());
    // Sent at once, before the program has drawn anything: first plain
    // letters taken back with Backspace, then the pasted path and Return.
    s.Type("abcdef");
    EXPECT_TRUE(s.WaitFor("file name? abcdef")) << s.ScreenText();
    s.Keys({"BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    s.Paste(f.csv.string());
    EXPECT_TRUE(s.WaitFor("file name? " + f.csv.string())) << s.ScreenText();
    s.Keys({"Enter"});
    EXPECT_TRUE(s.WaitFor("from " + f.csv.string())) << s.ScreenText();
    s.CloseTerminal();
  }

  // Pasted before the screen was there at all, into a data directory whose
  // employer.dat ends in part of a record: what opening the files mended is
  // said on the file question's screen, and the path's first "/" is kept.
  LoaderFixture f;
  WriteText(f.data.path() / "employer.dat", "abcde");
  Launch launch;
  launch.program = Beside("loaddata").string();
  launch.arguments = {ProgramPath(), f.data.Prefix()};
  ProgramSession s(launch, "tmux-256color", f.work.path());
  s.Paste(f.csv.string());
  EXPECT_TRUE(s.WaitFor("employer.dat ended in part of a record (5 bytes); removed"))
      << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("file name? " + f.csv.string())) << s.ScreenText();
  s.Keys({"Enter"});
  // The summary names the file it read: the path arrived whole.
  EXPECT_TRUE(s.WaitFor("1 employer to add")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("from " + f.csv.string())) << s.ScreenText();
}

TEST(TypedAhead, PathPastedWhileTheCreationMenuHandsOverToTheLoader) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  if (!fs::exists(Beside("loaddata"))) GTEST_SKIP() << "no loaddata";
  LoaderFixture f;
  Launch launch;
  launch.arguments = {ProgramPath(), f.data.Prefix()};
  ProgramSession s(launch, "tmux-256color", f.work.path());
  ASSERT_TRUE(ToCreationMenu(s)) << s.ScreenText();
  // L, Return and the path in one burst: the path reaches the loader,
  // which ferlint has not started yet when the keys arrive.
  s.Type("l");
  s.Keys({"Enter"});
  s.Paste(f.csv.string());
  s.Keys({"Enter"});
  EXPECT_TRUE(s.WaitFor("1 employer to add")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("from " + f.csv.string())) << s.ScreenText();
}

TEST(TypedAhead, OpeningScreensTakeReturnsTypedBeforeTheyShow) {
  if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
  TempDir data;
  TempDir work;
  WriteText(data.path() / "deleted.rec", DeletedRecText({}) + DeletedRecText({}));
  Launch launch;
  launch.arguments = {ProgramPath(), data.Prefix()};
  {
    // One Return ahead: past the first screen, the second one waits.
    ProgramSession s(launch, "tmux-256color", work.path());
    s.Keys({"Enter"});
    EXPECT_TRUE(s.WaitFor("press {Return} if you wish to continue or")) << s.ScreenText();
    EXPECT_FALSE(s.WaitFor("any more to add (Y,N)?", std::chrono::milliseconds(600)))
        << s.ScreenText();
    s.Keys({"Enter"});
    EXPECT_TRUE(s.WaitFor("any more to add (Y,N)?")) << s.ScreenText();
    s.CloseTerminal();
  }
  // Two Returns and an answer ahead, with employer.dat ending in part of a
  // record: what set-up mended is said above the Add question, which has
  // the answer typed.
  WriteText(data.path() / "employer.dat", "abcde");
  ProgramSession s(launch, "tmux-256color", work.path());
  s.Keys({"Enter", "Enter"});
  s.Type("n");
  EXPECT_TRUE(s.WaitFor("any more to add (Y,N)? n")) << s.ScreenText();
  EXPECT_TRUE(s.WaitFor("employer.dat ended in part of a record (5 bytes); removed"))
      << s.ScreenText();
}

}  // namespace
