// SPDX-License-Identifier: MIT
// The list of due follow-ups (see FollowUpList.h): one state, waiting for a
// key, over the follow-ups read when it opens; each change reads the
// employer's details, changes the follow-up and writes them back at once.
#include "app/FollowUpList.h"

#include <algorithm>
#include <vector>

#include "app/FindScreen.h"
#include "console/Keys.h"
#include "records/ContactPage.h"

namespace app {

namespace {

constexpr int ListTop = 4;
constexpr int RowWidth = 79;
constexpr std::string_view Title = "Follow-ups due";
constexpr std::string_view Heading = "  No. Date       Company                  Note";
constexpr std::string_view KeysText =
    "Up/Down choose  Enter take  C clear  M move to another day  Esc back";

std::string Column(std::string_view text, std::size_t width) {
  std::string cut(text.substr(0, width));
  cut.resize(width, ' ');
  return cut;
}

struct Item {
  int16_t number = 0;
  records::EmployerRecord record;
  records::ContactDetails details;
};

class List {
 public:
  List(console::Console& console, records::EmployerStore& store)
      : console_(console), store_(store), today_(records::TodayOf(console)) {
    Read();
  }

  int16_t Run() {
    for (;;) {
      Draw();
      const console::KeyCode key = console::GetKey(console_);
      switch (key) {
        case console::KeyEsc: return 0;
        case console::KeyReturn:
          if (scroll_.count > 0) return items_[static_cast<std::size_t>(scroll_.selected)].number;
          console::RefusalTone(console_);
          break;
        case console::KeyUp: MoveSelection(scroll_, -1); break;
        case console::KeyDown: MoveSelection(scroll_, 1); break;
        case 'c':
        case 'C': Change(0); break;
        case 'm':
        case 'M': Move(); break;
        default: console::RefusalTone(console_); break;
      }
    }
  }

 private:
  void Read() {
    items_.clear();
    for (const records::DueFollowUp& due : records::DueFollowUps(store_.contacts, today_)) {
      Item item;
      item.number = due.number;
      if (!records::ReadEmployer(store_, due.number, item.record)) continue;
      std::optional<records::ContactDetails> details =
          records::ReadContact(store_, due.number, item.record);
      if (!details) continue;
      item.details = std::move(*details);
      items_.push_back(std::move(item));
    }
    const int selected = scroll_.selected;
    scroll_ = ListScroll{static_cast<int>(items_.size()), FindListRows, 0, 0};
    MoveSelection(scroll_, selected);
  }

  // Sets the chosen follow-up's date (0 clears it, and its note) and writes it.
  void Change(records::ContactDate date) {
    if (scroll_.count == 0) {
      console::RefusalTone(console_);
      return;
    }
    Item& item = items_[static_cast<std::size_t>(scroll_.selected)];
    item.details.followUp = date;
    if (date == 0) item.details.followUpNote.clear();
    records::WriteContact(store_, item.number, item.record, item.details);
    Read();
  }

  void Move() {
    if (scroll_.count == 0) {
      console::RefusalTone(console_);
      return;
    }
    console::Screen& screen = console_.screen;
    for (;;) {
      screen.SetColour(console::PlainColours);
      screen.Locate(platform::ScreenRows, 1);
      screen.Write(Column("Move to the day (YYYY-MM-DD): ", RowWidth));
      screen.SetColour(console::InverseColours);
      screen.Locate(platform::ScreenRows, 31);
      std::string typed = records::DateIso(today_);
      const console::KeyCode key = records::EditLineHandingBack(console_, typed, {});
      (void)key;
      if (const std::optional<records::ContactDate> day = records::DateFromIso(typed)) {
        Change(*day);
        return;
      }
      console::RefusalTone(console_);
    }
  }

  void Draw() {
    console::Screen& screen = console_.screen;
    screen.SetColour(console::PlainColours);
    screen.Clear();
    screen.SetColour(console::BrightColours);
    screen.Locate(1, 1);
    screen.Write(Title);
    screen.Locate(3, 1);
    screen.Write(Heading);
    for (int i = 0; i < FindListRows; ++i) {
      const int index = scroll_.top + i;
      screen.Locate(ListTop + i, 1);
      if (index >= scroll_.count) {
        screen.SetColour(console::PlainColours);
        screen.Write(Column(i == 0 && scroll_.count == 0 ? "No follow-up is due." : "", RowWidth));
        continue;
      }
      const Item& item = items_[static_cast<std::size_t>(index)];
      std::string number = std::to_string(item.number);
      number.insert(0, number.size() < 5 ? 5 - number.size() : 0, ' ');
      const std::string row = number + " " + records::DateIso(item.details.followUp) + " " +
                              Column(records::WithoutTrailingBlanks(item.record.company), 24) +
                              " " + item.details.followUpNote;
      screen.SetColour(index == scroll_.selected ? console::InverseColours : console::PlainColours);
      screen.Write(Column(row, RowWidth));
    }
    screen.SetColour(console::PlainColours);
    screen.Locate(platform::ScreenRows, 1);
    screen.Write(Column(KeysText, RowWidth));
  }

  console::Console& console_;
  records::EmployerStore& store_;
  records::ContactDate today_;
  std::vector<Item> items_;
  ListScroll scroll_;
};

}  // namespace

int DueFollowUpCount(const records::EmployerStore& store, records::ContactDate today) {
  return static_cast<int>(records::DueFollowUps(store.contacts, today).size());
}

std::string RecordQuestionHint(std::string_view findHint, int due) {
  std::string hint(findHint);
  if (due == 1) hint += "   F5 one follow-up due";
  if (due > 1) hint += "   F5 " + std::to_string(due) + " follow-ups due";
  return hint;
}

int16_t FollowUpList(console::Console& console, records::EmployerStore& store) {
  return List(console, store).Run();
}

}  // namespace app
