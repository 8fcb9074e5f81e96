// SPDX-License-Identifier: MIT
// Fuzzing of the program's text readers with a seeded random generator: a
// few thousand cases in the normal run, fifty times as many with
// FERLINT_LONG=1 (FERLINT_SEED picks another sequence). Run under the
// sanitizers by scripts/test, so "never crashes" includes no out-of-bounds
// access and no undefined behaviour.
//
//   number reading (ReadNumber, ParseNumberAnswer, ReadInt16, RoundHalfEven):
//     agree exactly with a plain reference reader on every text over the
//     characters that numbers are made of;
//   "deleted.rec" (LoadDeletedList) over random and mutated file contents:
//     holds only distinct numbers 1..32767 that stand in the file, in file
//     order, never more than the count announces, and reports nothing but
//     "input past end of file";
//   key decoding (KeyDecoder, and the KeyReader over the bytes a terminal
//     sends): every typed character decodes to its code page 437 byte or is
//     refused, a key without a character never gives 0 or a value 1..255,
//     and streams of keys, characters, unknown sequences and Alt+keys give
//     each key once, in order, whatever stands around it.
//
// Seeds for the mutations are the small files of tests/corpus/.
#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/CursesKeys.h"
#include "platform/Files.h"
#include "platform/KeyDecoder.h"
#include "records/EmployerFile.h"
#include "tests/support/PipeKeyboard.h"
#include "tests/support/TempDir.h"
#include "text/Cp437.h"
#include "text/NumberText.h"
#include "text/Transcode.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

int Cases(int normal) {
  const char* value = std::getenv("FERLINT_LONG");
  return value != nullptr && std::string(value) == "1" ? normal * 50 : normal;
}

unsigned Seed() {
  const char* value = std::getenv("FERLINT_SEED");
  return value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : 1987u;
}

std::string Shown(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// The seed files of the corpus whose names begin with `prefix`.
std::vector<std::string> Corpus(const std::string& prefix) {
  std::vector<std::string> seeds;
  fs::path dir = fs::path(FERLINT_SOURCE_DIR) / "tests" / "corpus";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0)
      seeds.push_back(ReadText(entry.path()));
  }
  return seeds;
}

// A seed changed a little: bytes flipped, inserted, removed or repeated.
std::string Mutated(std::string text, std::mt19937& random, const std::string& alphabet) {
  int changes = std::uniform_int_distribution<int>(1, 6)(random);
  for (int i = 0; i < changes; ++i) {
    std::size_t at =
        text.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, text.size())(random);
    char c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
      case 0: text.insert(at, 1, c); break;
      case 1:
        if (at < text.size()) text[at] = c;
        break;
      case 2:
        if (at < text.size()) text.erase(at, 1);
        break;
      default:
        if (at < text.size())
          text.insert(at, text.substr(at, std::min<std::size_t>(8, text.size() - at)));
        break;
    }
  }
  return text;
}

std::string RandomText(std::mt19937& random, const std::string& alphabet, std::size_t longest) {
  std::size_t length = std::uniform_int_distribution<std::size_t>(0, longest)(random);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
  }
  return text;
}

// ---------------------------------------------------------------------------
// Number reading.

// The reference: the text with its blanks (blank, tab) taken out, then the
// longest start of it that reads [sign] (digits [. [digits]] | . digits)
// [(E|D) [sign] [digits]]; its value by strtod.
struct ReferenceNumber {
  bool found = false;
  double value = 0.0;
  bool wholeText = false;  // the number is all there is
  bool empty = false;      // nothing but blanks
};

ReferenceNumber ReadReference(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c != ' ' && c != '\t') s += c;
  }
  ReferenceNumber result;
  result.empty = s.empty();
  std::size_t i = 0;
  std::string literal;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) literal += s[i++];
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
    literal += s[i++], ++digits;
  if (i < s.size() && s[i] == '.') {
    literal += s[i++];
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
      literal += s[i++], ++digits;
  }
  if (digits == 0) return result;
  result.found = true;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::string exponent = "e";
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    std::size_t exponentDigits = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
      exponent += s[j++], ++exponentDigits;
    if (exponentDigits > 0) literal += exponent;
    i = j;
  }
  result.value = std::strtod(literal.c_str(), nullptr);
  result.wholeText = i == s.size();
  return result;
}

