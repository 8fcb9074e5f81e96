// SPDX-License-Identifier: MIT
#include "platform/ColourPairs.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace platform {
namespace {

TEST(ColourPairs, PcColoursInAnsiOrder) {
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), ansi[pc]) << pc;
  EXPECT_EQ(AnsiColour(16 + 14), 11) << "the blink bit is not a colour";
}

TEST(ColourPairs, SchemeFollowsTheTerminalsColoursAndPairs) {
  struct Case {
    int colours;
    int pairs;
    ColourMode mode;
    int blackOnBlack;
    bool swapped;
  } cases[] = {
      {256, 65536, ColourMode::Sixteen, 256, false},  // xterm-256color, tmux-256color
      {88, 7744, ColourMode::Sixteen, 256, false},    // rxvt-unicode
      {16, 256, ColourMode::Sixteen, 7, true},        // exactly enough pairs
      {8, 64, ColourMode::Eight, 7, true},            // linux, screen
      {16, 255, ColourMode::Eight, 64, false},
      {8, 63, ColourMode::None, 0, false},
      {0, 0, ColourMode::None, 0, false},  // no colours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colours) + " colours, " + std::to_string(c.pairs) + " pairs");
    ColourScheme scheme = ChooseColourScheme(c.colours, c.pairs);
    EXPECT_EQ(scheme.mode, c.mode);
    if (c.mode == ColourMode::None) continue;
    EXPECT_EQ(scheme.blackOnBlackPair, c.blackOnBlack);
    EXPECT_EQ(scheme.lightGreyOnBlackIsPairZero, c.swapped);
  }
}

TEST(ColourPairs, ThePairsInUseByTheProgram) {
  struct Case {
    int fg;
    int bg;
    int pairs;  // the terminal's colour pairs (256 colours)
    CellColours expected;
  } cases[] = {
      {7, 0, 65536, {7, false, false}},            // ordinary screens
      {0, 7, 65536, {0 + 16 * 7, false, false}},   // prompt area
      {9, 6, 65536, {12 + 16 * 3, false, false}},  // record values: light blue on brown
      {15, 6, 65536, {15 + 16 * 3, false, false}},
      {14, 0, 65536, {11, false, false}},  // key help: yellow
      {0, 0, 65536, {256, false, false}},  // black on black past the table
      {7, 0, 256, {0, false, false}},      // swapped with pair 0 ...
      {0, 0, 256, {7, false, false}},      // ... and back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fg) + " on " + std::to_string(c.bg));
    EXPECT_EQ(ColoursOf(c.fg, c.bg, ChooseColourScheme(256, c.pairs)), c.expected);
  }
  ColourScheme eight = ChooseColourScheme(8, 64);
  EXPECT_EQ(ColoursOf(9, 6, eight), (CellColours{4 + 8 * 3, true, false})) << "bright as bold";
  EXPECT_EQ(ColoursOf(7, 0, eight), (CellColours{0, false, false}));
  EXPECT_EQ(ColoursOf(0, 0, eight), (CellColours{7, false, false}));
  ColourScheme none = ChooseColourScheme(0, 0);
  EXPECT_EQ(ColoursOf(0, 7, none), (CellColours{0, false, true})) << "light background reversed";
  EXPECT_EQ(ColoursOf(15, 6, none), (CellColours{0, true, true}));
  EXPECT_EQ(ColoursOf(7, 0, none), (CellColours{0, false, false}));
}

