// SPDX-License-Identifier: MIT
// The settings as the programs read them: each problem of the file shown
// on the screen once in a run of the program, the settings used all the same.
#include "session/UserSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/TestConsole.h"

namespace session {
namespace {

struct UserSettingsTest : ::testing::Test, testing_support::TestConsole {
  UserSettingsTest() { session.store.dataPrefix = dir.Prefix(); }

  void WriteSettings(const std::string& text) {
    testing_support::WriteText(dir.path() / "marrowick.conf", text);
  }
  // The rows of the screen that show something, without their trailing blanks.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) {
      std::string text = console.screen.Text(row);
      text.erase(text.find_last_not_of(' ') + 1);
      if (!text.empty()) rows.push_back(text);
    }
    return rows;
  }

  testing_support::TempDir dir;
  platform::FileTable files;
  Session session{console, files, {}};
};

TEST_F(UserSettingsTest, EachProblemIsShownOnceAndTheRestIsUsed) {
  WriteSettings(
      "name = Ren\xC3\xA9"
      "e\nnmae = Ren\xC3\xA9"
      "e\nstreet 12 Main St\n");
  terminal.TypeLine("");
  records::Settings settings = ReadUserSettings(session);
  EXPECT_EQ(settings.name,
            "Ren\xC3\xA9"
            "e");
  EXPECT_TRUE(terminal.keys.empty());
  const std::vector<std::string> shown = Rows();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], "marrowick.conf line 2: \"nmae\" is no setting");
  EXPECT_EQ(shown[1], "marrowick.conf line 3: no \"=\" in \"street 12 Main St\"");
  EXPECT_EQ(shown[2], "Those lines of the settings are passed over.");
  // Read again: nothing new to show, no key asked for.
  console.screen.Clear();
  settings = ReadUserSettings(session);
  EXPECT_EQ(settings.name,
            "Ren\xC3\xA9"
            "e");
  EXPECT_TRUE(Rows().empty());

  // A problem the user adds later is shown; the name in the screen's characters.
  WriteSettings(
      "name = Ren\xC3\xA9"
      "e\nnmae = Ren\xC3\xA9"
      "e\nstreet 12 Main St\nRen\xC3\xA9"
      "e = x\n");
  terminal.TypeLine("");
  ReadUserSettings(session);
  EXPECT_TRUE(terminal.keys.empty());
  ASSERT_FALSE(Rows().empty());
  ASSERT_GE(Rows().size(), 2u);
  EXPECT_EQ(Rows()[0],
            "marrowick.conf line 4: \"Ren\x82"
            "e\" is no setting");
  EXPECT_EQ(Rows()[1], "That line of the settings is passed over.");
}

TEST_F(UserSettingsTest, WithoutAFileEverySettingIsEmptyAndNothingIsShown) {
  const records::Settings settings = ReadUserSettings(session);
  EXPECT_EQ(settings.name, "");
  EXPECT_EQ(settings.letter, "");
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(session.errors.lastErrorCode, 0);
}

}  // namespace
}  // namespace session
