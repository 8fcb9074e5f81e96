// SPDX-License-Identifier: MIT
// The contact page's long fields: an e-mail or web address longer than its
// place on the screen is shown from its start with a mark that more
// follows, edited whole with the place following the cursor, and on a page
// only shown paged through with Right and Left.
#include "records/ContactPage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/Keys.h"
#include "tests/support/TestConsole.h"

namespace records {
namespace {

using platform::Frame;

// Columns first..last of `row` as code page 437 bytes.
std::string RowText(const Frame& frame, int row, int first = 1, int last = 80) {
  std::string out;
  for (int c = first; c <= last; ++c)
    out += static_cast<char>(frame.cells[row - 1][c - 1].character);
  return out;
}

struct ContactPageTest : ::testing::Test, testing_support::TestConsole {
  ContactDetails details;
  // Rows 7 (e-mail) and 9 (web), columns 18..79, after each frame, and
  // the e-mail row by the number of keys still to come.
  std::vector<std::string> emailRows, webRows;
  std::map<std::size_t, std::string> emailWithKeysLeft;

  ContactPageTest() {
    details.email =
        std::string(100, 'j') + ".applications@" + std::string(30, 'x') + ".example.com";
    details.web = "https://careers.example.com/" + std::string(120, 'o') + "/night-shift";
    terminal.onPresent = [this] {
      emailRows.push_back(RowText(terminal.last, 7, 18, 79));
      webRows.push_back(RowText(terminal.last, 9, 18, 79));
      emailWithKeysLeft[terminal.keys.size()] = emailRows.back();
    };
  }
  void Open(bool editable) { ContactPage(console, 1, details, editable, DetailsKey, 19870615); }
};

TEST_F(ContactPageTest, ALongAddressIsShownFromItsStartWithAMarkThatMoreFollows) {
  terminal.Keys({DetailsKey});
  Open(true);
  ASSERT_FALSE(emailRows.empty());
  EXPECT_EQ(emailRows.front(), " " + details.email.substr(0, 60) + "\x10");
  EXPECT_EQ(webRows.front(), " " + details.web.substr(0, 60) + "\x10");
}

TEST_F(ContactPageTest, ALongAddressIsEditedWholeAndThePlaceFollowsTheCursor) {
  const std::string email = details.email;
  // End: the place shows the address's last 59 characters and the cursor
  // after them; its end changed; Home: the start again; on to the web
  // address, whose end is changed the same way; F3 leaves the page.
  terminal.Keys({console::KeyEnd});
  const std::size_t afterEnd = 17;  // the keys that follow End
  terminal.Keys({console::KeyBackspace, console::KeyBackspace, console::KeyBackspace});
  terminal.Type("org");
  terminal.Keys({console::KeyHome, console::KeyReturn, console::KeyReturn, console::KeyEnd});
  terminal.Type("/apply");
  terminal.Keys({DetailsKey});
  ASSERT_EQ(terminal.keys.size(), afterEnd + 1);
  Open(true);
  const std::string changed = email.substr(0, email.size() - 3) + "org";
  EXPECT_EQ(emailWithKeysLeft.at(afterEnd), "\x11" + email.substr(email.size() - 59) + "  ");
  EXPECT_EQ(emailWithKeysLeft.at(afterEnd - 6),
            "\x11" + changed.substr(changed.size() - 59) + "  ");
  EXPECT_EQ(emailWithKeysLeft.at(afterEnd - 7), " " + changed.substr(0, 60) + "\x10");  // Home
  EXPECT_EQ(details.email, changed);
  EXPECT_EQ(details.web,
            "https://careers.example.com/" + std::string(120, 'o') + "/night-shift/apply");
  // Once left, shown from its start with the mark that more follows; the
  // web address as it is edited, its end in the place.
  EXPECT_EQ(emailRows.back(), " " + changed.substr(0, 60) + "\x10");
  EXPECT_EQ(webRows.back(), "\x11" + details.web.substr(details.web.size() - 59) + "  ");
}

TEST_F(ContactPageTest, AnAddressTypedLongerThanItsPlaceIsKeptWhole) {
  details = ContactDetails{};
  const std::string typed =
      "www.example.org/jobs/2027/spring/openings/night-shift/machinist/apply-here-now";
  terminal.Keys({console::KeyReturn, console::KeyReturn});
  terminal.Type(typed);
  terminal.Keys({console::KeyReturn, DetailsKey});
  Open(true);
  EXPECT_EQ(details.web, "https://" + typed);
  EXPECT_EQ(webRows.back(), " " + details.web.substr(0, 60) + "\x10");
}

TEST_F(ContactPageTest, APageOnlyShownIsPagedThroughWithRightAndLeft) {
  // Right twice (the e-mail address's third place holds its end), Right
  // once more changes nothing, Left back one place, then any other key.
  terminal.Keys({console::KeyRight, console::KeyRight, console::KeyRight, console::KeyLeft, 'x'});
  Open(false);
  ASSERT_GE(emailRows.size(), 5u);
  const std::string& e = details.email;
  const std::size_t n = emailRows.size();
  EXPECT_EQ(emailRows[n - 5], " " + e.substr(0, 60) + "\x10");
  EXPECT_EQ(emailRows[n - 4], "\x11" + e.substr(60, 60) + "\x10");
  EXPECT_EQ(emailRows[n - 3], "\x11" + e.substr(120) + std::string(180 - e.size(), ' ') + " ");
  EXPECT_EQ(emailRows[n - 2], emailRows[n - 3]);
  EXPECT_EQ(emailRows[n - 1], emailRows[n - 4]);
  EXPECT_EQ(RowText(terminal.last, 19, 5, 51), "{Right} {Left} show the rest of a long address.");
  EXPECT_TRUE(terminal.keys.empty());  // 'x' went back to the card
}

TEST_F(ContactPageTest, APageOnlyShownWithShortAddressesTakesOneKey) {
  details.email = "jobs@example.com";
  details.web = "https://example.com";
  terminal.Keys({console::KeyRight, 'x'});
  Open(false);
  EXPECT_EQ(terminal.keys.size(), 1u);  // Right went back to the card
  EXPECT_EQ(RowText(terminal.last, 19, 5, 51), std::string(47, ' '));
}

}  // namespace
}  // namespace records
