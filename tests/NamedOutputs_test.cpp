// SPDX-License-Identifier: MIT
// The files the user names in the weekly run, met by the real program in a
// real terminal (tmux, 80 x 25, 15 June 1987: cycle week 4): the program's
// own data files named as outputs, a device node of the test's own named as
// the merge file, a hang-up in the middle of the run, and a print queue that
// the print system does not know, and a print command that took all the
// labels and then gave no answer (stand-in commands first on PATH).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DeviceNode.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using records::EmployerRecord;

constexpr int CycleWeek = 4;
constexpr const char* AccessError =
    "Path/File access error. UNRECOVERABLE FILE ERROR will attempt to continue";
constexpr const char* MainMenu = "5. Quit this weeks job applicants";

EmployerRecord Ann() {
  return Employer('L', CycleWeek, "Ann Archer", "Acme Tools", "", "12 Elm St",
                  "Springfield, IL 62701", "from the paper");
}

class NamedOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SessionsAvailable()) GTEST_SKIP() << "tmux, libfaketime or the program is missing";
    WriteEmployers(data.path() / "employer.dat", {Ann()});
    WriteText(data.path() / "deleted.rec", DeletedRecText({}));
    WriteIndex(data.path() / LocalIndexName(CycleWeek), {1});
    WriteText(merge, "last week\r\n");
  }

  std::unique_ptr<ProgramSession> StartRun(std::vector<std::string> environment = {}) {
    Launch launch;
    launch.date = Date{1987, 6, 15};
    launch.arguments = {ProgramPath(), data.Prefix()};
    launch.environment = std::move(environment);
    auto s = std::make_unique<ProgramSession>(launch, "xterm-256color", work.path(), 80, 25);
    EXPECT_TRUE(PastOpeningScreens(*s)) << s->ScreenText();
    EXPECT_TRUE(ToExtractionRun(*s)) << s->ScreenText();
    return s;
  }

  // Waits until `text` stands `count` times on the screen.
  static bool WaitForTimes(ProgramSession& s, const std::string& text, int count) {
    for (int tries = 0; tries < 160; ++tries) {
      const std::string shown = s.ScreenText();
      int found = 0;
      for (std::size_t at = shown.find(text); at != std::string::npos;
           at = shown.find(text, at + 1))
        ++found;
      if (found >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // From the main menu: Quit, and the program ends with status 0.
  static void Quit(ProgramSession& s) {
    ASSERT_TRUE(s.WaitFor(MainMenu)) << s.ScreenText();
    s.Type("5");
    s.Keys({"Enter"});
    std::optional<int> status = s.WaitForExit();
    ASSERT_TRUE(status.has_value()) << s.ScreenText();
    EXPECT_EQ(*status, 0);
  }

  // Nothing of a new file that was never put in place is left in `folder`.
  static void ExpectNoNewFiles(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".ferlint-")) << entry.path();
    }
  }

  TempDir data;
  TempDir work;
  fs::path merge = work.path() / "merge.txt";
  fs::path labels = work.path() / "labels.prn";
};

// "employer.dat" and "deleted.rec" named as the merge file and as the label
// device are refused before anything is opened and asked again; the run then
// goes on with usable names and the data files are whole and still in use.
TEST_F(NamedOutputs, DataFilesAreRefusedAndAskedAgain) {
  auto s = StartRun();
  s->Line((data.path() / "employer.dat").string());
  ASSERT_TRUE(WaitForTimes(*s, "you want written ?", 2)) << s->ScreenText();
  EXPECT_TRUE(s->WaitFor(AccessError));
  s->Line(merge.string());
  ASSERT_TRUE(s->WaitFor("extracted labels to?"));
  s->Line((data.path() / "employer.dat").string());
  ASSERT_TRUE(WaitForTimes(*s, "extracted labels to?", 2)) << s->ScreenText();
  s->Line((data.path() / "deleted.rec").string());
  ASSERT_TRUE(WaitForTimes(*s, "extracted labels to?", 3)) << s->ScreenText();
  EXPECT_TRUE(WaitForTimes(*s, AccessError, 3)) << s->ScreenText();
  s->Line(labels.string());
  ASSERT_TRUE(s->WaitFor("Epson Compatible (Y,N)?"));
  s->Line("n");
  Quit(*s);
  // Whole, with the day of the run in the history of the employer sent.
  EXPECT_EQ(ReadEmployers(data.path() / "employer.dat"),
            (std::vector<EmployerRecord>{AppliedOn(Ann(), Date{1987, 6, 15})}));
  EXPECT_EQ(ReadText(data.path() / "deleted.rec"), DeletedRecText({}));
  EXPECT_EQ(ReadText(merge), ExpectedMergeLine(Ann()));
  EXPECT_EQ(ReadText(labels), ExpectedLabel(Ann(), false));
}

// A device node named as the merge file is written in place and stays the
// device it was (the node is the test's own, made for it under /dev).
TEST_F(NamedOutputs, ADeviceNodeAsMergeFileStaysADevice) {
  const OwnDeviceNode device("merge", 3);
  if (!device.made) GTEST_SKIP() << "cannot make device nodes";
  const std::string& node = device.path;
  auto s = StartRun();
  s->Line(node);
  ASSERT_TRUE(s->WaitFor("extracted labels to?")) << s->ScreenText();
  s->Line(labels.string());
  ASSERT_TRUE(s->WaitFor("Epson Compatible (Y,N)?"));
  s->Line("n");
  Quit(*s);
  struct stat info {};
  const bool found = ::lstat(node.c_str(), &info) == 0;
  ASSERT_TRUE(found);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device node was replaced by a file";
  EXPECT_EQ(ReadText(labels), ExpectedLabel(Ann(), false));
}

