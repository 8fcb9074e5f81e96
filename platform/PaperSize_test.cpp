// SPDX-License-Identifier: MIT
// The system's paper size: the paper size file's text, the file itself, and
// the locale's paper when there is no file.
#include "platform/PaperSize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace platform {
namespace {

TEST(PaperSize, TextOfThePaperSizeFile) {
  struct Case {
    const char* text;
    std::optional<Paper> paper;
  } cases[] = {
      {"a4\n", Paper::A4},
      {"letter\n", Paper::Letter},
      {"Letter", Paper::Letter},
      {"  A4  \n", Paper::A4},
      {"# the paper of this system\n\nletter\n", Paper::Letter},
      {"legal\n", std::nullopt},
      {"a4paper\n", std::nullopt},
      {"", std::nullopt},
      {"# only a comment\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Paper paper = Paper::A4;
    const bool named = PaperFromFileText(c.text, paper);
    EXPECT_EQ(named, c.paper.has_value());
    if (c.paper) {
      EXPECT_EQ(paper, *c.paper);
    }
  }
}

// Sets (or, given nullptr, unsets) an environment variable for the life of
// the value.
class VariableForTest {
 public:
  VariableForTest(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~VariableForTest() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

TEST(PaperSize, TheVariableComesFirstThenTheFileThenTheLocale) {
  testing_support::TempDir dir;
  const VariableForTest locale("LC_ALL", "C");
  std::optional<VariableForTest> variable;
  variable.emplace("PAPERSIZE", nullptr);
  const std::string file = (dir.path() / "papersize").string();
  // No file: the C locale's paper, A4.
  EXPECT_EQ(SystemPaper(file), Paper::A4);
  testing_support::WriteText(file, "letter\n");
  EXPECT_EQ(SystemPaper(file), Paper::Letter);
  // A file that names no paper leaves it to the locale.
  testing_support::WriteText(file, "b5\n");
  EXPECT_EQ(SystemPaper(file), Paper::A4);
  testing_support::WriteText(file, "a4\n");
  variable.emplace("PAPERSIZE", "letter");
  EXPECT_EQ(SystemPaper(file), Paper::Letter);
  // A variable that names no paper leaves it to the file.
  variable.emplace("PAPERSIZE", "legal");
  EXPECT_EQ(SystemPaper(file), Paper::A4);
}

}  // namespace
}  // namespace platform
