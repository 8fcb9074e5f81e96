// SPDX-License-Identifier: MIT
// The real programs started on terminals they cannot draw on: no TERM, a
// type the terminal database does not know, a type without cursor
// addressing. Each is refused with its own message on standard error,
// naming the type and what to do, and exit status 1, before anything is
// drawn. And a date the calendar cannot take ends with status 1 and its
// message left readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Pty.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// What the program wrote, once the reader has taken all of it after its end.
std::string OutputAfterEnd(PtyProgram& run, const std::string& last) {
  for (int wait = 0; wait < 200; ++wait) {
    const std::string output = run.Output();
    if (output.find(last) != std::string::npos) return output;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return run.Output();
}

TEST(TerminalTypes, TerminalsThatCannotCarryTheScreenAreRefused) {
  if (!FixedDateAvailable()) GTEST_SKIP() << "libfaketime or the program is missing";
  TempDir data;
  struct Case {
    const char* term;
    std::string message;
  } cases[] = {
      {"TERM=", "TERM is not set, so the type of this terminal is unknown; set it"},
      {"TERM=no-such-terminal-type", "the terminal type \"no-such-terminal-type\" (TERM) is"},
      {"TERM=dumb", "the terminal type \"dumb\" (TERM) cannot move the cursor"},
  };
  const fs::path loader = fs::path(ProgramPath()).parent_path() / "loaddata";
  for (const std::string& program : {ProgramPath(), loader.string()}) {
    if (!fs::exists(program)) continue;
    const std::string name = fs::path(program).filename().string();
    for (const Case& c : cases) {
      SCOPED_TRACE(name + " " + c.term);
      std::vector<std::string> environment = FixedDateEnvironment(Date{});
      environment.push_back(c.term);
      PtyProgram run(program, {ProgramPath(), data.Prefix()}, environment);
      ASSERT_TRUE(run.Started());
      ASSERT_TRUE(run.WaitExit(10000)) << run.Output();
      EXPECT_TRUE(run.ExitedWith(1)) << run.HowEnded();
      const std::string output = OutputAfterEnd(run, name + ": " + c.message);
      EXPECT_NE(output.find(name + ": " + c.message), std::string::npos) << output;
      EXPECT_EQ(output.find("must be a terminal"), std::string::npos) << output;
      EXPECT_EQ(output.find("\033["), std::string::npos) << "something was drawn: " << output;
    }
  }
  EXPECT_TRUE(fs::is_empty(data.path()));
}

TEST(TerminalTypes, ADateBeforeTheCalendarEndsWithStatusOne) {
  if (!FixedDateAvailable()) GTEST_SKIP() << "libfaketime or the program is missing";
  TempDir data;
  std::vector<std::string> environment = FixedDateEnvironment(Date{1582, 6, 15});
  environment.push_back("TERM=xterm-256color");
  PtyProgram run(ProgramPath(), {ProgramPath(), data.Prefix()}, environment);
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitExit(10000)) << run.Output();
  EXPECT_TRUE(run.ExitedWith(1)) << run.HowEnded();
  const std::string output = OutputAfterEnd(run, "Date2Julian");
  // The last screen reprinted after the terminal is given back: the message
  // on its first row and nothing after it but one line end.
  const std::size_t message = output.rfind("Date2Julian: Year is less than 1583");
  ASSERT_NE(message, std::string::npos) << output;
  const std::string after = output.substr(message);
  EXPECT_LE(std::count(after.begin(), after.end(), '\n'), 1) << "blank rows after the message";
}

}  // namespace
