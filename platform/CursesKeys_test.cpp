// SPDX-License-Identifier: MIT
#include "platform/CursesKeys.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/PipeKeyboard.h"

namespace platform {
namespace {

using testing_support::PipeKeyboard;

// Typed characters arrive in UTF-8: the tests read them in a UTF-8 locale.
class CursesKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::setlocale(LC_CTYPE, nullptr);
    savedLocale_ = old != nullptr ? old : "C";
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, savedLocale_.c_str()); }

  // Sends each case's bytes and expects its key as the next one read.
  struct Sent {
    std::string bytes;
    int key;
  };
  void ExpectKeys(const char* type, const std::vector<Sent>& cases) {
    PipeKeyboard screen(type);
    if (!screen.Ready()) GTEST_SKIP() << "no terminal description " << type;
    for (const Sent& sent : cases) {
      std::string shown;
      for (char c : sent.bytes) shown += c == '\033' ? std::string("ESC") : std::string(1, c);
      SCOPED_TRACE(std::string(type) + ": " + shown);
      ASSERT_TRUE(screen.Send(sent.bytes));
      Input input = screen.Next();
      ASSERT_EQ(input.event, InputEvent::Key);
      EXPECT_EQ(input.key, static_cast<KeyValue>(sent.key));
    }
  }

  std::string savedLocale_;
};

TEST_F(CursesKeys, XtermKeysGiveThePcValues) {
  ExpectKeys("xterm-256color",
             {
                 {"\033OA", 0x4800},
                 {"\033OB", 0x5000},
                 {"\033OD", 0x4B00},
                 {"\033OC", 0x4D00},
                 {"\033OH", 0x4700},
                 {"\033OF", 0x4F00},
                 {"\033[5~", 0x4900},
                 {"\033[6~", 0x5100},
                 {"\033[2~", 0x5200},
                 {"\033[3~", 0x5300},
                 {"\033[1;5D", 0x7300},
                 {"\033[1;5C", 0x7400},
                 {"\033[1;5H", 0x7700},
                 {"\033[1;5F", 0x7500},
                 {"\033OP", 0x3B00},
                 {"\033OQ", 0x3C00},
                 {"\033OR", 0x3D00},
                 {"\033OS", 0x3E00},
                 {"\033[15~", 0x3F00},
                 {"\033[17~", 0x4000},
                 {"\033[18~", 0x4100},
                 {"\033[19~", 0x4200},
                 {"\033[20~", 0x4300},
                 {"\033[21~", 0x4400},
                 {"\033[23~", -0x7B00},
                 {"\033[24~", -0x7A00},
                 {"\033[Z", 0x0F00},
                 // The cursor keys in normal mode and the VT220 forms of Home and End.
                 {"\033[A", 0x4800},
                 {"\033[H", 0x4700},
                 {"\033[F", 0x4F00},
                 {"\033[1~", 0x4700},
                 {"\033[4~", 0x4F00},
                 // Characters.
                 {"a", 97},
                 {"\xC3\xA9", 0x82},
                 {"\xE4\xB8\xAD", -0x100},
                 {"\x7F", 8},
                 {"\b", 8},
                 {"\r", 13},
                 {"\x19", 25},
                 {"\t", 9},
             });
}

TEST_F(CursesKeys, TerminalsWithoutTheSequencesInTheirDescriptionStillGiveTheKeys) {
  // screen has no Ctrl+arrow capabilities; vt220 has neither Home nor End.
  ExpectKeys(
      "screen",
      {{"\033[1;5D", 0x7300}, {"\033[1;5C", 0x7400}, {"\033[1~", 0x4700}, {"\033OA", 0x4800}});
  ExpectKeys("vt220", {{"\033[1~", 0x4700},
                       {"\033[4~", 0x4F00},
                       {"\033OH", 0x4700},
                       {"\033[1;5D", 0x7300},
                       {"\x7F", 8},
                       {"\b", 8}});
}

TEST_F(CursesKeys, LinuxConsoleAndTmuxKeys) {
  ExpectKeys("linux", {{"\033[[A", 0x3B00},
                       {"\033[[E", 0x3F00},
                       {"\033[1~", 0x4700},
                       {"\033[4~", 0x4F00},
                       {"\033[A", 0x4800},
                       {"\033[24~", -0x7A00}});
  ExpectKeys("tmux-256color", {{"\033[1~", 0x4700},
                               {"\033[4~", 0x4F00},
                               {"\033OA", 0x4800},
                               {"\033[1;5D", 0x7300},
                               {"\033[1;5C", 0x7400},
                               {"\033[24~", -0x7A00}});
}

