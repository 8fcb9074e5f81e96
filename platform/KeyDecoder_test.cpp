// SPDX-License-Identifier: MIT
#include "platform/KeyDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(KeyDecoder, TypedCharactersGiveTheirCodePage437Byte) {
  struct Case {
    char32_t typed;
    int key;
  } cases[] = {
      {U'a', 97},        {U'A', 65},  {U'Y', 89},        {U'n', 110},
      {U' ', 32},        {U'~', 126}, {U'\u00E9', 0x82},  // é
      {U'\u00C7', 0x80},                                  // Ç
      {U'\u00DF', 0xE1},                                  // ß
      {U'\u00FF', 0x98},                                  // ÿ
      {U'\u2591', 0xB0},                                  // light shade
      {U'\u2302', 127},                                   // house: a character on this keyboard
      {U'\u00A0', 255},                                   // no-break space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyDecoder::FromCharacter(c.typed), c.key) << static_cast<unsigned>(c.typed);
  }
}

TEST(KeyDecoder, ControlCharactersGiveThePcKeys) {
  struct Case {
    char32_t typed;
    int key;
  } cases[] = {
      {8, 8},       // Backspace as ^H
      {0x7F, 8},    // Backspace as DEL
      {13, 13},     // Return
      {10, 13},     // Return as line feed
      {9, 9},       // Tab
      {25, 25},     // Ctrl+Y
      {27, 27},     // Esc
      {1, 1},       // Ctrl+A
      {0, 0x0300},  // Ctrl+@: the PC's character 0 with its scan code, never 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyDecoder::FromCharacter(c.typed), c.key) << static_cast<unsigned>(c.typed);
  }
}

TEST(KeyDecoder, CharactersWithoutATypableByteAreRefused) {
  const char32_t refused[] = {
      U'\U0001F600',
      U'\u4E2D',
      U'\u200B',                      // zero width space: its plain form is nothing
      U'\u0301',                      // a combining accent alone
      U'\u263A',                      // smiley: byte 1, which would act as Ctrl+A
      U'\u2190',                      // left arrow: byte 27, which would act as Esc
      U'\u266A',                      // note: byte 13, which would act as Return
      static_cast<char32_t>(0xD800),  // a lone surrogate
  };
  for (char32_t c : refused) {
    EXPECT_EQ(KeyDecoder::FromCharacter(c), RefusedKey) << static_cast<unsigned>(c);
  }
  EXPECT_EQ(static_cast<uint16_t>(RefusedKey) & 0xFF, 0) << "a scan code, not a character";
}

TEST(KeyDecoder, CharactersWithAPlainFormAreStandIns) {
  for (char32_t c : {U'\u20AC', U'\u0161', U'\u2019', U'\u2013', U'\u1EC5', U'\u0141'}) {
    EXPECT_EQ(KeyDecoder::FromCharacter(c), StandInKey) << static_cast<unsigned>(c);
  }
  EXPECT_EQ(static_cast<uint16_t>(StandInKey) & 0xFF, 0) << "a scan code, not a character";
}

TEST(KeyDecoder, BoundCodesGiveTheirKeyAndTheFirstBindingStays) {
  KeyDecoder decoder;
  decoder.Bind(0403, PcKey::Up);
  decoder.Bind(0403, PcKey::Down);
  decoder.Bind(0x1000, PcKey::CtrlLeft);
  EXPECT_EQ(decoder.FromKeyCode(0403), 0x4800);
  EXPECT_EQ(decoder.FromKeyCode(0x1000), 0x7300);
  EXPECT_EQ(decoder.FromKeyCode(0402), std::nullopt) << "an unbound key is skipped";
  EXPECT_TRUE(decoder.IsBound(0403));
  EXPECT_FALSE(decoder.IsBound(0402));
}

// A non-character key must have a low byte of 0 and a scan code; only
// Backspace and Return are character keys in the tables.
void ExpectPcKey(KeyValue key, const char* what) {
  EXPECT_NE(key, NoMoreKeys) << what;
  EXPECT_NE(key, RefusedKey) << what;
  if (key == 8 || key == 13) return;
  EXPECT_EQ(static_cast<uint16_t>(key) & 0xFF, 0) << what;
}

TEST(KeyDecoder, TablesHoldOnlyPcKeys) {
  for (const CapabilityKey& entry : CapabilityKeys()) ExpectPcKey(entry.key, entry.capability);
  for (const SequenceKey& entry : CommonSequences()) {
    ExpectPcKey(entry.key, entry.bytes + 1);
    EXPECT_EQ(entry.bytes[0], '\033') << entry.bytes + 1;
    // A complete escape sequence: its last byte is a final byte.
    char last = entry.bytes[std::strlen(entry.bytes) - 1];
    EXPECT_TRUE(last >= 0x40 && last <= 0x7E) << entry.bytes + 1;
  }
}

TEST(KeyDecoder, NoSequenceIsListedTwice) {
  auto sequences = CommonSequences();
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    for (std::size_t j = i + 1; j < sequences.size(); ++j) {
      EXPECT_STRNE(sequences[i].bytes, sequences[j].bytes) << sequences[i].bytes + 1;
    }
  }
}

// Bytes fed one at a time, then the end of the burst, in a locale.
TEST(TypedBytes, DecodeAsTheLocaleSaysAndRefuseABadByteAlone) {
  struct Case {
    const char* locale;
    const char* bytes;
    std::vector<KeyValue> keys;
  } cases[] = {
      {"C.UTF-8", "ab", {'a', 'b'}},
      {"C.UTF-8", "\xC3\xA9x", {0x82, 'x'}},
      {"C.UTF-8", "\xE2\x96\x91", {static_cast<KeyValue>(0xB0)}},
      {"C.UTF-8", "\xE2\x82\xAC", {StandInKey}},  // the euro sign: its plain form EUR
      {"C.UTF-8", "\xE4\xB8\xAD", {RefusedKey}},  // no form at all
      {"C.UTF-8",
       "\xFF"
       "ab",
       {RefusedKey, 'a', 'b'}},
      {"C.UTF-8", "\xC3x", {RefusedKey, 'x'}},
      {"C.UTF-8", "\xE2\x82x", {RefusedKey, RefusedKey, 'x'}},
      {"C.UTF-8", "\xC3", {RefusedKey}},
      {"C", "\xC3\xA9x", {RefusedKey, RefusedKey, 'x'}},
      {"C", "a\x19", {'a', 25}},
  };
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + ": " + c.bytes);
    if (std::setlocale(LC_CTYPE, c.locale) == nullptr) continue;
    TypedBytes decoder;
    std::vector<KeyValue> keys;
    for (const char* b = c.bytes; *b != '\0'; ++b)
      decoder.Add(static_cast<unsigned char>(*b), keys);
    decoder.Finish(keys);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(decoder.StandIns().size(),
              static_cast<std::size_t>(std::count(keys.begin(), keys.end(), StandInKey)));
    EXPECT_FALSE(decoder.Waiting());
  }
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(TypedBytes, ACharacterWaitsForItsLastByte) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  TypedBytes decoder;
  std::vector<KeyValue> keys;
  decoder.Add(0xE2, keys);
  decoder.Add(0x96, keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Waiting());
  decoder.Add(0x91, keys);
  EXPECT_EQ(keys, std::vector<KeyValue>{static_cast<KeyValue>(0xB0)});
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
}  // namespace platform