void ExpectNumberReadingAgrees(const std::string& text) {
  SCOPED_TRACE("text \"" + Shown(text) + "\"");
  ReferenceNumber reference = ReadReference(text);
  double read = text::ReadNumber(text);
  EXPECT_EQ(read, reference.found ? reference.value : 0.0);
  std::optional<double> answer = text::ParseNumberAnswer(text);
  if (reference.empty) {
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, 0.0);
  } else if (reference.found && reference.wholeText) {
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, reference.value);
  } else {
    EXPECT_FALSE(answer.has_value()) << "read as " << answer.value_or(0);
  }
  std::optional<int16_t> whole = text::ReadInt16(text);
  double rounded = std::nearbyint(reference.found ? reference.value : 0.0);  // halves to even
  if (rounded >= -32768.0 && rounded <= 32767.0) {
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(*whole, static_cast<int16_t>(rounded));
  } else {
    EXPECT_FALSE(whole.has_value());
  }
}

// A well-formed number with blanks anywhere, long digit runs and large
// exponents.
std::string WellFormedNumber(std::mt19937& random) {
  auto chance = [&](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
  };
  auto digits = [&](int most) {
    return RandomText(random, "0123456789", static_cast<std::size_t>(most));
  };
  std::string text;
  if (chance(30)) text += chance(50) ? "-" : "+";
  std::string whole = digits(chance(10) ? 40 : 6);
  text += whole;
  if (chance(50) || whole.empty()) text += "." + digits(whole.empty() ? 6 : 8);
  if (whole.empty() && text.back() == '.') text += "5";
  if (chance(30)) {
    text += std::string(1, "EeDd"[std::uniform_int_distribution<int>(0, 3)(random)]);
    if (chance(50)) text += chance(50) ? "-" : "+";
    text += chance(5) ? "400" : digits(3);
  }
  int blanks = std::uniform_int_distribution<int>(0, 3)(random);
  for (int i = 0; i < blanks; ++i) {
    text.insert(std::uniform_int_distribution<std::size_t>(0, text.size())(random),
                chance(50) ? " " : "\t");
  }
  return text;
}

TEST(Fuzz, NumberReadingAgreesWithAReferenceReader) {
  std::mt19937 random(Seed());
  const std::string alphabet = " \t+-.0123456789EeDdx,5";
  std::vector<std::string> seeds = Corpus("numbers");
  std::vector<std::string> lines;
  for (const std::string& seed : seeds) {
    std::size_t start = 0;
    for (std::size_t end; (end = seed.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(seed.substr(start, end - start));
    }
  }
  for (const std::string& line : lines) ExpectNumberReadingAgrees(line);
  const int cases = Cases(6000);
  for (int i = 0; i < cases && !HasFatalFailure(); ++i) {
    switch (i % 3) {
      case 0: ExpectNumberReadingAgrees(RandomText(random, alphabet, 14)); break;
      case 1: ExpectNumberReadingAgrees(WellFormedNumber(random)); break;
      default:
        if (!lines.empty()) {
          ExpectNumberReadingAgrees(
              Mutated(lines[static_cast<std::size_t>(i) % lines.size()], random, alphabet));
        }
        break;
    }
  }
}

TEST(Fuzz, RoundingHalvesToEven) {
  std::mt19937 random(Seed());
  const int cases = Cases(5000);
  for (int i = 0; i < cases; ++i) {
    double value = 0;
    switch (i % 4) {
      case 0:
        value =
            static_cast<double>(std::uniform_int_distribution<int>(-100000, 100000)(random)) + 0.5;
        break;
      case 1: value = std::uniform_real_distribution<double>(-1e6, 1e6)(random); break;
      case 2:
        value = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random),
                           std::uniform_int_distribution<int>(-60, 1030)(random));
        break;
      default:
        value = static_cast<double>(
                    std::uniform_int_distribution<long long>(-(1LL << 51), 1LL << 51)(random)) +
                0.5;
        break;
    }
    double expected = std::nearbyint(value);
    EXPECT_EQ(text::RoundHalfEven(value), expected) << std::hexfloat << value;
  }
}

// ---------------------------------------------------------------------------
// "deleted.rec".

