// SPDX-License-Identifier: MIT
// Lines wrapped at blanks (see LineWrap.h). Characters are counted as the
// bytes that start a UTF-8 sequence: a continuation byte (10xxxxxx) adds
// nothing to the width.
#include "text/LineWrap.h"

namespace text {

namespace {

std::size_t CharacterCount(std::string_view bytes) {
  std::size_t count = 0;
  for (unsigned char c : bytes) count += (c & 0xC0) != 0x80;
  return count;
}

std::string_view WithoutTrailingBlanks(std::string_view line) {
  const std::size_t end = line.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
}

// Wraps one line (no line end in it) onto the end of `out`.
void WrapOneLine(std::string_view line, std::size_t width, std::string& out) {
  line = WithoutTrailingBlanks(line);
  // The indentation stays with the first word.
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    out += '\n';
    return;
  }
  std::string_view indentation = line.substr(0, start);
  std::size_t used = CharacterCount(indentation);
  out += indentation;
  bool lineHasWord = false;
  std::size_t gap = 0;  // the blanks written before the word at hand
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view word = line.substr(start, end - start);
    const std::size_t wordWidth = CharacterCount(word);
    if (lineHasWord && used + gap + wordWidth > width) {
      // The break falls in the blanks before the word, which are dropped.
      out += '\n';
      used = 0;
    } else {
      out.append(gap, ' ');
      used += gap;
    }
    out += word;
    used += wordWidth;
    lineHasWord = true;
    const std::size_t next = line.find_first_not_of(' ', end);
    if (next == std::string_view::npos) break;
    gap = next - end;
    start = next;
  }
  out += '\n';
}

}  // namespace

std::string WrapLines(std::string_view utf8, std::size_t width) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 64 + 1);
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = utf8.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = utf8.size();
    WrapOneLine(utf8.substr(start, end - start), width, out);
    if (end < utf8.size() && utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
  return out;
}

}  // namespace text
