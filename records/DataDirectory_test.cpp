// SPDX-License-Identifier: MIT
// The argument text and the prefixes cut from it.
#include "records/DataDirectory.h"

#include <gtest/gtest.h>

namespace records {
namespace {

TEST(CommandText, ArgumentsJoinedBySingleBlanksWithoutLeadingBlanks) {
  EXPECT_EQ(CommandTextOf({}), "");
  EXPECT_EQ(CommandTextOf({"/opt/bin/ferlint", "/data/"}), "/opt/bin/ferlint /data/");
  EXPECT_EQ(CommandTextOf({"", " x"}), "x");
}

TEST(Prefixes, CutFromTheArgumentTextKeepingItsLetterCase) {
  struct Case {
    const char* text;
    const char* loader;
    const char* data;
  } cases[] = {
      {"C:\\PROG\\FERLINT C:\\DATA\\", "C:\\PROG\\", "C:\\DATA\\"},
      {"FERLINT D:\\JOBS\\", "", "D:\\JOBS\\"},
      {"C:\\DATA\\", "", ""},
      {"", "", ""},
      {"/home/ann/bin/FerLint /home/ann/jobs/", "/home/ann/bin/", "/home/ann/jobs/"},
      {"/usr/bin/ferlint ", "/usr/bin/", ""},
      {"ferlint", "", ""},
      // A directory named after the program earlier in the program's path.
      {"/src/ferlint/build/ferlint /d/", "/src/ferlint/build/", "/d/"},
      // The name only in the data directory: its first place counts.
      {"x /data/ferlint/", "x /data/", "/data/ferlint/"},
  };
  for (const Case& c : cases) {
    Prefixes p = CutPrefixes(c.text);
    EXPECT_EQ(p.loaderPrefix, c.loader) << c.text;
    EXPECT_EQ(p.dataPrefix, c.data) << c.text;
    EXPECT_NE(p.loaderPrefix.substr(0, 1), " ");
    EXPECT_NE(p.dataPrefix.substr(0, 1), " ");
  }
}

}  // namespace
}  // namespace records