struct DeletedListFuzz : ::testing::Test {
  TempDir dir;
  std::vector<platform::ErrorCode> codes;
  platform::FileTable files{[this](platform::ErrorCode code) {
    codes.push_back(code);
    return platform::ErrorAction::ContinueNext;
  }};

  // The file's fields as the reading splits them (at blanks, commas and
  // line ends); empty ones left out.
  static std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> values;
    std::string field;
    auto end = [&] {
      if (!field.empty()) values.push_back(field);
      field.clear();
    };
    for (char c : text) {
      if (c == ' ' || c == ',' || c == '\r' || c == '\n') {
        end();
      } else if (!(field.empty() && c == '\t')) {  // a tab before a field is skipped
        field += c;
      }
    }
    end();
    return values;
  }

  void Check(const std::string& contents) {
    SCOPED_TRACE("deleted.rec \"" + Shown(contents) + "\"");
    WriteText(dir.path() / "deleted.rec", contents);
    records::EmployerStore store(files, dir.Prefix());
    store.deletedList = {999};  // whatever was there before is replaced
    codes.clear();
    records::LoadDeletedList(store);
    EXPECT_EQ(files.OpenCount(), 0) << "the file was left open";
    for (platform::ErrorCode code : codes) EXPECT_EQ(code, platform::Error::InputPastEnd);
    const std::vector<int16_t>& list = store.deletedList;
    std::vector<std::string> fields = Fields(contents);
    // In file order, each one the value of a field after the count.
    std::size_t next = 1;
    for (std::size_t k = 0; k < list.size(); ++k) {
      EXPECT_GE(list[k], 1);
      for (std::size_t j = 0; j < k; ++j) EXPECT_NE(list[j], list[k]) << "listed twice";
      while (next < fields.size() &&
             text::ParseNumberAnswer(fields[next]) != std::optional<double>(list[k]))
        ++next;
      EXPECT_LT(next, fields.size()) << list[k] << " does not stand in the file (in this order)";
      ++next;
    }
    if (contents.find_first_not_of(" \t\r\n") == std::string::npos) {
      EXPECT_TRUE(list.empty());
      EXPECT_EQ(codes.size(), 1u) << "a file without a count is a read past its end";
    } else if (!fields.empty()) {
      double count = text::RoundHalfEven(text::ReadNumber(fields[0]));
      EXPECT_LE(static_cast<double>(list.size()), std::max(count, 0.0))
          << "more entries than the count";
    }
  }
};

TEST_F(DeletedListFuzz, HoldsOnlyFreeRecordNumbersFromTheFile) {
  std::mt19937 random(Seed());
  const std::string alphabet = " 0123456789-+.,E\r\n\t x1";
  std::vector<std::string> seeds = Corpus("deleted");
  ASSERT_FALSE(seeds.empty()) << "tests/corpus/deleted* missing";
  for (const std::string& seed : seeds) Check(seed);
  const int cases = Cases(2000);
  for (int i = 0; i < cases && !HasFatalFailure(); ++i) {
    std::string contents;
    switch (i % 3) {
      case 0:
        contents = Mutated(seeds[static_cast<std::size_t>(i) % seeds.size()], random, alphabet);
        break;
      case 1: contents = RandomText(random, alphabet, 40); break;
      default: {
        // A count and numbers, some of them out of range or not numbers.
        int count = std::uniform_int_distribution<int>(-2, 12)(random);
        contents = text::NumberText(count) + "\r\n";
        int entries = std::uniform_int_distribution<int>(0, 14)(random);
        for (int k = 0; k < entries; ++k) {
          int n = std::uniform_int_distribution<int>(-5, 40000)(random);
          if (n > 60 && n < 32000) n %= 60;
          contents += (k % 7 == 6 ? std::string("zz") : text::NumberText(n)) + "\r\n";
        }
        break;
      }
    }
    Check(contents);
  }
}

// ---------------------------------------------------------------------------
// Key decoding.

