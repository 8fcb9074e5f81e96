// SPDX-License-Identifier: MIT
// The settings file: its lines read into Settings, one line set anew, and
// the file read and written through the file table.
#include "records/Settings.h"

#include <array>
#include <utility>

#include "platform/ScopedFailureHandler.h"
#include "records/DataDirectory.h"
#include "text/Transcode.h"

namespace records {

namespace {

struct Key {
  std::string_view name;
  std::string Settings::*field;
};

constexpr std::array<Key, 17> Keys{{
    {"name", &Settings::name},
    {"street", &Settings::street},
    {"city", &Settings::city},
    {"email", &Settings::email},
    {"phone", &Settings::phone},
    {"letter", &Settings::letter},
    {"cv", &Settings::cv},
    {"date_format", &Settings::dateFormat},
    {"attach_letter", &Settings::attachLetter},
    {"send", &Settings::send},
    {"send_pause", &Settings::sendPause},
    {"week_starts", &Settings::weekStarts},
    {"week_minimum", &Settings::weekMinimum},
    {"repeat_rule", &Settings::repeatRule},
    {"date_order", &Settings::dateOrder},
    {"country", &Settings::country},
    {"label_sheet", &Settings::labelSheet},
}};

constexpr std::string_view Blanks = " \t";

const Key* FindKey(std::string_view name) {
  for (const Key& key : Keys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(Blanks);
  return text.substr(first, last - first + 1);
}

bool HasControl(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && byte != '\t') || byte == 127) return true;
  }
  return false;
}

// A text quoted for a problem: its first 20 characters, "..." for the
// rest, controls and bytes that are not UTF-8 as "?".
std::string Quoted(std::string_view line) {
  constexpr int Shown = 20;
  std::string out = "\"";
  std::size_t i = 0;
  for (int count = 0; i < line.size() && count < Shown; ++count) {
    char32_t character = 0;
    const std::size_t start = i;
    if (!text::DecodeUtf8(line, i, character)) {
      ++i;
      out += '?';
    } else if (character < 32 || character == 127) {
      out += '?';
    } else {
      out.append(line, start, i - start);
    }
  }
  if (i < line.size()) out += "...";
  return out + "\"";
}

// The lines of a text, each without its line end; the last line counts only
// when it holds something.
template <typename LineSink>
void ForEachLine(std::string_view text, LineSink sink) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    sink(line, start, next);
    start = next;
  }
}

// What one line holds: nothing to use (blank, comment), a setting, or a problem.
struct Line {
  enum class Kind { Nothing, Setting, Problem } kind = Kind::Nothing;
  const Key* key = nullptr;
  std::string_view value;
  std::string problem;
};

Line ReadLine(std::string_view line) {
  Line read;
  const std::string_view content = Trimmed(line);
  if (content.empty() || content.front() == '#') return read;
  read.kind = Line::Kind::Problem;
  if (!text::IsValidUtf8(line)) {
    read.problem = "not UTF-8 text";
    return read;
  }
  if (HasControl(line)) {
    read.problem = "a control character in " + Quoted(content);
    return read;
  }
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) {
    read.problem = "no \"=\" in " + Quoted(content);
    return read;
  }
  const std::string_view name = Trimmed(content.substr(0, equals));
  if (name.empty()) {
    read.problem = "no key before \"=\" in " + Quoted(content);
    return read;
  }
  read.key = FindKey(name);
  if (read.key == nullptr) {
    read.problem = Quoted(name) + " is no setting";
    return read;
  }
  read.kind = Line::Kind::Setting;
  read.value = Trimmed(content.substr(equals + 1));
  return read;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(text::ByteOrderMark)) text.remove_prefix(text::ByteOrderMark.size());
  return text;
}

}  // namespace

std::vector<std::string_view> SettingKeys() {
  std::vector<std::string_view> names;
  for (const Key& key : Keys) names.push_back(key.name);
  return names;
}

const std::string* SettingValue(const Settings& settings, std::string_view key) {
  const Key* found = FindKey(key);
  return found == nullptr ? nullptr : &(settings.*(found->field));
}

std::string* SettingValue(Settings& settings, std::string_view key) {
  const Key* found = FindKey(key);
  return found == nullptr ? nullptr : &(settings.*(found->field));
}

