// SPDX-License-Identifier: MIT
// Tests of the find screen: the list's scrolling as a table of moves, and
// the screen itself against the test terminal on a small "employer.dat":
// what it lists as the text is typed, the highlighted row, scrolling by
// pages, Enter and Esc.
#include "app/FindScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Keys.h"
#include "records/ContactDetails.h"
#include "records/EmployerRecord.h"
#include "tests/support/DataFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestConsole.h"

namespace app {
namespace {

using testing_support::TempDir;

TEST(FindListScroll, MovesHeldToTheListAndScrollsToTheSelection) {
  struct Case {
    ListScroll start;
    int delta;
    int top;
    int selected;
  } cases[] = {
      {{10, 4, 0, 0}, 1, 0, 1},   // Down within the rows shown
      {{10, 4, 0, 3}, 1, 1, 4},   // Down from the last row shown scrolls one
      {{10, 4, 6, 9}, 1, 6, 9},   // Down at the last entry stays
      {{10, 4, 0, 0}, -1, 0, 0},  // Up at the first entry stays
      {{10, 4, 3, 3}, -1, 2, 2},  // Up from the first row shown scrolls one
      {{10, 4, 0, 0}, 4, 1, 4},   // a page down
      {{10, 4, 1, 4}, 4, 5, 8},   // another
      {{10, 4, 5, 8}, 4, 6, 9},   // the last page stops at the last entry
      {{10, 4, 6, 9}, -4, 5, 5},  // a page up
      {{10, 4, 2, 3}, -4, 0, 0},  // the first page stops at the first entry
      {{3, 4, 0, 1}, 4, 0, 2},    // fewer entries than rows: no scrolling
      {{0, 4, 0, 0}, 1, 0, 0},    // an empty list
      {{0, 4, 0, 0}, -4, 0, 0},
  };
  for (const Case& c : cases) {
    ListScroll scroll = c.start;
    MoveSelection(scroll, c.delta);
    EXPECT_EQ(scroll.top, c.top) << c.start.count << " " << c.start.selected << " " << c.delta;
    EXPECT_EQ(scroll.selected, c.selected)
        << c.start.count << " " << c.start.selected << " " << c.delta;
  }
}

struct FindScreenTest : ::testing::Test, testing_support::TestConsole {
  testing_support::DataFiles data;
  const TempDir& dir = data.dir;
  platform::FileTable files;
  records::EmployerStore store{files, dir.Prefix()};

