// SPDX-License-Identifier: MIT
// The record card. It clears the screen in 7 on 0, writes the labels, then
// the values in 9 on 6:
//
//   row 5   "Record No." at 5, number at 16; "Extraction code   Week no." at
//           25 with the code in its gap at 41 and the week at 51
//   rows 7-11  Personnel, Company, Location, Address, City, State Zip: label
//           at 5, the 42-character value at 21 (columns 21-62)
//   rows 13, 14  history slots 1-5 and 6-10 from column 10, 12 columns each
//   row 16  the note at 5 (columns 5-74)
//
// Texts are shown exactly as stored: trailing blanks, any code, and zero
// bytes (which the screen shows as blanks) included. The card only reads.
#include "records/RecordCard.h"

#include <array>

#include "text/NumberText.h"

namespace records {

namespace {

using console::WriteAt;

constexpr std::array<std::string_view, 13> MonthNames = {
    "???", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr int HistorySlotWidth = 6;
constexpr int SlotsPerRow = 5;

// The name of the month number in a slot's month piece. A value outside the
// table (for example "13", "99" or "-1") shows as "???", the name of a slot
// without a month, so the table is never read outside its 13 entries.
std::string_view MonthName(std::string_view piece) {
  const double index = text::RoundHalfEven(text::ReadNumber(piece));
  if (!(index >= 0.0 && index <= 12.0)) return MonthNames[0];
  return MonthNames[static_cast<std::size_t>(index)];
}

}  // namespace

std::string HistorySlotText(std::string_view slot) {
  std::string piece(slot.substr(0, HistorySlotWidth));
  piece.resize(HistorySlotWidth, ' ');
  std::string out = piece.substr(0, 2);
  out += '/';
  out += MonthName(std::string_view(piece).substr(2, 2));
  out += '/';
  out += piece.substr(4, 2);
  out += " - ";
  return out;
}

void RecordCard(console::Console& console, int16_t number, const EmployerRecord& record) {
  console::Screen& screen = console.screen;
  screen.SetColour(console::PlainColours);
  screen.SetBorder(0);
  screen.Clear();

  WriteAt(screen, 5, 5, "Record No.");
  WriteAt(screen, 5, 25, "Extraction code   Week no.");
  WriteAt(screen, 7, 5, "Personnel");
  WriteAt(screen, 8, 5, "Company");
  WriteAt(screen, 9, 5, "Location");
  WriteAt(screen, 10, 5, "Address");
  WriteAt(screen, 11, 5, "City, State Zip");

  screen.SetColour(console::FieldColours);
  WriteAt(screen, 5, 16, text::NumberText(number));
  WriteAt(screen, 5, 41, std::string_view(&record.code, 1));
  WriteAt(screen, 5, 51, text::NumberText(record.week));
  WriteAt(screen, 7, 21, record.personnel);
  WriteAt(screen, 8, 21, record.company);
  WriteAt(screen, 9, 21, record.location);
  WriteAt(screen, 10, 21, record.address);
  WriteAt(screen, 11, 21, record.cityStateZip);

  const std::string_view history = record.history;
  for (int line = 0; line < 2; ++line) {
    screen.Locate(13 + line, 10);
    for (int k = 0; k < SlotsPerRow; ++k) {
      const std::size_t start =
          static_cast<std::size_t>((line * SlotsPerRow + k) * HistorySlotWidth);
      const std::string_view slot =
          start < history.size() ? history.substr(start, HistorySlotWidth) : std::string_view();
      screen.Write(HistorySlotText(slot));
    }
  }

  // The note with a line end leaves the cursor at row 17, column 1.
  screen.Locate(16, 5);
  screen.WriteLine(record.note);
}

}  // namespace records
