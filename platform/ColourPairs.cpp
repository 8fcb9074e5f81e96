// SPDX-License-Identifier: MIT
#include "platform/ColourPairs.h"

namespace platform {

namespace {

constexpr int PcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The table's pair number of ANSI foreground `fg` on `bg` in `scheme`.
int PairNumber(int fg, int bg, const ColourScheme& scheme) {
  int base = scheme.mode == ColourMode::Sixteen ? 16 : 8;
  if (fg == scheme.zeroForeground && bg == scheme.zeroBackground) return 0;
  if (fg == 0 && bg == 0) return scheme.blackOnBlackPair;
  if (fg == 7 && bg == 0 && scheme.lightGreyOnBlackIsPairZero) return 0;
  return fg + base * bg;
}

}  // namespace

int AnsiColour(int pcColour) {
  int colour = pcColour & 15;
  return PcToAnsi[colour & 7] + (colour & 8);
}

ColourScheme ChooseColourScheme(int colours, int pairs) {
  ColourScheme scheme;
  int tableSize = 0;
  if (colours >= 16 && pairs >= 256) {
    scheme.mode = ColourMode::Sixteen;
    tableSize = 256;
  } else if (colours >= 8 && pairs >= 64) {
    scheme.mode = ColourMode::Eight;
    tableSize = 64;
  } else {
    return scheme;
  }
  if (pairs > tableSize) {
    scheme.blackOnBlackPair = tableSize;
  } else {
    scheme.blackOnBlackPair = 7;
    scheme.lightGreyOnBlackIsPairZero = true;
  }
  return scheme;
}

bool FollowTyping(ColourScheme& scheme, int foreground, int background) {
  if (scheme.mode != ColourMode::Sixteen || scheme.lightGreyOnBlackIsPairZero) return false;
  const int fg = AnsiColour(foreground);
  const int bg = AnsiColour(background);
  if (fg == scheme.zeroForeground && bg == scheme.zeroBackground) return false;
  scheme.zeroForeground = fg;
  scheme.zeroBackground = bg;
  return true;
}

bool ReleasePairZero(ColourScheme& scheme) {
  if (scheme.zeroForeground == -1 && scheme.zeroBackground == -1) return false;
  scheme.zeroForeground = -1;
  scheme.zeroBackground = -1;
  return true;
}

bool InPairZeroChange(int foreground, int background, int oldForeground, int oldBackground,
                      const ColourScheme& scheme) {
  const int fg = AnsiColour(foreground);
  const int bg = AnsiColour(background);
  return (fg == oldForeground && bg == oldBackground) ||
         (fg == scheme.zeroForeground && bg == scheme.zeroBackground);
}

CellColours ColoursOf(int foreground, int background, const ColourScheme& scheme) {
  int fg = AnsiColour(foreground);
  int bg = AnsiColour(background);
  CellColours colours;
  switch (scheme.mode) {
    case ColourMode::Sixteen: colours.pair = PairNumber(fg, bg, scheme); break;
    case ColourMode::Eight:
      colours.pair = PairNumber(fg & 7, bg & 7, scheme);
      colours.bold = (fg & 8) != 0;
      break;
    case ColourMode::None:
      colours.bold = (fg & 8) != 0;
      colours.reverse = (bg & 7) != 0;
      break;
  }
  return colours;
}

std::vector<PairDefinition> PairDefinitions(const ColourScheme& scheme) {
  std::vector<PairDefinition> definitions;
  int count = 0;
  if (scheme.mode == ColourMode::Sixteen) count = 16;
  if (scheme.mode == ColourMode::Eight) count = 8;
  for (int bg = 0; bg < count; ++bg) {
    for (int fg = 0; fg < count; ++fg) {
      int pair = PairNumber(fg, bg, scheme);
      if (pair != 0) definitions.push_back({pair, fg, bg});
    }
  }
  return definitions;
}

}  // namespace platform
