// SPDX-License-Identifier: MIT
// What the loader's tests share: the schedule of 06-15-1987 and records and
// rows made in one line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "calendar/Calendar.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"

namespace loader::testing_data {

using records::EmployerRecord;

// 06-15-1987: cycleWeek 4, weekOfQuarter 2.
const calendar::ScheduleNumbers Schedule = calendar::ComputeSchedule("06-15-1987");

inline EmployerRecord Employer(const std::string& personnel, const std::string& company,
                               const std::string& address = "", char code = 'L', int16_t week = 4) {
  EmployerRecord record;
  record.code = code;
  record.week = week;
  record.personnel = records::FitField(personnel, records::AddressWidth);
  record.company = records::FitField(company, records::AddressWidth);
  record.address = records::FitField(address, records::AddressWidth);
  return record;
}

inline EmployerRecord Deleted() {
  EmployerRecord record = Employer("Gone", "Gone Inc");
  record.code = records::DeletedMark;
  record.week = 0;
  return record;
}

inline std::vector<uint8_t> EncodeAll(const std::vector<EmployerRecord>& records) {
  std::vector<uint8_t> bytes;
  for (const EmployerRecord& record : records) {
    records::RecordBytes encoded = records::EncodeEmployer(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

inline std::vector<std::string> Fields(std::initializer_list<const char*> fields) {
  return std::vector<std::string>(fields.begin(), fields.end());
}

}  // namespace loader::testing_data
