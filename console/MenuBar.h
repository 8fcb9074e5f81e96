// SPDX-License-Identifier: MIT
// The menu bar: a full screen with the filled entries of the menu items on
// rows 5, 7, 9, 11, 13, one of them highlighted as a light grey bar. Up and
// Down move the bar, a typed character moves it to the (last) item beginning
// with that character, Return/Enter chooses.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/Console.h"

namespace console {

// Five item texts, entries 1..5 (index 0..4); an empty text is not shown.
using MenuItems = std::array<std::string, 5>;

// The ways out of a menu besides Return/Enter.
struct MenuExits {
  // The item that Esc chooses at once; 0: Esc only draws the items again.
  int16_t onEsc = 0;
  // A key that leaves the menu with 0 (for the caller to act on); 0: none.
  KeyCode handBack = 0;
  // Shown from column 1 of row 25 in 7 on 0 (the keys the menu takes
  // beside its items).
  std::string_view hint;
  // A second such key, which leaves the menu with -1; 0: none.
  KeyCode secondHandBack = 0;
};

// Shows the menu over the filled entries at the front of `items` and returns
// the number (1..n) of the item chosen with Return/Enter (or Esc, as
// `exits` says), 0 for its hand-back key, -1 for the second one. The bar starts on item `first`; a
// `heading` stands on row 3. Leaves the screen showing the menu, the colour
// of the last item drawn and the cursor at column 1 of row 2n + 4.
int16_t MenuBar(Console& console, const MenuItems& items, int first = 1,
                std::string_view heading = {}, const MenuExits& exits = {});

// The column at which an item of `length` characters starts: 40 - length / 2
// rounded halves to even.
int MenuItemColumn(int length);

}  // namespace console