  // Employers 1..count: "Person n" at "Company n", with the given ones
  // renamed; `deleted` marked deleted.
  void Store(int count, const std::vector<std::pair<int, std::string>>& companies = {},
             const std::vector<int>& deleted = {}) {
    std::vector<uint8_t> bytes;
    for (int n = 1; n <= count; ++n) {
      records::EmployerRecord r;
      r.code = 'D';
      r.week = static_cast<int16_t>(n % 13 + 1);
      r.personnel = records::FitField("Person " + std::to_string(n), records::AddressWidth);
      std::string company = "Company " + std::to_string(n);
      for (const auto& [number, name] : companies) {
        if (number == n) company = name;
      }
      r.company = records::FitField(company, records::AddressWidth);
      r.cityStateZip =
          records::FitField("Dayton OH 4540" + std::to_string(n % 10), records::AddressWidth);
      for (int d : deleted) {
        if (d == n) r.code = records::DeletedMark;
      }
      records::RecordBytes encoded = records::EncodeEmployer(r);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    data.WriteStoredBytes(bytes);
    testing_support::DataFiles::SetUp(store);
  }

  // Runs the screen on the queued keys; when they run out, the screen is
  // left where it waited.
  int16_t Run() {
    int16_t chosen = -1;
    try {
      chosen = FindEmployer(console, store);
    } catch (const console::TerminalGone&) {
    }
    return chosen;
  }
  std::string Row(int row) const { return console.screen.Text(row); }
  // The record number at the front of a list row.
  std::string NumberAt(int row) const { return console.screen.Text(row, 1, 5); }
};

// The e-mail address, phone and position are looked in too, and the status
// column says which employers the run passes over. Details left by another
// employer of the slot are neither found nor shown.
TEST_F(FindScreenTest, ContactDetailsAreFoundAndTheStatusShown) {
  clock.date = {1, 10, 2027};
  Store(5);
  const struct {
    int n;
    std::string email, phone, position;
    records::ContactStatus status;
    records::ContactDate pauseUntil;
  } details[] = {
      {1, "jobs@initech.example", "", "", records::ContactStatus::Active, 0},
      {2, "", "555-0142", "welder", records::ContactStatus::Stop, 0},
      {3, "", "", "Night Welder", records::ContactStatus::Pause, 20270111},
      {4, "", "", "welder", records::ContactStatus::Pause, 20270110},
  };
  for (const auto& d : details) {
    records::EmployerRecord record;
    ASSERT_TRUE(records::ReadEmployer(store, static_cast<int16_t>(d.n), record));
    records::ContactDetails c;
    c.email = d.email;
    c.phone = d.phone;
    c.position = d.position;
    c.status = d.status;
    c.pauseUntil = d.pauseUntil;
    ASSERT_TRUE(records::WriteContact(store, static_cast<int16_t>(d.n), record, c));
  }
  // 5's slot holds details of an employer that is no longer there.
  records::ContactDetails stray;
  stray.position = "welder";
  ASSERT_TRUE(records::WriteContact(store, 5, records::EmployerRecord{}, stray));

  const struct {
    std::string typed;
    std::vector<std::string> rows;  // number and status of each row
  } cases[] = {
      {"initech", {"    1       "}},
      {"555-0142", {"    2 stop  "}},
      {"WELDER", {"    2 stop  ", "    3 pause ", "    4       "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    terminal.Type(c.typed);
    EXPECT_EQ(Run(), -1);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const std::string row = Row(4 + static_cast<int>(i));
      EXPECT_EQ(row.substr(0, 5) + " " + row.substr(73, 6), c.rows[i]);
    }
    EXPECT_EQ(Row(4 + static_cast<int>(c.rows.size())), std::string(80, ' '));
  }
}

TEST_F(FindScreenTest, ListsEveryEmployerFirstAndTheMatchesAsTheTextIsTyped) {
  Store(30, {{7, "Acme Corp"}, {12, "Big  ACME"}, {20, "Acme Gone"}}, {20});
  terminal.Type("acme");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(Row(1).substr(0, 18), "Find by name: acme");
  // The headings stand over their columns.
  EXPECT_EQ(Row(3).substr(0, 14), "  No. C   Week");
  EXPECT_EQ(Row(3).find("Personnel"), Row(4).find("Person 7"));
  EXPECT_EQ(Row(3).find("Company"), Row(4).find("Acme Corp"));
  EXPECT_EQ(Row(3).find("City"), Row(4).find("Dayton"));
  EXPECT_EQ(Row(4),
            "    7 D      8 Person 7             Acme Corp              Dayton OH 454        ");
  EXPECT_EQ(Row(3).find("Status"), 73u);
  EXPECT_EQ(NumberAt(5), "   12");
  EXPECT_EQ(Row(6), std::string(80, ' '));
  EXPECT_EQ(Row(25).substr(0, 46), "Up/Down/PgUp/PgDn choose  Enter take  Esc back");
  EXPECT_EQ(Row(25).substr(62), "2 of 29 employers ");
  // The selected row in the menu bar's colours across columns 1..79.
  EXPECT_EQ(console.screen.At(4, 1).foreground, 0);
  EXPECT_EQ(console.screen.At(4, 1).background, 7);
  EXPECT_EQ(console.screen.At(4, 79).background, 7);
  EXPECT_EQ(console.screen.At(5, 1).background, 0);
  EXPECT_EQ(console.screen.At(5, 1).foreground, 7);
  // The cursor stands in the typed text.
  EXPECT_EQ(terminal.last.cursorRow, 1);
  EXPECT_EQ(terminal.last.cursorColumn, 19);
}

TEST_F(FindScreenTest, EmptyTextListsAllInRecordOrderAndPagesScroll) {
  Store(50);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(NumberAt(4), "    1");
  EXPECT_EQ(NumberAt(24), "   21");
  EXPECT_EQ(Row(25).substr(61), "50 of 50 employers ");
  terminal.Keys({console::KeyPageDown});
  Run();
  // Selection on entry 22: the list scrolled by one row.
  EXPECT_EQ(NumberAt(4), "    2");
  EXPECT_EQ(NumberAt(24), "   22");
  EXPECT_EQ(console.screen.At(24, 1).background, 7);
}

TEST_F(FindScreenTest, EnterTakesTheSelectedEmployerAndEscGivesUp) {
  Store(30, {{7, "Acme Corp"}, {12, "Big Acme"}, {25, "Acme Tools"}});
  struct Case {
    std::vector<platform::KeyValue> keys;
    int16_t chosen;
  } cases[] = {
      {{'a', 'c', 'm', 'e', console::KeyDown, console::KeyReturn}, 12},
      {{'a', 'c', 'm', 'e', console::KeyReturn}, 7},
      {{'a', 'c', 'm', 'e', console::KeyPageDown, console::KeyReturn}, 25},
      {{'a', 'c', 'm', 'e', console::KeyDown, console::KeyUp, console::KeyReturn}, 7},
      // A change of the text starts again at the first match.
      {{'a', 'c', 'm', 'e', console::KeyDown, ' ', 't', console::KeyReturn}, 25},
      {{console::KeyReturn}, 1},
      {{'a', 'c', 'm', 'e', console::KeyEsc}, 0},
      {{console::KeyEsc}, 0},
  };
  for (const Case& c : cases) {
    terminal.keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(Run(), c.chosen) << c.keys.size();
  }
}

TEST_F(FindScreenTest, NothingListedRefusesEnter) {
  Store(5);
  terminal.Type("zebra");
  terminal.Keys({console::KeyReturn, console::KeyBackspace, console::KeyBackspace,
                 console::KeyBackspace, console::KeyBackspace, console::KeyBackspace});
  terminal.Type("n 4");
  terminal.Keys({console::KeyReturn});
  EXPECT_EQ(Run(), 4);
  EXPECT_EQ(terminal.tones, 1);
}

TEST_F(FindScreenTest, ShowsWhenNothingMatches) {
  Store(5);
  terminal.Type("zebra");
  Run();
  EXPECT_EQ(Row(4).substr(0, 20), "No employer matches.");
  EXPECT_EQ(Row(25).substr(63), "0 of 5 employers ");
}

}  // namespace
}  // namespace app