TEST(Fuzz, EveryTypedCharacterDecodesToItsByteOrIsRefused) {
  // All of Unicode: cheap enough to go through whole.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    platform::KeyValue key = platform::KeyDecoder::FromCharacter(c);
    ASSERT_NE(key, 0) << static_cast<unsigned>(c);
    if (key >= 1 && key <= 255) {
      if (c < 0x20) {
        ASSERT_EQ(key, c == U'\n' ? 13 : static_cast<int>(c)) << static_cast<unsigned>(c);
      } else if (c == 0x7F) {
        ASSERT_EQ(key, 8);
      } else {
        ASSERT_GE(key, 32) << static_cast<unsigned>(c) << " would act as a control key";
        ASSERT_EQ(text::UnicodeToCp437(c), key) << static_cast<unsigned>(c);
      }
    } else {
      ASSERT_TRUE(key == platform::RefusedKey || key == platform::StandInKey ||
                  (c == 0 && key == platform::PcKey::CtrlAt))
          << static_cast<unsigned>(c) << " gave " << key;
      if (key == platform::StandInKey) {
        std::string plain;
        ASSERT_EQ(text::AppendCp437(c, plain), text::Cp437Fit::Changed) << static_cast<unsigned>(c);
        ASSERT_FALSE(plain.empty()) << static_cast<unsigned>(c);
      }
      if (c >= 0x20 && c != 0x7F) {
        int byte = text::UnicodeToCp437(c);
        ASSERT_TRUE(byte < 0x20) << static_cast<unsigned>(c) << " has the byte " << byte;
      }
    }
  }
}

using testing_support::PipeKeyboard;

class KeyStreams : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* old = std::setlocale(LC_CTYPE, nullptr);
    savedLocale_ = old != nullptr ? old : "C";
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, savedLocale_.c_str()); }
  std::string savedLocale_;
};

// One piece of a stream and the key it must give (nothing for pieces that
// are dropped whole).
struct Piece {
  std::string bytes;
  std::optional<platform::KeyValue> key;
};

