// SPDX-License-Identifier: MIT
// Employer records for tests, built field by field: each text fitted to its
// field's width, so that a test names only what its case needs.
#pragma once

#include <cstdint>
#include <string>

#include "records/EmployerRecord.h"

namespace testing_support {

// A record with its fields padded to their widths (history blank).
records::EmployerRecord Employer(char code, int16_t week, const std::string& personnel,
                                 const std::string& company, const std::string& location,
                                 const std::string& address, const std::string& cityStateZip,
                                 const std::string& note);
// `record` as the program marks it deleted: code "\", week 0, the rest kept.
records::EmployerRecord Deleted(records::EmployerRecord record);

}  // namespace testing_support
