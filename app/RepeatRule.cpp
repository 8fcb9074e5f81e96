// SPDX-License-Identifier: MIT
// The repeat rule (see RepeatRule.h).
#include "app/RepeatRule.h"

#include <algorithm>
#include <charconv>

#include "text/SearchFold.h"
#include "text/Transcode.h"

namespace app {

namespace {

constexpr int MostWeeks = 520;

// The words of a text, split at blanks and tabs, in small letters.
std::vector<std::string> Words(std::string_view value) {
  std::vector<std::string> words;
  std::string word;
  for (char c : value) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::optional<int> WholeNumber(const std::string& word) {
  int value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  if (error != std::errc() || stop != end || value < 1 || value > MostWeeks) return std::nullopt;
  return value;
}

std::string Plural(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::optional<RepeatRule> ReadRepeatRule(std::string_view value) {
  const std::vector<std::string> words = Words(value);
  RepeatRule rule;
  if (words.size() == 1 && words[0] == "none") return rule;
  if (words.size() == 1 && words[0] == "new_only") {
    rule.kind = RepeatRule::Kind::NewOnly;
    return rule;
  }
  if (words.size() == 1 && words[0] == "not_consecutive") {
    rule.kind = RepeatRule::Kind::NotConsecutive;
    return rule;
  }
  if (words.size() == 4 && words[0] == "at_most" && words[2] == "in") {
    const std::optional<int> most = WholeNumber(words[1]);
    const std::optional<int> weeks = WholeNumber(words[3]);
    if (!most || !weeks) return std::nullopt;
    rule.kind = RepeatRule::Kind::AtMost;
    rule.most = *most;
    rule.weeks = *weeks;
    return rule;
  }
  return std::nullopt;
}

std::string RepeatRuleText(const RepeatRule& rule) {
  switch (rule.kind) {
    case RepeatRule::Kind::None: return "none: every contact counts";
    case RepeatRule::Kind::NewOnly:
      return "new_only: only an employer never contacted before counts";
    case RepeatRule::Kind::NotConsecutive:
      return "not_consecutive: not the same employer in two consecutive weeks";
    case RepeatRule::Kind::AtMost:
      return "at most " + Plural(rule.most, "contact", "contacts") + " with one employer in any " +
             Plural(rule.weeks, "week", "weeks");
  }
  return "";
}

ContactCount RepeatCounter::See(int employer, int32_t week) {
  const auto at = static_cast<std::size_t>(employer);
  if (at >= weeks_.size()) weeks_.resize(at + 1);
  std::vector<int32_t>& seen = weeks_[at];
  ContactCount count;
  count.first = seen.empty();
  int most = 0;
  int weeks = 0;  // 0: all weeks before
  switch (rule_.kind) {
    case RepeatRule::Kind::None: most = -1; break;
    case RepeatRule::Kind::NewOnly: most = 1; break;
    case RepeatRule::Kind::NotConsecutive:
      most = 1;
      weeks = 2;
      break;
    case RepeatRule::Kind::AtMost:
      most = rule_.most;
      weeks = rule_.weeks;
      break;
  }
  if (most >= 0) {
    // The contacts before this one within the weeks that end with its own.
    const auto to = std::upper_bound(seen.begin(), seen.end(), week);
    const auto from =
        weeks == 0 ? seen.begin() : std::lower_bound(seen.begin(), to, week - weeks + 1);
    count.counts = to - from < most;
  }
  // In order also should a week come before one seen already.
  seen.insert(std::upper_bound(seen.begin(), seen.end(), week), week);
  return count;
}

std::string EmployerKey(std::string_view utf8Name) {
  return text::SearchFold(text::FieldToCp437(utf8Name, text::InputEncoding::Utf8).text);
}

}  // namespace app
