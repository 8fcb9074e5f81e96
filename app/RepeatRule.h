// SPDX-License-Identifier: MIT
// The repeat rule of a benefit office: which contacts with an employer
// contacted before it may not count. The settings' "repeat_rule" names it:
//   none              every contact counts (the default)
//   new_only          only a contact with an employer never contacted
//                     before counts
//   not_consecutive   not the same employer in two consecutive claim weeks
//                     (nor twice in one week)
//   at_most N in W    at most N contacts with one employer in any W
//                     consecutive claim weeks
// The rule is applied as an office applies it to the list it is handed:
// every contact on the list counts as a contact, so a contact may not count
// when it is the (N+1)th or later with its employer within the W weeks that
// end with its own week, whether the contacts before it counted or not.
// Employers are the same when their names are (letter case, accents and
// runs of blanks not counting).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct RepeatRule {
  enum class Kind { None, NewOnly, NotConsecutive, AtMost };
  Kind kind = Kind::None;
  // For AtMost: at most `most` contacts in any `weeks` weeks.
  int most = 0;
  int weeks = 0;
  friend bool operator==(const RepeatRule&, const RepeatRule&) = default;
};

// The rule a setting's value names (blanks and letter case not counting),
// or nothing for a value that names none (N and W are whole numbers from 1
// to 520).
std::optional<RepeatRule> ReadRepeatRule(std::string_view value);

// The rule as the report's introduction names it: "none: every contact
// counts", "at most 2 contacts with one employer in any 4 weeks", ...
std::string RepeatRuleText(const RepeatRule& rule);

// What the rule makes of one contact.
struct ContactCount {
  // The first contact with this employer of all those seen.
  bool first = false;
  // Whether the rule lets it count.
  bool counts = true;
};

// Contacts seen one at a time in date order, each judged by the contacts
// with its employer seen before it.
class RepeatCounter {
 public:
  explicit RepeatCounter(RepeatRule rule) : rule_(rule) {}

  // Judges a contact with employer number `employer` (0 or above: one
  // number for each comparison form of a name) in claim week `week` by the
  // contacts seen before it in that week and the weeks before, and
  // remembers it.
  ContactCount See(int employer, int32_t week);

 private:
  RepeatRule rule_;
  // The weeks of the contacts seen with each employer, in order.
  std::vector<std::vector<int32_t>> weeks_;
};

// The form of an employer's name (UTF-8) in which two names of one
// employer are equal.
std::string EmployerKey(std::string_view utf8Name);

}  // namespace app
