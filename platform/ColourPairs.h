// SPDX-License-Identifier: MIT
// The PC's 16-colour text palette on a curses terminal: which ANSI colour
// each PC colour is, how a foreground/background combination is numbered as
// a curses colour pair, and which attributes stand in where the terminal has
// fewer colours. Pure arithmetic, without curses, so it is tested as a table.
//
// PC colours: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey, 8..15 their bright forms. ANSI order: 0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8..15 bright.
//
// Pair numbering:
//  - 16 colours and at least 256 pairs: pair = fg + 16 x bg (ANSI indices);
//  - 8 colours and at least 64 pairs: pair = fg + 8 x bg of the low three
//    bits, a bright foreground drawn bold, a bright background shown dark;
//  - otherwise no colours: a light background is shown reversed, a bright
//    foreground bold.
// Pair 0 cannot be defined (it is the terminal's default colours), so black
// on black, whose number would be 0, takes the first number past the table
// when the terminal has it; otherwise black on black and light grey on black
// change places, and light grey on black is pair 0 with the terminal's
// defaults declared as white on black (assume_default_colors).
#pragma once

#include <vector>

namespace platform {

// The ANSI index (0..15) of a PC colour (0..15; higher bits ignored).
int AnsiColour(int pcColour);

enum class ColourMode { Sixteen, Eight, None };

struct ColourScheme {
  ColourMode mode = ColourMode::None;
  // The pair of black on black: past the table, or 7 (swapped with pair 0).
  int blackOnBlackPair = 0;
  // Light grey on black is pair 0: the terminal's defaults must be declared
  // white on black.
  bool lightGreyOnBlackIsPairZero = false;
  // Sixteen colours with a pair to spare: the colours (ANSI foreground and
  // background) drawn as pair 0, declared to curses as the terminal's
  // defaults; -1 while pair 0 is the terminal's own colours. Text written in
  // pair 0 needs no colour codes before it and no reset after it, so the
  // terminal makes pair 0 of the colour being typed in (FollowTyping).
  int zeroForeground = -1;
  int zeroBackground = -1;
};

// Makes the colours of PC foreground `foreground` on `background` pair 0,
// where the scheme allows it (Sixteen colours with a pair to spare). Returns
// whether pair 0 changed: the caller then declares the new defaults to
// curses and draws again every cell of the old and the new pair-0 colours.
bool FollowTyping(ColourScheme& scheme, int foreground, int background);

// Gives pair 0 back to the terminal's own colours (zeroForeground and
// zeroBackground -1); returns whether it had followed the typing, so that
// the caller declares the defaults again and draws everything again.
bool ReleasePairZero(ColourScheme& scheme);

// Whether a cell of these PC colours is drawn in a pair that FollowTyping
// moved (it was or is pair 0).
bool InPairZeroChange(int foreground, int background, int oldForeground, int oldBackground,
                      const ColourScheme& scheme);

// The scheme for a terminal of `colours` colours and `pairs` colour pairs
// (curses' COLORS and COLOR_PAIRS; 0 for a terminal without colours).
ColourScheme ChooseColourScheme(int colours, int pairs);

// How one cell's colours are drawn: a pair and the attributes beside it.
struct CellColours {
  int pair = 0;
  bool bold = false;
  bool reverse = false;
  friend bool operator==(const CellColours&, const CellColours&) = default;
};

// The pair and attributes of PC foreground `foreground` on `background`
// (0..15 each).
CellColours ColoursOf(int foreground, int background, const ColourScheme& scheme);

// One pair to define: its number and its ANSI foreground and background.
struct PairDefinition {
  int pair = 0;
  int foreground = 0;
  int background = 0;
};

// Every pair the scheme uses except pair 0, to be defined at start-up.
std::vector<PairDefinition> PairDefinitions(const ColourScheme& scheme);

}  // namespace platform