TEST_P(KeyStreams, GiveEachKeyOnceInOrder) {
  PipeKeyboard keyboard(GetParam());
  if (!keyboard.Ready()) GTEST_SKIP() << "no terminal description " << GetParam();
  std::mt19937 random(Seed());

  // The terminal's own key sequences and the common ones, each decoded
  // alone first: the value it must keep in any company.
  std::vector<Piece> sequences;
  std::vector<std::string> candidates;
  for (const platform::SequenceKey& entry : platform::CommonSequences())
    candidates.push_back(entry.bytes);
  for (const platform::CapabilityKey& entry : platform::CapabilityKeys()) {
    const char* bytes = tigetstr(entry.capability);
    if (bytes != nullptr && bytes != reinterpret_cast<const char*>(-1) && bytes[0] == '\033') {
      candidates.push_back(bytes);
    }
  }
  for (const std::string& bytes : candidates) {
    keyboard.Send(bytes + "z");
    platform::Input first = keyboard.Next();
    ASSERT_EQ(first.event, platform::InputEvent::Key);
    if (first.key == 'z') continue;  // a sequence this terminal does not give a PC key
    platform::Input next = keyboard.Next();
    ASSERT_EQ(next.key, 'z') << Shown(bytes) << " left something behind";
    ASSERT_NE(first.key, 0) << Shown(bytes);
    // Keys without a character never give a character's value; keypad
    // Enter and Backspace are the PC's Return and Backspace.
    if (first.key >= 1 && first.key <= 255) {
      ASSERT_TRUE(first.key == 13 || first.key == 8) << Shown(bytes) << " gave " << first.key;
    }
    sequences.push_back({bytes, first.key});
  }
  ASSERT_FALSE(sequences.empty());

  // Typed characters: printable ASCII, controls, code page 437 letters and
  // signs, characters it does not have.
  std::vector<Piece> characters;
  for (int c = 32; c < 127; ++c)
    characters.push_back(
        {std::string(1, static_cast<char>(c)), static_cast<platform::KeyValue>(c)});
  characters.push_back({"\t", 9});
  characters.push_back({"\x19", 25});
  characters.push_back({"\x7F", 8});
  characters.push_back({"\r", 13});
  characters.push_back({"\n", 13});
  characters.push_back({std::string(1, '\0'), platform::PcKey::CtrlAt});
  for (int byte = 1; byte < 256; ++byte) {
    std::string utf8;
    text::AppendUtf8(utf8, text::Cp437ToUnicode(static_cast<uint8_t>(byte)));
    if (utf8.size() == 1) continue;
    characters.push_back(
        {utf8, byte < 32 ? platform::RefusedKey : static_cast<platform::KeyValue>(byte)});
  }
  for (char32_t c : {U'\u4E2D', U'\U0001F600'}) {
    std::string utf8;
    text::AppendUtf8(utf8, c);
    characters.push_back({utf8, platform::RefusedKey});
  }
  for (char32_t c : {U'\u20AC', U'\u0161', U'\u2013'}) {
    std::string utf8;
    text::AppendUtf8(utf8, c);
    characters.push_back({utf8, platform::StandInKey});
  }

  // Sequences nobody defined, and Alt+keys: dropped whole.
  auto unknown = [&]() -> std::string {
    for (;;) {
      std::string bytes = "\033[";
      bytes += RandomText(random, "0123456789;?", 6);
      bytes += static_cast<char>(std::uniform_int_distribution<int>('a', 'z')(random));
      if (key_defined(bytes.c_str()) == 0) return bytes;
    }
  };
  auto alt = [&]() -> std::string {
    for (;;) {
      char c = static_cast<char>(std::uniform_int_distribution<int>(33, 126)(random));
      if (c != '[' && c != 'O') return std::string("\033") + c;
    }
  };

  const int streams = Cases(300);
  for (int s = 0; s < streams && !HasFatalFailure(); ++s) {
    std::vector<Piece> stream;
    int length = std::uniform_int_distribution<int>(1, 80)(random);
    for (int i = 0; i < length; ++i) {
      switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0:
        case 1:
        case 2:
          stream.push_back(sequences[std::uniform_int_distribution<std::size_t>(
              0, sequences.size() - 1)(random)]);
          break;
        case 3: stream.push_back({unknown(), std::nullopt}); break;
        case 4: stream.push_back({alt(), std::nullopt}); break;
        default:
          stream.push_back(characters[std::uniform_int_distribution<std::size_t>(
              0, characters.size() - 1)(random)]);
          break;
      }
    }
    std::string bytes;
    std::vector<platform::KeyValue> expected;
    std::string shown;
    for (const Piece& piece : stream) {
      bytes += piece.bytes;
      if (piece.key) expected.push_back(*piece.key);
      shown += Shown(piece.bytes) + " ";
    }
    // A last key that is no sequence marks the end of the stream.
    bytes += "#";
    expected.push_back('#');
    SCOPED_TRACE("stream " + shown);
    keyboard.Send(bytes);
    for (std::size_t k = 0; k < expected.size(); ++k) {
      platform::Input input = keyboard.Next();
      ASSERT_EQ(input.event, platform::InputEvent::Key);
      ASSERT_EQ(input.key, expected[k]) << "key " << k;
    }
  }
}

// Any bytes at all, then the keyboard closed: every key read is a real key
// value (never 0) and the input ends.
TEST_P(KeyStreams, AnyBytesGiveRealKeysAndEnd) {
  std::mt19937 random(Seed() + 1);
  const int cases = Cases(40);
  for (int c = 0; c < cases && !HasFatalFailure(); ++c) {
    PipeKeyboard keyboard(GetParam());
    if (!keyboard.Ready()) GTEST_SKIP() << "no terminal description " << GetParam();
    std::string bytes;
    int length = std::uniform_int_distribution<int>(0, 400)(random);
    for (int i = 0; i < length; ++i) {
      int kind = std::uniform_int_distribution<int>(0, 9)(random);
      bytes += kind == 0   ? '\033'
               : kind == 1 ? '['
                           : static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    }
    SCOPED_TRACE("bytes " + Shown(bytes));
    keyboard.Send(bytes);
    keyboard.Close();
    bool ended = false;
    for (std::size_t reads = 0; reads <= bytes.size() + 2; ++reads) {
      platform::Input input = keyboard.Next();
      if (input.event == platform::InputEvent::Gone) {
        ended = true;
        break;
      }
      if (input.event == platform::InputEvent::Key) {
        ASSERT_NE(input.key, 0);
      }
    }
    EXPECT_TRUE(ended) << "more keys than bytes, or the input never ended";
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyStreams,
                         ::testing::Values("xterm-256color", "tmux-256color", "linux"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
