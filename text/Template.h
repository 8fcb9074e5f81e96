// SPDX-License-Identifier: MIT
// Text templates with fields and sections, as mail merges have them. A
// template is UTF-8 text in which
//   {{name}}              stands for the value of field `name`
//   {{#name}}...{{/name}} is kept only when the value of `name` is not empty
//   {{^name}}...{{/name}} is kept only when the value of `name` is empty
// Blanks may stand inside the braces ({{ name }}). Sections nest; each
// {{/name}} closes the innermost open section, which must be of `name`. A
// line that holds nothing but one section tag ({{#x}}, {{^x}} or {{/x}})
// and blanks is left out whole, line end included, so that sections may
// stand on lines of their own. Values are put in as they are (no escaping).
// A template is checked when it is read: a field that is not one of the
// given names, a section left open, a {{/name}} that closes nothing or
// another section, and "{{" without "}}" are refused with the line and the
// field named.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Why a template was refused: the line (from the first line's number given
// to Parse), the field as written between the braces ("" when there is
// none) and what is wrong, in plain words ("unknown field {{nmae}}").
struct TemplateError {
  int line = 0;
  std::string field;
  std::string message;
};

class Template {
 public:
  // The empty template: it fills to "".
  Template() = default;

  // Reads `source` as a template of the fields `names` (a field's index in
  // `names` is its index in the values given to Fill). `firstLine` is the
  // number of the source's first line in its file. False, with `error`
  // set, when the template is refused.
  bool Parse(std::string_view source, std::span<const std::string_view> names, TemplateError& error,
             int firstLine = 1);

  // The template with every field put in: `values[i]` for field `names[i]`.
  // `values` must hold one value per name.
  std::string Fill(std::span<const std::string> values) const;
  // The same, added to the end of `out`.
  void AppendFilled(std::string& out, std::span<const std::string> values) const;

 private:
  enum class Kind : uint8_t { Text, Field, Section, InvertedSection };
  struct Piece {
    Kind kind;
    // Text: the text's place in text_; the others: the field's index.
    uint32_t start = 0, length = 0;
    uint32_t field = 0;
    // A section: the index of the first piece after its end.
    uint32_t end = 0;
  };
  std::string text_;
  std::vector<Piece> pieces_;
};

}  // namespace text