TEST_F(CursesKeys, EscAloneIsEscAndUnknownSequencesAreDroppedWhole) {
  ExpectKeys("xterm-256color", {
                                   {"\033", 27},          // alone
                                   {"\033[99~a", 'a'},    // unknown CSI sequence, then a key
                                   {"\033[1;9Xb", 'b'},   // unknown modifier
                                   {"\033[?1;2cc", 'c'},  // a device report nobody asked for
                                   {"\033Oxd", 'd'},      // unknown SS3 sequence
                                   {"\033[[Ze", 'e'},     // unknown Linux-console form
                                   {"\033xf", 'f'},       // Alt+x: no PC key
                                   {"\033[1;2Pg", 'g'},   // Shift+F1 (F13): no PC key here
                                   {"\033\033OA", 27},    // Esc, then Up ...
                                   {"", 0x4800},          // ... delivered next
                                   {"\033\r", 27},        // Esc, then Return ...
                                   {"", 13},              // ... delivered next
                               });
}

// A byte that no character of the locale begins or continues is refused on
// its own (RefusedKey, -0x100); the keys typed after it still come.
TEST_F(CursesKeys, BytesTheLocaleCannotDecodeAreRefusedAlone) {
  ExpectKeys("xterm-256color", {
                                   {"\xFF"
                                    "a",
                                    -0x100},
                                   {"", 'a'},
                                   {"\xC3"
                                    "b",
                                    -0x100},
                                   {"", 'b'},  // a character cut short
                                   {"\xE2\x82"
                                    "c",
                                    -0x100},
                                   {"", -0x100},
                                   {"", 'c'},
                                   {"\xC3\033OA", -0x100},
                                   {"", 0x4800},      // a key in the middle
                                   {"\xC3", -0x100},  // and nothing after it
                                   {"\033\xC3\xA9"
                                    "d",
                                    'd'},  // Alt+é: dropped whole
                                   {"\xC3\xA9", 0x82},
                               });
}

// A character that code page 437 lacks but has a plain form comes as a
// stand-in with the character itself, also after an Alt+character dropped.
TEST_F(CursesKeys, StandInsBringTheirCharacter) {
  PipeKeyboard screen("xterm-256color");
  if (!screen.Ready()) GTEST_SKIP() << "no terminal description xterm-256color";
  ASSERT_TRUE(
      screen.Send("\xE2\x82\xAC"
                  "a\033\xE2\x80\x99\xE2\x80\x93"));
  const Input euro = screen.Next();
  EXPECT_EQ(euro.key, StandInKey);
  EXPECT_EQ(euro.character, U'\u20AC');
  EXPECT_EQ(screen.Next().key, 'a');
  const Input dash = screen.Next();
  EXPECT_EQ(dash.key, StandInKey);
  EXPECT_EQ(dash.character, U'\u2013') << "the dropped Alt+quote took its own character along";
}

TEST_F(CursesKeys, WithoutAUtf8LocaleEachByteOutsideAsciiIsRefused) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  ExpectKeys("xterm-256color", {{"\xC3\xA9"
                                 "e",
                                 -0x100},
                                {"", -0x100},
                                {"", 'e'},
                                {"f", 'f'}});
}

TEST_F(CursesKeys, ResizeIsReportedAndAClosedKeyboardEndsTheInput) {
  PipeKeyboard screen("xterm-256color");
  if (!screen.Ready()) GTEST_SKIP() << "no terminal description xterm-256color";
  ungetch(KEY_RESIZE);
  EXPECT_EQ(screen.Next().event, InputEvent::Resize);
  ASSERT_TRUE(screen.Send("z"));
  screen.Close();
  Input last = screen.Next();
  EXPECT_EQ(last.event, InputEvent::Key) << "keys sent before the hang-up still come";
  EXPECT_EQ(last.key, 'z');
  EXPECT_EQ(screen.Next().event, InputEvent::Gone);
}

}  // namespace
}  // namespace platform
