// SPDX-License-Identifier: MIT
#include "text/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace text {

std::string NumberText(long long value) { return FileNumberText(value) + " "; }

std::string FileNumberText(long long value) {
  if (value < 0) {
    // Written through unsigned arithmetic so the most negative value works.
    unsigned long long magnitude = 0ULL - static_cast<unsigned long long>(value);
    return "-" + std::to_string(magnitude);
  }
  return " " + std::to_string(value);
}

namespace {

// Drops trailing zeros of a digit string, keeping at least one digit.
std::string TrimZeros(std::string digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

}  // namespace

std::string SingleText(float value) {
  if (value == 0.0f || std::isnan(value)) return " 0 ";
  std::string sign = value < 0 ? "-" : " ";
  double magnitude = std::fabs(static_cast<double>(value));
  if (std::isinf(magnitude)) return sign + "1.701412E+38 ";
  // Seven significant digits: d.dddddde+xx.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6e", magnitude);
  std::string formatted = buffer;
  std::size_t ePos = formatted.find('e');
  std::string mantissa = formatted.substr(0, ePos);
  int exponent = std::atoi(formatted.c_str() + ePos + 1);
  std::string digits = mantissa.substr(0, 1) + mantissa.substr(2);  // 7 digits
  digits = TrimZeros(digits);
  int significant = static_cast<int>(digits.size());

  std::string body;
  if (exponent >= 0 && exponent < 7) {
    // Whole part of exponent + 1 digits, then the fraction if any.
    int wholeDigits = exponent + 1;
    if (significant <= wholeDigits) {
      body = digits + std::string(static_cast<std::size_t>(wholeDigits - significant), '0');
    } else {
      body = digits.substr(0, static_cast<std::size_t>(wholeDigits)) + "." +
             digits.substr(static_cast<std::size_t>(wholeDigits));
    }
  } else if (exponent < 0 && (-exponent - 1) + significant <= 7) {
    body = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    body = digits.substr(0, 1);
    if (significant > 1) body += "." + digits.substr(1);
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    body += exponentText;
  }
  return sign + body + " ";
}

namespace {

// The scanner shared by the lenient and the strict reading. It reads one
// number from the start of `text`, skipping blanks, and reports how far it
// got and whether it saw a digit.
struct Scan {
  double value = 0.0;
  bool sawDigit = false;
  std::size_t end = 0;  // index just after the last character used
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

Scan ScanNumber(std::string_view text) {
  Scan scan;
  std::string literal;  // the number in C form, for strtod
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  skipBlanks();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') literal += '-';
    ++i;
    scan.end = i;
  }
  bool sawPoint = false;
  for (;;) {
    skipBlanks();
    if (i >= text.size()) break;
    char c = text[i];
    if (c >= '0' && c <= '9') {
      literal += c;
      scan.sawDigit = true;
      ++i;
      scan.end = i;
    } else if (c == '.' && !sawPoint) {
      literal += '.';
      sawPoint = true;
      ++i;
      scan.end = i;
    } else {
      break;
    }
  }
  if (scan.sawDigit && i < text.size() &&
      (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    auto skip = [&] {
      while (j < text.size() && IsBlank(text[j])) ++j;
    };
    skip();
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponent += text[j];
      ++j;
    }
    bool exponentDigit = false;
    std::size_t exponentEnd = j;
    for (;;) {
      skip();
      if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
        exponent += text[j];
        exponentDigit = true;
        ++j;
        exponentEnd = j;
      } else {
        break;
      }
    }
    // An exponent letter without digits still belongs to the number ("1E"
    // reads as 1), as the reading stops only where nothing can continue.
    if (exponentDigit) literal += exponent;
    scan.end = exponentDigit ? exponentEnd : (j > i + 1 ? j : i + 1);
  }
  if (scan.sawDigit) {
    if (literal == "." || literal == "-.") literal += "0";
    scan.value = std::strtod(literal.c_str(), nullptr);
  }
  return scan;
}

}  // namespace

double ReadNumber(std::string_view text) { return ScanNumber(text).value; }

std::optional<double> ParseNumberAnswer(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  if (first == text.size()) return 0.0;
  Scan scan = ScanNumber(text);
  if (!scan.sawDigit) return std::nullopt;
  for (std::size_t i = scan.end; i < text.size(); ++i) {
    if (!IsBlank(text[i])) return std::nullopt;
  }
  return scan.value;
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  double floor = std::floor(value);
  double fraction = value - floor;
  if (fraction > 0.5) return floor + 1.0;
  if (fraction < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::optional<int16_t> ReadInt16(std::string_view text) {
  double rounded = RoundHalfEven(ReadNumber(text));
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return std::nullopt;
  return static_cast<int16_t>(rounded);
}

}  // namespace text
