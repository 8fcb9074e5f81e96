// SPDX-License-Identifier: MIT
// Employer records for tests (see Employers.h).
#include "tests/support/Employers.h"

#include "records/EmployerRecord.h"

namespace testing_support {

records::EmployerRecord Employer(char code, int16_t week, const std::string& personnel,
                                 const std::string& company, const std::string& location,
                                 const std::string& address, const std::string& cityStateZip,
                                 const std::string& note) {
  records::EmployerRecord record;
  record.code = code;
  record.week = week;
  record.personnel = records::FitField(personnel, records::AddressWidth);
  record.company = records::FitField(company, records::AddressWidth);
  record.location = records::FitField(location, records::AddressWidth);
  record.address = records::FitField(address, records::AddressWidth);
  record.cityStateZip = records::FitField(cityStateZip, records::AddressWidth);
  record.note = records::FitField(note, records::NoteWidth);
  return record;
}

records::EmployerRecord Deleted(records::EmployerRecord record) {
  record.code = records::DeletedMark;
  record.week = 0;
  return record;
}

}  // namespace testing_support
