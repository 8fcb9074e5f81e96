// SPDX-License-Identifier: MIT
// The user's settings: "marrowick.conf" in the data directory, a text file
// in UTF-8 that the user writes (the program writes a commented example the
// first time it needs one, never over an existing file). Each line is one of
//   key = value     blanks and tabs around the key and the value are dropped;
//                   the value runs to the end of the line and may hold "=",
//                   "#" and any character but the controls (tab aside)
//   # comment       the first character that is not a blank is "#"
//   (blank)         nothing but blanks and tabs
// Lines end in LF or CR LF; a UTF-8 byte-order mark at the start is passed
// over. A key that is not one of the program's settings, a line that is none
// of the above (no "=", no key, a control character, bytes that are not
// UTF-8) and a key set a second time are problems: each is noted with its
// line number and the line is passed over (of a key set twice, the first
// value holds); every other line is used. A file that does not exist holds
// every setting empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace records {

// Every setting, as the user wrote it ("" when not set), each field named
// after its key (date_format is dateFormat). What a value means is the
// business of the part of the program that uses it.
struct Settings {
  // The user's own details, for letters and e-mail.
  std::string name;
  std::string street;
  std::string city;  // the city line, as the user writes it
  std::string email;
  std::string phone;
  // The letter template's file name (beside the settings when not a full
  // path; "" for "letter.txt"), and a PDF to attach to e-mail.
  std::string letter;
  std::string cv;
  // The letters' date in strftime form ("" for "31 December 2026").
  std::string dateFormat;
  // E-mail applications.
  std::string attachLetter;
  std::string send;
  std::string sendPause;
  // The report of the weeks' applications.
  std::string weekStarts;
  std::string weekMinimum;
  std::string repeatRule;
  std::string dateOrder;
  // The country the addresses are in.
  std::string country;
  // The label sheet chosen last.
  std::string labelSheet;
};

// The names of every setting, in the order of the fields of Settings.
std::vector<std::string_view> SettingKeys();

// The value of setting `key` in `settings`; null when `key` is no setting.
const std::string* SettingValue(const Settings& settings, std::string_view key);
std::string* SettingValue(Settings& settings, std::string_view key);

// One line of the file that was passed over, and why (in plain words, the
// key or the line quoted, UTF-8).
struct SettingsProblem {
  int line = 0;
  std::string text;
};

struct SettingsFile {
  Settings settings;
  std::vector<SettingsProblem> problems;
};

// The settings of the text of a settings file.
SettingsFile ParseSettings(std::string_view text);

// The text of a settings file with `key` (one of SettingKeys) set to
// `value`: the line that sets it now gets the new value, the rest of the
// text stays as it was (comments too); without such a line one is added at
// the end. `value` must hold no line break.
std::string WithSetting(std::string_view text, std::string_view key, std::string_view value);

// The name of the settings file for `dataPrefix`.
std::string SettingsFileName(const std::string& dataPrefix);

// Reads the settings file of `dataPrefix` through `files`. A file that does
// not exist is not a failure: every setting is then empty. Other failures
// (a file that may not be read, a directory of that name) go to the table's
// handler, and the settings are then empty too.
SettingsFile ReadSettingsFile(platform::FileTable& files, const std::string& dataPrefix);

// Writes `text` as the settings file of `dataPrefix`, whole (a new file
// renamed over the old one). Failures go to the table's handler; false when
// the file could not be written (the old one then stays).
bool WriteSettingsFile(platform::FileTable& files, const std::string& dataPrefix,
                       std::string_view text);

// Sets `key` to `value` in the settings file of `dataPrefix` and writes it
// whole when that changes it (WithSetting: the user's other lines and
// comments stay). Where there is no settings file yet, `textWhenMissing`
// is the text it is set in. False when the file could not be read or
// written; the old file then stays.
bool RememberSetting(platform::FileTable& files, const std::string& dataPrefix,
                     std::string_view key, std::string_view value,
                     std::string_view textWhenMissing);

}  // namespace records
