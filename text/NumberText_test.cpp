// SPDX-License-Identifier: MIT
#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

#include "text/Cp437.h"

namespace text {
namespace {

TEST(NumberText, WholeNumbersHaveSignPositionAndTrailingBlank) {
  EXPECT_EQ(NumberText(12), " 12 ");
  EXPECT_EQ(NumberText(0), " 0 ");
  EXPECT_EQ(NumberText(-1), "-1 ");
  EXPECT_EQ(NumberText(-32768), "-32768 ");
  EXPECT_EQ(FileNumberText(3), " 3");
  EXPECT_EQ(FileNumberText(12), " 12");
}

TEST(NumberText, SinglePrecisionValues) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {31942.0f / 7.0f, " 4563.143 "},
      {29220.0f / 7.0f, " 4174.286 "},
      {1263.0f, " 1263 "},
      {1.0f / 7.0f, " .1428571 "},
      {0.0f, " 0 "},
      {-2.5f, "-2.5 "},
      {0.5f, " .5 "},
      {12345678.0f, " 1.234568E+07 "},
      {10000000.0f, " 1E+07 "},
      {1234567.0f, " 1234567 "},
      {0.0001234f, " .0001234 "},
      {1e-8f, " 1E-08 "},
  };
  for (const Case& c : cases) EXPECT_EQ(SingleText(c.value), c.text) << c.value;
}

TEST(NumberReading, LenientReadingStopsAtFirstCharacterThatCannotContinue) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12}, {" 3", 3},    {"3 ", 3},   {"1 2", 12},  {"ab", 0},    {"", 0},
      {"  ", 0},  {"12ab", 12}, {"-7", -7},  {"1.5", 1.5}, {"1E2", 100}, {"1d2", 100},
      {"2-3", 2}, {"03", 3},    {".5", 0.5}, {"+4", 4},    {"--4", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << c.text;
}

TEST(NumberReading, StrictAnswerRefusesAnythingButOneNumber) {
  EXPECT_EQ(ParseNumberAnswer(""), 0.0);
  EXPECT_EQ(ParseNumberAnswer("12.5"), 12.5);
  EXPECT_EQ(ParseNumberAnswer("-3"), -3.0);
  EXPECT_EQ(ParseNumberAnswer("1E3"), 1000.0);
  EXPECT_EQ(ParseNumberAnswer("2D-1"), 0.2);
  EXPECT_FALSE(ParseNumberAnswer("abc"));
  EXPECT_FALSE(ParseNumberAnswer("--5"));
  EXPECT_FALSE(ParseNumberAnswer("+-5"));
  EXPECT_FALSE(ParseNumberAnswer("12x"));
  EXPECT_FALSE(ParseNumberAnswer("-"));
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(RoundHalfEven(12.5), 12);
  EXPECT_EQ(RoundHalfEven(13.5), 14);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
  EXPECT_EQ(RoundHalfEven(-1.5), -2);
  EXPECT_EQ(RoundHalfEven(2.4), 2);
  EXPECT_EQ(RoundHalfEven(2.6), 3);
  EXPECT_EQ(ReadInt16("40000"), std::nullopt);
  EXPECT_EQ(ReadInt16("32767.4"), 32767);
  EXPECT_EQ(ReadInt16("-32768.5"), -32768);
}

TEST(CodePage437, ArrowsAndPictureCharactersRoundTrip) {
  EXPECT_EQ(Cp437ToUnicode(24), U'\u2191');
  EXPECT_EQ(Cp437ToUnicode(25), U'\u2193');
  EXPECT_EQ(Cp437ToUnicode(26), U'\u2192');
  EXPECT_EQ(Cp437ToUnicode(27), U'\u2190');
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUnicode(0xE9), U'\u0398');
  EXPECT_EQ(UnicodeToCp437(U'\u00E9'), 0x82);  // e acute
  EXPECT_EQ(UnicodeToCp437(U'\u2500'), 0xC4);  // box line
  EXPECT_EQ(UnicodeToCp437(U'A'), 'A');
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // euro sign: none
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(Cp437ToUtf8("\x1A"), "\xE2\x86\x92");
}

}  // namespace
}  // namespace text
