// SPDX-License-Identifier: MIT
// What the real program sends to an xterm-256color terminal (a
// pseudo-terminal of 80 x 25) for each character typed: into a field of the
// entry form and into a line question. A typed character should go out as
// little more than itself, not wrapped in colour codes and an attribute
// reset.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Pty.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

using namespace testing_support;

TEST(Typing, BytesSentPerTypedCharacter) {
  if (!FixedDateAvailable()) GTEST_SKIP() << "libfaketime or the program is missing";
  struct Case {
    const char* where;
    std::vector<std::string> steps;  // keys to the place, each awaited
    std::size_t mostPerCharacter;
  } cases[] = {
      // Both opening screens, Add, code and week as proposed: the Personnel field.
      {"a form field", {"x\r", "\r", "y\r", "\r", "\r"}, 4},
      // Add, Edit and Delete left at once: the merge file question of the run.
      {"a line question", {"x\r", "\r", "n\r", "0\r", "0\r"}, 8},
  };
  const std::string typed = "Personnel Department";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TempDir data;
    WriteEmployers(data.path() / "employer.dat", {});
    WriteText(data.path() / "deleted.rec", DeletedRecText({}));
    std::vector<std::string> environment = FixedDateEnvironment({1987, 6, 15});
    environment.push_back("TERM=xterm-256color");
    PtyProgram program(ProgramPath(), {ProgramPath(), data.Prefix()}, environment);
    ASSERT_TRUE(program.Started());
    // The output is read by a thread: it has all arrived once it stops growing.
    auto arrived = [&program] {
      std::size_t size = 0;
      do {
        size = program.Output().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      } while (program.Output().size() != size);
    };
    for (const std::string& step : c.steps)
      ASSERT_TRUE(program.SendAndSettle(step)) << program.Output();
    arrived();
    const std::size_t before = program.Output().size();
    for (char character : typed) ASSERT_TRUE(program.SendAndSettle(std::string(1, character)));
    arrived();
    const std::string output = program.Output();
    // Every typed character was echoed, in order.
    std::size_t at = before;
    for (char character : typed) {
      at = output.find(character, at);
      ASSERT_NE(at, std::string::npos) << "the typing was not echoed";
      ++at;
    }
    EXPECT_LE(output.size() - before, typed.size() * c.mostPerCharacter);
    program.Signal(SIGKILL);
  }
}

}  // namespace
