// SPDX-License-Identifier: MIT
#include "records/EmployerRecord.h"

#include <algorithm>

namespace records {

std::string FitField(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

namespace {

// The text fields in file order with their widths.
template <typename Record, typename Visit>
void ForEachText(Record& record, Visit visit) {
  visit(record.personnel, AddressWidth);
  visit(record.company, AddressWidth);
  visit(record.location, AddressWidth);
  visit(record.address, AddressWidth);
  visit(record.cityStateZip, AddressWidth);
  visit(record.history, HistoryWidth);
  visit(record.note, NoteWidth);
}

}  // namespace

RecordBytes EncodeEmployer(const EmployerRecord& record) {
  RecordBytes bytes{};
  bytes[0] = static_cast<uint8_t>(record.code);
  PutInt16(&bytes[1], record.week);
  std::size_t offset = 3;
  ForEachText(record, [&](const std::string& field, int width) {
    // FitField in place: cut to the width or padded with blanks.
    const auto size = static_cast<std::size_t>(width);
    const std::size_t kept = std::min(field.size(), size);
    std::copy_n(field.begin(), kept, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset + kept), size - kept,
                uint8_t{' '});
    offset += size;
  });
  return bytes;
}

EmployerRecord DecodeEmployer(std::span<const uint8_t, RecordLength> bytes) {
  EmployerRecord record;
  DecodeEmployerInto(bytes, record);
  return record;
}

void DecodeEmployerInto(std::span<const uint8_t, RecordLength> bytes, EmployerRecord& record) {
  record.code = static_cast<char>(bytes[0]);
  record.week = GetInt16(&bytes[1]);
  std::size_t offset = 3;
  ForEachText(record, [&](std::string& field, int width) {
    field.assign(reinterpret_cast<const char*>(bytes.data() + offset),
                 static_cast<std::size_t>(width));
    offset += static_cast<std::size_t>(width);
  });
}

}  // namespace records
