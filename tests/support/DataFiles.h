// SPDX-License-Identifier: MIT
// A data directory of the test's own with the program's data files written
// in it ("deleted.rec" listing the free record numbers, "employer.dat"
// holding the records), and the files set up on it as the program does
// before its cycle starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "tests/support/TempDir.h"

namespace testing_support {

class DataFiles {
 public:
  // Writes "deleted.rec" with `deleted` and "employer.dat" with `stored`
  // (numbered from 1).
  explicit DataFiles(const std::vector<int16_t>& deleted = {},
                     const std::vector<records::EmployerRecord>& stored = {});
  // Writes both files again.
  void Write(const std::vector<int16_t>& deleted,
             const std::vector<records::EmployerRecord>& stored);
  // Writes "deleted.rec" as this text (also one the program must refuse).
  void WriteDeletedText(const std::string& text);
  // Writes "employer.dat" with these bytes.
  void WriteStoredBytes(const std::vector<uint8_t>& bytes);

  // The real set-up of the files for `store` (records::SetUpDataFiles),
  // whose data prefix must be this directory's: the list of free numbers
  // read, the employer file opened, what a stop left mended.
  static void SetUp(records::EmployerStore& store);
  // Only the list of free numbers read and the employer file opened, for the
  // tests of what the set-up mends and of readers that must cope with files
  // as a stop left them.
  static void LoadWithoutRepair(records::EmployerStore& store);

  TempDir dir;
  // The bytes written as "employer.dat".
  std::vector<uint8_t> storedBytes;
};

}  // namespace testing_support
