// SPDX-License-Identifier: MIT
// The find screen, drawn into the screen model:
//
//   row 1       "Find by name: " and the typed text, a 42-character field
//               edited with the line editor (0 on 7)
//   row 3       the column headings (15 on 0)
//   rows 4..24  the matching employers, one a row, columns 1..79: record
//               number, code, week, personnel, company, city line, each cut
//               to its column, and the status ("stop", or "pause" until the
//               day the pause ends); the selected row in the menu bar's colours
//               (0 on 7), the others 7 on 0
//   row 25      the keys, and how many employers match
//
// The screen is a state machine of one state, waiting for a key: Up, Down,
// PgUp and PgDn move the selection; Enter takes the selected employer (with
// none listed it sounds the refusal tone); Esc leaves; every other key goes
// to the line editor, and a change of the text searches again from the
// first entry. The records are read once, when the screen opens. The typed
// text is looked for in the five address fields and in the e-mail address,
// phone and position.
#include "app/FindScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/Keys.h"
#include "console/LineEditor.h"
#include "records/EmployerSearch.h"
#include "records/ExtractionCodes.h"
#include "text/SearchFold.h"

namespace app {

namespace {

constexpr int FieldRow = 1;
constexpr int FieldColumn = 15;
constexpr int HeadingRow = 3;
constexpr int ListTop = 4;
constexpr int KeysRow = 25;
constexpr int RowWidth = 79;
constexpr std::string_view FieldLabel = "Find by name: ";
constexpr std::string_view Heading =
    "  No. C   Week Personnel            Company                City          Status";
constexpr std::string_view KeysText = "Up/Down/PgUp/PgDn choose  Enter take  Esc back";
constexpr std::string_view NoMatchText = "No employer matches.";

// Column widths of a row: number, code, week, personnel, company, city.
constexpr int NumberWidth = 5;
constexpr int WeekWidth = 6;
constexpr int PersonnelWidth = 20;
constexpr int CompanyWidth = 22;
constexpr int CityWidth = 13;
constexpr int StatusWidth = 6;

std::string RightAligned(long long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
  }
  return digits;
}

std::string Column(const std::string& text, int width) {
  std::string cut = text.substr(0, static_cast<std::size_t>(width));
  cut.resize(static_cast<std::size_t>(width), ' ');
  return cut;
}

// What the status column shows: nothing for an employer the run writes to.
std::string StatusText(const records::SearchEntry& entry, records::ContactDate today) {
  if (entry.status == records::ContactStatus::Stop) return "stop";
  if (records::IsPassedOver(entry.status, entry.pauseUntil, today)) return "pause";
  return "";
}

// One row of the list, RowWidth characters.
std::string EntryRow(const records::SearchEntry& entry, records::ContactDate today) {
  std::string row = RightAligned(entry.number, NumberWidth);
  row += ' ';
  row += entry.code;
  row += ' ';
  // Contractors and agencies have no week: theirs is a leftover number.
  if (records::HasWeek(entry.code)) {
    row += RightAligned(entry.week, WeekWidth);
  } else {
    row += std::string(WeekWidth, ' ');
  }
  row += ' ';
  row += Column(entry.personnel, PersonnelWidth);
  row += ' ';
  row += Column(entry.company, CompanyWidth);
  row += ' ';
  row += Column(entry.cityStateZip, CityWidth);
  row += ' ';
  row += Column(StatusText(entry, today), StatusWidth);
  return Column(row, RowWidth);
}

class Find {
 public:
  Find(console::Console& console, records::EmployerStore& store)
      : console_(console),
        entries_(records::ReadSearchList(store)),
        typed_(records::AddressWidth, ' '),
        edit_(typed_, FieldRow, FieldColumn) {
    const platform::CalendarDate today = console.clock.Today();
    today_ = today.year * 10000 + today.month * 100 + today.day;
    Search();
  }

  int16_t Run() {
    console::Screen& screen = console_.screen;
    screen.SetColour(console::PlainColours);
    screen.Clear();
    screen.Write(FieldLabel);
    screen.SetColour(console::BrightColours);
    screen.Locate(HeadingRow, 1);
    screen.Write(Heading);
    for (;;) {
      Draw();
      const console::KeyCode key = console::GetKey(console_);
      switch (key) {
        case console::KeyEsc: return 0;
        case console::KeyReturn:
          if (scroll_.count > 0) return Selected().number;
          console::RefusalTone(console_);
          break;
        case console::KeyUp: MoveSelection(scroll_, -1); break;
        case console::KeyDown: MoveSelection(scroll_, 1); break;
        case console::KeyPageUp: MoveSelection(scroll_, -scroll_.rows); break;
        case console::KeyPageDown: MoveSelection(scroll_, scroll_.rows); break;
        default: {
          const std::string before = typed_;
          console::LineEditKey(console_, edit_, key);
          if (typed_ != before) Search();
          break;
        }
      }
    }
  }

 private:
  const records::SearchEntry& Selected() const {
    return entries_[static_cast<std::size_t>(found_[static_cast<std::size_t>(scroll_.selected)])];
  }

  // A text that holds the one searched before is looked for only among its
  // matches.
  void Search() {
    const std::string folded = text::SearchFold(typed_);
    if (!searchedFold_.empty() && folded.find(searchedFold_) != std::string::npos) {
      found_ = records::SearchEntriesWithin(entries_, typed_, found_);
    } else {
      found_ = records::SearchEntries(entries_, typed_);
    }
    searchedFold_ = folded;
    scroll_ = ListScroll{static_cast<int>(found_.size()), FindListRows, 0, 0};
  }

  void Draw() {
    console::Screen& screen = console_.screen;
    for (int i = 0; i < FindListRows; ++i) {
      const int index = scroll_.top + i;
      screen.Locate(ListTop + i, 1);
      if (index < scroll_.count) {
        screen.SetColour(index == scroll_.selected ? console::InverseColours
                                                   : console::PlainColours);
        const auto& entry =
            entries_[static_cast<std::size_t>(found_[static_cast<std::size_t>(index)])];
        screen.Write(EntryRow(entry, today_));
      } else {
        screen.SetColour(console::PlainColours);
        screen.Write(
            Column(i == 0 && scroll_.count == 0 ? std::string(NoMatchText) : "", RowWidth));
      }
    }
    screen.SetColour(console::PlainColours);
    screen.Locate(KeysRow, 1);
    std::string keys(KeysText);
    const std::string count =
        std::to_string(scroll_.count) + " of " + std::to_string(entries_.size()) + " employers";
    keys.resize(static_cast<std::size_t>(RowWidth) - count.size(), ' ');
    screen.Write(keys + count);
    screen.SetColour(console::InverseColours);
    console::DrawLineEdit(console_, edit_);
  }

  console::Console& console_;
  const std::vector<records::SearchEntry> entries_;
  std::string typed_;
  console::LineEditState edit_;
  std::vector<int> found_;
  std::string searchedFold_;  // the search form of the text found_ holds the matches of
  ListScroll scroll_;
  records::ContactDate today_ = 0;
};

}  // namespace

void MoveSelection(ListScroll& scroll, int delta) {
  if (scroll.count <= 0) {
    scroll.top = scroll.selected = 0;
    return;
  }
  scroll.selected = std::clamp(scroll.selected + delta, 0, scroll.count - 1);
  if (scroll.selected < scroll.top) scroll.top = scroll.selected;
  if (scroll.selected >= scroll.top + scroll.rows) scroll.top = scroll.selected - scroll.rows + 1;
}

int16_t FindEmployer(console::Console& console, records::EmployerStore& store) {
  return Find(console, store).Run();
}

}  // namespace app
