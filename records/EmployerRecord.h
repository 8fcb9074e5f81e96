// SPDX-License-Identifier: MIT
// The employer record: 343 bytes, encoded field by field.
//
//   offset width field         content
//        0     1 code          "L" local, "D" distant, "C" contractor,
//                              "A" agency; "\" for a deleted record
//        1     2 week          signed 16-bit, low byte first
//        3    42 personnel     texts: code page 437 bytes padded with blanks
//       45    42 company
//       87    42 location
//      129    42 address
//      171    42 cityStateZip
//      213    60 history       ten slots of 6 characters, never edited here
//      273    70 note
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace records {

constexpr int RecordLength = 343;
constexpr int AddressWidth = 42;
constexpr int HistoryWidth = 60;
// Where the history stands in the record's 343 bytes.
constexpr int HistoryOffset = 213;
constexpr int NoteWidth = 70;
constexpr char DeletedMark = '\\';

// Every text field holds exactly its width in bytes (FitField keeps it so).
struct EmployerRecord {
  char code = 'L';
  int16_t week = 0;
  std::string personnel = std::string(AddressWidth, ' ');
  std::string company = std::string(AddressWidth, ' ');
  std::string location = std::string(AddressWidth, ' ');
  std::string address = std::string(AddressWidth, ' ');
  std::string cityStateZip = std::string(AddressWidth, ' ');
  std::string history = std::string(HistoryWidth, ' ');
  std::string note = std::string(NoteWidth, ' ');
  friend bool operator==(const EmployerRecord&, const EmployerRecord&) = default;
};

using RecordBytes = std::array<uint8_t, RecordLength>;

// The 16-bit numbers of the data files (a record's week, the numbers of the
// index files): signed, two bytes, low byte first.
inline void PutInt16(uint8_t* at, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  at[0] = static_cast<uint8_t>(bits & 0xFF);
  at[1] = static_cast<uint8_t>(bits >> 8);
}
inline int16_t GetInt16(const uint8_t* at) {
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

// `text` padded with blanks or cut to `width` bytes.
std::string FitField(std::string_view text, std::size_t width);

// `text` without its trailing blanks (byte 32 only).
std::string_view WithoutTrailingBlanks(std::string_view text);

RecordBytes EncodeEmployer(const EmployerRecord& record);
EmployerRecord DecodeEmployer(std::span<const uint8_t, RecordLength> bytes);
// DecodeEmployer into `record`, reusing the memory its texts hold.
void DecodeEmployerInto(std::span<const uint8_t, RecordLength> bytes, EmployerRecord& record);

}  // namespace records
