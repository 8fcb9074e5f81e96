// SPDX-License-Identifier: MIT
// The menu bar. A call clears the screen in 7 on 0, writes the two lines of
// instructions, then draws the filled items (one row each on rows 5, 7, ...,
// centred, painted from column 1 to column 79 in their colours: 0 on 7 for
// the selected one, 7 on 0 for the others) and reads keys until Return/Enter,
// drawing the items again after every other key.
#include "console/MenuBar.h"

#include <algorithm>

#include "text/AsciiCase.h"
#include "text/NumberText.h"

namespace console {

namespace {

// The number of filled entries at the front of the list.
int FilledCount(const MenuItems& items) {
  int n = 0;
  while (n < static_cast<int>(items.size()) && !items[static_cast<std::size_t>(n)].empty()) ++n;
  return n;
}

void DrawItems(Screen& screen, const MenuItems& items, int n, int selection) {
  for (int i = 1; i <= n; ++i) {
    const std::string& item = items[static_cast<std::size_t>(i - 1)];
    const int length = static_cast<int>(item.size());
    screen.Locate(2 * i + 3, 1);
    if (i == selection) {
      screen.SetColour(InverseColours);
    } else {
      screen.SetColour(PlainColours);
    }
    const int c = MenuItemColumn(length);
    screen.Write(std::string(static_cast<std::size_t>(std::max(0, c - 1)), ' '));
    screen.Write(item);
    screen.Write(std::string(static_cast<std::size_t>(std::max(0, 80 - length - c)), ' '));
    screen.LineEnd();
  }
}

// A character key as its capital (a-z only); other keys unchanged.
int Capital(KeyCode key) {
  if (key >= 'a' && key <= 'z') return text::AsciiUpper(static_cast<char>(key));
  return key;
}

}  // namespace

int MenuItemColumn(int length) {
  return static_cast<int>(text::RoundHalfEven(40.0 - static_cast<double>(length) / 2.0));
}

int16_t MenuBar(Console& console, const MenuItems& items, int first, std::string_view heading,
                const MenuExits& exits) {
  Screen& screen = console.screen;
  screen.SetColour(PlainColours);
  screen.SetBorder(0);
  screen.Clear();
  screen.WriteLine("Use arrows or first character in menu to locate cursor bar");
  screen.WriteLine("then press {Return} ");
  screen.LineEnd();
  if (!heading.empty()) {
    screen.Locate(3, 1);
    screen.Write(heading);
  }
  if (!exits.hint.empty()) {
    screen.Locate(platform::ScreenRows, 1);
    screen.Write(exits.hint.substr(0, platform::ScreenColumns - 1));
  }

  const int n = FilledCount(items);
  int selection = std::clamp(first, 1, std::max(1, n));
  for (;;) {
    DrawItems(screen, items, n, selection);
    const KeyCode key = GetKey(console);
    if (key == KeyUp) {
      if (selection > 1) --selection;
    } else if (key == KeyDown) {
      if (selection < n) ++selection;
    } else if (key == KeyReturn) {
      return static_cast<int16_t>(selection);
    } else if (key == KeyEsc && exits.onEsc >= 1 && exits.onEsc <= n) {
      DrawItems(screen, items, n, exits.onEsc);
      return exits.onEsc;
    } else if (exits.handBack != 0 && key == exits.handBack) {
      return 0;
    } else if (exits.secondHandBack != 0 && key == exits.secondHandBack) {
      return -1;
    } else {
      const int value = Capital(key);
      for (int i = 1; i <= n; ++i) {
        const auto first = static_cast<unsigned char>(items[static_cast<std::size_t>(i - 1)][0]);
        if (first == value) selection = i;
      }
    }
  }
}

}  // namespace console
