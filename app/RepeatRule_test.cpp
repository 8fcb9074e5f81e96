// SPDX-License-Identifier: MIT
// The repeat rules: their settings' values, and which contacts of a
// sequence each rule lets count.
#include "app/RepeatRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

using Kind = RepeatRule::Kind;

TEST(RepeatRule, ValuesOfTheSetting) {
  struct Case {
    const char* value;
    std::optional<RepeatRule> rule;
  } cases[] = {
      {"none", RepeatRule{}},
      {"  None ", RepeatRule{}},
      {"new_only", RepeatRule{Kind::NewOnly, 0, 0}},
      {"not_consecutive", RepeatRule{Kind::NotConsecutive, 0, 0}},
      {"at_most 2 in 4", RepeatRule{Kind::AtMost, 2, 4}},
      {"AT_MOST  1\tin 2", RepeatRule{Kind::AtMost, 1, 2}},
      {"at_most 0 in 4", std::nullopt},
      {"at_most 2 in", std::nullopt},
      {"at_most two in 4", std::nullopt},
      {"at_most 2 of 4", std::nullopt},
      {"at_most 2 in 4 weeks", std::nullopt},
      {"at_most 2 in 999", std::nullopt},
      {"at_most -1 in 4", std::nullopt},
      {"", std::nullopt},
      {"new only", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadRepeatRule(c.value), c.rule) << c.value;
  }
  EXPECT_EQ(RepeatRuleText(RepeatRule{Kind::AtMost, 2, 4}),
            "at most 2 contacts with one employer in any 4 weeks");
  EXPECT_EQ(RepeatRuleText(RepeatRule{Kind::AtMost, 1, 1}),
            "at most 1 contact with one employer in any 1 week");
}

TEST(RepeatRule, WhichContactsCount) {
  struct Contact {
    int employer;
    int32_t week;
  };
  // A (0): weeks 1, 2, 3, 5, 9; B (1): twice in week 1, then week 4; C (7) once.
  const std::vector<Contact> contacts = {{0, 1}, {1, 1}, {1, 1}, {0, 2}, {0, 3},
                                         {1, 4}, {0, 5}, {7, 6}, {0, 9}};
  const std::vector<bool> firsts = {true, true, false, false, false, false, false, true, false};
  struct Case {
    const char* name;
    RepeatRule rule;
    std::vector<bool> counts;
  } cases[] = {
      {"none", RepeatRule{}, {true, true, true, true, true, true, true, true, true}},
      {"new_only",
       RepeatRule{Kind::NewOnly, 0, 0},
       {true, true, false, false, false, false, false, true, false}},
      // Every contact is on the list the office reads: week 3 follows the
      // contact of week 2, whether that one counted or not.
      {"not_consecutive",
       RepeatRule{Kind::NotConsecutive, 0, 0},
       {true, true, false, false, false, true, true, true, true}},
      {"at most 2 in 4",
       RepeatRule{Kind::AtMost, 2, 4},
       {true, true, true, true, false, false, false, true, true}},
      {"at most 1 in 1: once a week",
       RepeatRule{Kind::AtMost, 1, 1},
       {true, true, false, true, true, true, true, true, true}},
      {"at most 3 in 13",
       RepeatRule{Kind::AtMost, 3, 13},
       {true, true, true, true, true, true, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepeatCounter counter(c.rule);
    for (std::size_t k = 0; k < contacts.size(); ++k) {
      const ContactCount count = counter.See(contacts[k].employer, contacts[k].week);
      EXPECT_EQ(count.counts, c.counts[k]) << "contact " << k;
      EXPECT_EQ(count.first, firsts[k]) << "contact " << k;
    }
  }
}

TEST(RepeatRule, EmployerNamesCompareWithoutCaseAccentsAndBlanks) {
  EXPECT_EQ(EmployerKey("  Café  Müller "), EmployerKey("cafe muller"));
  EXPECT_EQ(EmployerKey("ACME TOOLS"), EmployerKey("Acme Tools"));
  EXPECT_NE(EmployerKey("Acme Tools"), EmployerKey("Acme Tool"));
}

}  // namespace
}  // namespace app
