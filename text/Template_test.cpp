// SPDX-License-Identifier: MIT
// Templates: fields and sections filled from values, lines of section tags
// left out whole, and every reason a template is refused, with its line and
// field.
#include "text/Template.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace text {
namespace {

constexpr std::array<std::string_view, 3> Names{"personnel", "company", "note"};

std::string Filled(std::string_view source, const std::vector<std::string>& values) {
  Template t;
  TemplateError error;
  EXPECT_TRUE(t.Parse(source, Names, error)) << "line " << error.line << ": " << error.message;
  return t.Fill(values);
}

TEST(Template, FieldsAndSections) {
  const std::string salutation =
      "{{#personnel}}Dear {{personnel}},{{/personnel}}{{^personnel}}Dear Sir or "
      "Madam,{{/personnel}}";
  struct Case {
    std::string source;
    std::vector<std::string> values;
    std::string filled;
  } cases[] = {
      {"no fields at all", {"", "", ""}, "no fields at all"},
      {"", {"Ann", "", ""}, ""},
      {"To {{personnel}} of {{ company }}.", {"Ann Lee", "Acme", ""}, "To Ann Lee of Acme."},
      {"{{company}}{{company}}", {"", "Acme", ""}, "AcmeAcme"},
      {salutation,
       {"Ms Ren\xC3\xA9"
        "e O'Brien",
        "", ""},
       "Dear Ms Ren\xC3\xA9"
       "e O'Brien,"},
      {salutation, {"", "", ""}, "Dear Sir or Madam,"},
      // Values are put in as they are: no escaping, and no template read in them.
      {"{{personnel}}", {"<b>&{{company}}", "Acme", ""}, "<b>&{{company}}"},
      // Nested sections.
      {"{{#company}}at {{company}}{{#note}} ({{note}}){{/note}}{{/company}}.",
       {"", "Acme", "seen"},
       "at Acme (seen)."},
      {"{{#company}}at {{company}}{{#note}} ({{note}}){{/note}}{{/company}}.",
       {"", "Acme", ""},
       "at Acme."},
      {"{{#company}}at {{company}}{{#note}} ({{note}}){{/note}}{{/company}}.",
       {"", "", "seen"},
       "."},
      {"{{^note}}{{^company}}nothing{{/company}}{{/note}}", {"", "", ""}, "nothing"},
      // A line of a section tag alone goes with its line end; blanks around it too.
      {"Dear all,\n{{#note}}\nNote: {{note}}\n  {{/note}}  \r\nYours,\n",
       {"", "", "seen"},
       "Dear all,\nNote: seen\nYours,\n"},
      {"Dear all,\n{{#note}}\nNote: {{note}}\n{{/note}}\nYours,\n",
       {"", "", ""},
       "Dear all,\nYours,\n"},
      {"{{#note}}\n{{note}}\n{{/note}}", {"", "", "x"}, "x\n"},
      // A tag beside other text keeps its line.
      {"a {{#note}}\nb\n{{/note}} c\n", {"", "", "x"}, "a \nb\n c\n"},
      {"{{personnel}}\n", {"", "", ""}, "\n"},
      // Lone braces are text.
      {"{ x } }} {", {"", "", ""}, "{ x } }} {"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Filled(c.source, c.values), c.filled);
  }
}

TEST(Template, RefusedWithTheLineAndTheField) {
  struct Case {
    std::string source;
    int line;
    std::string field;
    std::string message;
  } cases[] = {
      {"Dear {{nmae}},", 1, "nmae", "unknown field {{nmae}}"},
      {"a\nb\n\nDear {{ Personnel }}", 4, "Personnel", "unknown field {{ Personnel }}"},
      {"{{#persnnel}}x{{/persnnel}}", 1, "persnnel", "unknown field {{#persnnel}}"},
      {"{{>company}}", 1, ">company", "unknown field {{>company}}"},
      {"{{{company}}}", 1, "{company", "unknown field {{{company}}"},
      {"x\n{{}}", 2, "", "no field named in {{}}"},
      {"{{#}}", 1, "", "no field named in {{#}}"},
      {"one\ntwo {{company\n}}", 2, "", "\"{{\" without \"}}\" on the same line"},
      {"one {{company", 1, "", "\"{{\" without \"}}\" on the same line"},
      {"a\n{{#company}}\nb\n", 2, "company", "the section {{#company}} is not closed"},
      {"{{^note}}{{#company}}{{/company}}", 1, "note", "the section {{^note}} is not closed"},
      {"a\n\n{{/company}}", 3, "company", "{{/company}} closes no section"},
      {"{{#company}}\n{{#note}}\n{{/company}}\n{{/note}}", 3, "company",
       "{{/company}} closes no section: the section of line 2 is still open"},
      {"{{#company}}{{/nmae}}", 1, "nmae",
       "{{/nmae}} closes no section: the section of line 1 is still open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Template t;
    TemplateError error;
    EXPECT_FALSE(t.Parse(c.source, Names, error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.field, c.field);
    EXPECT_EQ(error.message, c.message);
  }
}

TEST(Template, LinesCountFromTheFirstLineGiven) {
  Template t;
  TemplateError error;
  EXPECT_FALSE(t.Parse("{{#note}}\n\n{{/note}}\n{{x}}", Names, error, 3));
  EXPECT_EQ(error.line, 6);
  // A template read again after a refusal holds only the new text.
  EXPECT_TRUE(t.Parse("{{company}}!", Names, error, 3));
  EXPECT_EQ(t.Fill(std::vector<std::string>{"", "Acme", ""}), "Acme!");
}

}  // namespace
}  // namespace text
