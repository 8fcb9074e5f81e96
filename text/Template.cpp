// SPDX-License-Identifier: MIT
// Text templates: the source cut into pieces of text, fields and sections
// once when it is read, then filled by one walk over the pieces, a section
// whose condition fails passed over by its end's index.
#include "text/Template.h"

namespace text {

namespace {

constexpr std::string_view Open = "{{";
constexpr std::string_view Close = "}}";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

int LinesIn(std::string_view text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

bool Template::Parse(std::string_view source, std::span<const std::string_view> names,
                     TemplateError& error, int firstLine) {
  text_.clear();
  pieces_.clear();
  // The open sections: the index of each one's piece and the line of its tag.
  struct OpenSection {
    std::size_t piece;
    int line;
  };
  std::vector<OpenSection> open;
  int line = firstLine;
  std::size_t at = 0;
  auto fail = [&error](int errorLine, std::string_view field, std::string message) {
    error = {errorLine, std::string(field), std::move(message)};
    return false;
  };
  auto addText = [this](std::string_view text) {
    if (text.empty()) return;
    pieces_.push_back(
        {Kind::Text, static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(text.size())});
    text_ += text;
  };
  while (at < source.size()) {
    const std::size_t tagStart = source.find(Open, at);
    if (tagStart == std::string_view::npos) {
      addText(source.substr(at));
      break;
    }
    const std::size_t tagEnd = source.find(Close, tagStart + Open.size());
    const std::size_t lineEnd = source.find('\n', tagStart);
    if (tagEnd == std::string_view::npos ||
        (lineEnd != std::string_view::npos && lineEnd < tagEnd)) {
      line += LinesIn(source.substr(at, tagStart - at));
      return fail(line, "", "\"{{\" without \"}}\" on the same line");
    }
    std::string_view before = source.substr(at, tagStart - at);
    const std::string_view inside =
        Trimmed(source.substr(tagStart + Open.size(), tagEnd - tagStart - Open.size()));
    std::size_t next = tagEnd + Close.size();
    const int tagLine = line + LinesIn(before);
    const char sigil = inside.empty() ? '\0' : inside.front();
    const bool sectionTag = sigil == '#' || sigil == '^' || sigil == '/';
    const std::string_view name = Trimmed(sectionTag ? inside.substr(1) : inside);

    if (sectionTag) {
      // A tag alone on its line takes the line with it.
      const std::size_t newline =
          tagStart == 0 ? std::string_view::npos : source.rfind('\n', tagStart - 1);
      const std::size_t startOfLine = newline == std::string_view::npos ? 0 : newline + 1;
      bool alone = startOfLine >= at;
      for (std::size_t i = startOfLine; alone && i < tagStart; ++i) alone = IsBlank(source[i]);
      std::size_t after = next;
      while (after < source.size() && IsBlank(source[after])) ++after;
      if (source.substr(after).starts_with("\r\n")) ++after;
      if (alone && (after == source.size() || source[after] == '\n')) {
        before = source.substr(at, startOfLine - at);
        next = after == source.size() ? after : after + 1;
      }
    }
    addText(before);
    line = tagLine;

    std::size_t index = names.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) index = i;
    }
    const std::string written =
        std::string(source.substr(tagStart, tagEnd + Close.size() - tagStart));
    if (name.empty()) return fail(tagLine, "", "no field named in " + written);
    if (sigil == '/') {
      if (open.empty()) return fail(tagLine, name, written + " closes no section");
      const Piece& opened = pieces_[open.back().piece];
      if (index != opened.field) {
        return fail(tagLine, name,
                    written + " closes no section: the section of line " +
                        std::to_string(open.back().line) + " is still open");
      }
      pieces_[open.back().piece].end = static_cast<uint32_t>(pieces_.size());
      open.pop_back();
    } else {
      if (index == names.size()) return fail(tagLine, name, "unknown field " + written);
      const Kind kind = sigil == '#'   ? Kind::Section
                        : sigil == '^' ? Kind::InvertedSection
                                       : Kind::Field;
      if (kind != Kind::Field) open.push_back({pieces_.size(), tagLine});
      pieces_.push_back({kind, 0, 0, static_cast<uint32_t>(index), 0});
    }
    line += LinesIn(source.substr(tagStart, next - tagStart));
    at = next;
  }
  if (!open.empty()) {
    const Piece& unclosed = pieces_[open.back().piece];
    const std::string name(names[unclosed.field]);
    return fail(open.back().line, name,
                std::string("the section {{") + (unclosed.kind == Kind::Section ? "#" : "^") +
                    name + "}} is not closed");
  }
  return true;
}

std::string Template::Fill(std::span<const std::string> values) const {
  std::string out;
  AppendFilled(out, values);
  return out;
}

void Template::AppendFilled(std::string& out, std::span<const std::string> values) const {
  std::size_t i = 0;
  while (i < pieces_.size()) {
    const Piece& piece = pieces_[i];
    switch (piece.kind) {
      case Kind::Text: out.append(text_, piece.start, piece.length); break;
      case Kind::Field: out += values[piece.field]; break;
      case Kind::Section:
      case Kind::InvertedSection: {
        const bool kept = values[piece.field].empty() == (piece.kind == Kind::InvertedSection);
        if (!kept) {
          i = piece.end;
          continue;
        }
        break;
      }
    }
    ++i;
  }
}

}  // namespace text