// Every foreground on every background gets a pair that is defined with
// exactly its colours (or, for pair 0, the declared default light grey on
// black), within the terminal's pairs, and no two combinations share a pair.
TEST(ColourPairs, EveryCombinationFits) {
  const std::pair<int, int> terminals[] = {{256, 65536}, {16, 256}, {8, 64}, {8, 100}};
  for (auto [colours, pairs] : terminals) {
    SCOPED_TRACE(std::to_string(colours) + " colours, " + std::to_string(pairs) + " pairs");
    ColourScheme scheme = ChooseColourScheme(colours, pairs);
    std::map<int, std::pair<int, int>> defined;
    for (const PairDefinition& d : PairDefinitions(scheme)) {
      EXPECT_GT(d.pair, 0);
      EXPECT_LT(d.pair, pairs);
      EXPECT_TRUE(defined.emplace(d.pair, std::make_pair(d.foreground, d.background)).second)
          << "pair " << d.pair << " defined twice";
    }
    bool sixteen = scheme.mode == ColourMode::Sixteen;
    std::map<int, std::pair<int, int>> users;
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 16; ++bg) {
        CellColours cell = ColoursOf(fg, bg, scheme);
        std::pair<int, int> want{AnsiColour(fg), AnsiColour(bg)};
        if (!sixteen) want = {AnsiColour(fg) & 7, AnsiColour(bg) & 7};
        EXPECT_EQ(cell.bold, !sixteen && fg >= 8) << fg << " on " << bg;
        std::pair<int, int> shows = cell.pair == 0 ? std::make_pair(7, 0) : defined[cell.pair];
        if (cell.pair == 0) {
          EXPECT_TRUE(scheme.lightGreyOnBlackIsPairZero) << fg << " on " << bg;
        } else {
          EXPECT_TRUE(defined.contains(cell.pair)) << fg << " on " << bg;
        }
        EXPECT_EQ(shows, want) << fg << " on " << bg;
        auto [user, fresh] = users.emplace(cell.pair, want);
        EXPECT_TRUE(fresh || user->second == want) << "pair " << cell.pair << " shared";
      }
    }
  }
}

// Pair 0 follows the colours typed in (where the scheme has a pair to spare
// for black on black): those colours become pair 0, the colours that were
// pair 0 go back to their own pair, and other colours keep theirs. Where pair
// 0 is fixed (light grey on black) or there are no sixteen colours, it
// stays.
TEST(ColourPairs, PairZeroFollowsTheColoursTypedIn) {
  ColourScheme spare = ChooseColourScheme(256, 65536);
  EXPECT_TRUE(FollowTyping(spare, 9, 6));  // light blue on brown, a form field
  EXPECT_FALSE(FollowTyping(spare, 9, 6));
  EXPECT_EQ(ColoursOf(9, 6, spare).pair, 0);
  EXPECT_EQ(ColoursOf(7, 0, spare).pair, 7);
  EXPECT_EQ(ColoursOf(0, 0, spare).pair, 256);
  EXPECT_TRUE(InPairZeroChange(9, 6, -1, -1, spare));
  EXPECT_FALSE(InPairZeroChange(7, 0, -1, -1, spare));

  const int oldForeground = spare.zeroForeground, oldBackground = spare.zeroBackground;
  EXPECT_TRUE(FollowTyping(spare, 0, 7));  // black on light grey, a line question
  EXPECT_EQ(ColoursOf(0, 7, spare).pair, 0);
  EXPECT_EQ(ColoursOf(9, 6, spare).pair, 12 + 16 * 3);
  EXPECT_TRUE(InPairZeroChange(9, 6, oldForeground, oldBackground, spare));
  EXPECT_TRUE(InPairZeroChange(0, 7, oldForeground, oldBackground, spare));
  EXPECT_FALSE(InPairZeroChange(7, 0, oldForeground, oldBackground, spare));

  // Given back to the terminal's colours (a window larger than the screen):
  // every colour has its own pair again, and a second release changes nothing.
  EXPECT_TRUE(ReleasePairZero(spare));
  EXPECT_EQ(ColoursOf(0, 7, spare).pair, 0 + 16 * 7);
  EXPECT_EQ(ColoursOf(9, 6, spare).pair, 12 + 16 * 3);
  EXPECT_FALSE(ReleasePairZero(spare));

  for (ColourScheme fixed :
       {ChooseColourScheme(256, 256), ChooseColourScheme(8, 64), ChooseColourScheme(0, 0)}) {
    const ColourScheme before = fixed;
    EXPECT_FALSE(FollowTyping(fixed, 9, 6));
    EXPECT_EQ(ColoursOf(9, 6, fixed), ColoursOf(9, 6, before));
  }
}

}  // namespace
}  // namespace platform