// A hang-up while the label device takes no bytes ends the program; the
// merge file of the run that did not end whole does not replace last week's.
TEST_F(NamedOutputs, AHangUpInTheRunKeepsTheOldMergeFile) {
  // 400 employers due: far more labels than the FIFO's buffer holds.
  WriteEmployers(data.path() / "employer.dat", std::vector<EmployerRecord>(400, Ann()));
  std::vector<int16_t> due;
  for (int n = 1; n <= 400; ++n) due.push_back(static_cast<int16_t>(n));
  WriteIndex(data.path() / LocalIndexName(CycleWeek), due);
  const fs::path fifo = work.path() / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETPIPE_SZ, 4096);
  auto s = StartRun();
  s->Line(merge.string());
  ASSERT_TRUE(s->WaitFor("extracted labels to?"));
  s->Line(fifo.string());
  ASSERT_TRUE(s->WaitFor("Epson Compatible (Y,N)?"));
  s->Line("n");
  const pid_t pid = s->Pid().value_or(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  s->CloseTerminal();
  const bool ended = pid > 0 && WaitProcessEnd(pid, 12000);
  if (!ended && pid > 0) ::kill(pid, SIGKILL);
  ::close(reader);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ReadText(merge), "last week\r\n");
  EXPECT_FALSE(fs::exists(data.path() / "worklog.csv")) << "a run cut short records nothing";
  ExpectNoNewFiles(work.path());
}

// A print queue that the print system does not know is told when it is
// named, and asked again; an empty answer then returns to the main menu,
// writing nothing and printing nothing.
TEST_F(NamedOutputs, AnUnknownPrintQueueIsToldAtOnce) {
  const fs::path bin = work.path() / "bin";
  fs::create_directory(bin);
  WriteText(bin / "lpstat", "#!/bin/sh\n[ \"$2\" = office ]\n");
  WriteText(bin / "lp", "#!/bin/sh\necho run >> '" + (work.path() / "runs").string() + "'\n");
  fs::permissions(bin / "lpstat", fs::perms::owner_all);
  fs::permissions(bin / "lp", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  auto s = StartRun({"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")});
  s->Line(merge.string());
  ASSERT_TRUE(s->WaitFor("extracted labels to?"));
  s->Line("lp:nowhere");
  ASSERT_TRUE(s->WaitFor("Device unavailable. UNRECOVERABLE FILE ERROR will attempt to continue"))
      << s->ScreenText();
  ASSERT_TRUE(WaitForTimes(*s, "extracted labels to?", 2)) << s->ScreenText();
  s->Line("");
  Quit(*s);
  EXPECT_EQ(ReadText(merge), "last week\r\n");
  EXPECT_FALSE(fs::exists(work.path() / "runs"));
  ExpectNoNewFiles(work.path());
}

// A print command that reads all the labels and then gives no answer: after
// the device timeout, Return does not run it again unasked. The question
// names the file the labels are kept in; Y runs it once more, N counts the
// labels printed and the run goes on. The program's clock runs sixty times
// as fast, so that the print limit of 60 s passes in one second.
TEST_F(NamedOutputs, APrintThatTookAllTheLabelsIsRunAgainOnlyWhenAsked) {
  const fs::path bin = work.path() / "bin";
  fs::create_directory(bin);
  WriteText(bin / "lpstat", "#!/bin/sh\nexit 0\n");
  WriteText(bin / "lp", "#!/bin/sh\n/bin/cat >> '" + (work.path() / "printed").string() +
                            "'\necho run >> '" + (work.path() / "runs").string() +
                            "'\nexec /bin/sleep 3600\n");
  fs::permissions(bin / "lpstat", fs::perms::owner_all);
  fs::permissions(bin / "lp", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  auto s = StartRun({"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin"),
                     "FAKETIME=@1987-06-15 12:00:00 x60", "FAKETIME_DONT_FAKE_MONOTONIC=0"});
  s->Line(merge.string());
  ASSERT_TRUE(s->WaitFor("extracted labels to?")) << s->ScreenText();
  s->Line("lp:");
  ASSERT_TRUE(s->WaitFor("Epson Compatible (Y,N)?")) << s->ScreenText();
  s->Line("n");
  const std::string kept = data.Prefix() + "labels-unprinted-1987-06-15.prn";
  for (const char* answer : {"y", "n"}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(s->WaitFor("Device timeout. press RETURN/ENTER when ready")) << s->ScreenText();
    s->Line("");
    ASSERT_TRUE(s->WaitFor("Print them again (Y,N)")) << s->ScreenText();
    const std::string screen = s->ScreenText();
    EXPECT_NE(screen.find("The print command took all the labels before it stopped answering:"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find(kept), std::string::npos) << screen;
    s->Line(answer);
    if (*answer == 'y') {
      // The question goes as the command runs again.
      for (int tries = 0; tries < 100 && ReadText(work.path() / "runs") != "run\nrun\n"; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
  }
  Quit(*s);
  EXPECT_EQ(ReadText(work.path() / "runs"), "run\nrun\n");
  const std::string labels = ReadText(kept);
  EXPECT_NE(labels.find("Ann Archer"), std::string::npos) << labels;
  EXPECT_EQ(ReadText(work.path() / "printed"), labels + labels);
  ExpectNoNewFiles(work.path());
}

}  // namespace
