// SPDX-License-Identifier: MIT
// Two names for one file, in their different spellings.
#include "platform/SameFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"

namespace platform {
namespace {

using testing_support::TempDir;
using testing_support::WriteText;

TEST(SameFile, SpellingsOfOneFileAndOtherFiles) {
  TempDir dir;
  WriteText(dir.path() / "employer.dat", "a");
  WriteText(dir.path() / "other.csv", "a");
  std::filesystem::create_directory(dir.path() / "sub");
  std::filesystem::create_symlink(dir.path() / "employer.dat", dir.path() / "link.csv");
  const std::string file = dir.Prefix() + "employer.dat";
  struct Case {
    std::string other;
    bool same;
  } cases[] = {
      {file, true},
      {dir.Prefix() + "./employer.dat", true},
      {dir.Prefix() + "sub/../employer.dat", true},
      {dir.Prefix() + "link.csv", true},
      {dir.Prefix() + "other.csv", false},
      {dir.Prefix() + "missing.csv", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameFile(file, c.other), c.same) << c.other;
  EXPECT_FALSE(SameFile(dir.Prefix() + "missing.csv", dir.Prefix() + "missing.csv"));
}

}  // namespace
}  // namespace platform