SettingsFile ParseSettings(std::string_view text) {
  SettingsFile file;
  std::array<int, Keys.size()> setOn{};
  int number = 0;
  ForEachLine(WithoutByteOrderMark(text), [&](std::string_view line, std::size_t, std::size_t) {
    ++number;
    Line read = ReadLine(line);
    if (read.kind == Line::Kind::Problem) {
      file.problems.push_back({number, std::move(read.problem)});
    } else if (read.kind == Line::Kind::Setting) {
      int& first = setOn[static_cast<std::size_t>(read.key - Keys.data())];
      if (first != 0) {
        file.problems.push_back(
            {number, Quoted(read.key->name) + " is set before, on line " + std::to_string(first)});
        return;
      }
      first = number;
      file.settings.*(read.key->field) = std::string(read.value);
    }
  });
  return file;
}

std::string WithSetting(std::string_view text, std::string_view key, std::string_view value) {
  const std::string line = std::string(key) + " = " + std::string(value);
  std::string out;
  bool replaced = false;
  std::size_t end = 0;
  ForEachLine(text, [&](std::string_view content, std::size_t start, std::size_t next) {
    const Line read = ReadLine(content);
    if (!replaced && read.kind == Line::Kind::Setting && read.key->name == key) {
      // The line end stays as it was.
      out += line;
      out.append(text.substr(start + content.size(), next - start - content.size()));
      replaced = true;
    } else {
      out.append(text.substr(start, next - start));
    }
    end = next;
  });
  if (!replaced) {
    if (end > 0 && text[end - 1] != '\n') out += '\n';
    out += line + "\n";
  }
  return out;
}

std::string SettingsFileName(const std::string& dataPrefix) {
  return dataPrefix + std::string(SettingsName);
}

namespace {

enum class SettingsText { Read, Missing, Unreadable };

// The bytes of the settings file of `dataPrefix` in `text` (empty unless
// Read). Failures other than a missing file go to the table's handler.
SettingsText ReadSettingsText(platform::FileTable& files, const std::string& dataPrefix,
                              std::string& text) {
  std::vector<uint8_t> contents;
  bool read = false;
  bool missing = false;
  {
    // A file that is not there is no failure: the settings are all empty.
    platform::QuietFailure missingIsEmpty(files, platform::Error::FileNotFound);
    const int number = files.FreeNumber();
    if (files.Open(number, SettingsFileName(dataPrefix), platform::OpenMode::Input)) {
      read = files.ReadAll(number, contents);
      files.Close(number);
    }
    missing = missingIsEmpty.Came();
  }
  text.assign(reinterpret_cast<const char*>(contents.data()), read ? contents.size() : 0);
  if (read) return SettingsText::Read;
  return missing ? SettingsText::Missing : SettingsText::Unreadable;
}

}  // namespace

SettingsFile ReadSettingsFile(platform::FileTable& files, const std::string& dataPrefix) {
  std::string text;
  ReadSettingsText(files, dataPrefix, text);
  return ParseSettings(text);
}

bool RememberSetting(platform::FileTable& files, const std::string& dataPrefix,
                     std::string_view key, std::string_view value,
                     std::string_view textWhenMissing) {
  std::string text;
  const SettingsText found = ReadSettingsText(files, dataPrefix, text);
  switch (found) {
    case SettingsText::Read: break;
    case SettingsText::Missing: text = textWhenMissing; break;
    // A file that exists but could not be read is not replaced.
    case SettingsText::Unreadable: return false;
  }
  const std::string changed = WithSetting(text, key, value);
  if (changed == text) return true;
  // A file that was not there is made only where none has come meanwhile:
  // one that another program wrote since it was looked for is kept.
  if (found == SettingsText::Missing)
    return platform::WriteWholeFile(files, SettingsFileName(dataPrefix), changed, true);
  return WriteSettingsFile(files, dataPrefix, changed);
}

bool WriteSettingsFile(platform::FileTable& files, const std::string& dataPrefix,
                       std::string_view text) {
  return platform::WriteWholeFile(files, SettingsFileName(dataPrefix), text);
}

}  // namespace records
