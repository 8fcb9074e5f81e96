// SPDX-License-Identifier: MIT
// The test's data directory (see DataFiles.h).
#include "tests/support/DataFiles.h"

#include <gtest/gtest.h>

#include "records/DataDirectory.h"

namespace testing_support {

DataFiles::DataFiles(const std::vector<int16_t>& deleted,
                     const std::vector<records::EmployerRecord>& stored) {
  Write(deleted, stored);
}

void DataFiles::Write(const std::vector<int16_t>& deleted,
                      const std::vector<records::EmployerRecord>& stored) {
  WriteDeletedText(records::DeletedListText(deleted));
  std::vector<uint8_t> bytes;
  for (const records::EmployerRecord& record : stored) {
    records::RecordBytes encoded = records::EncodeEmployer(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  WriteStoredBytes(bytes);
}

void DataFiles::WriteDeletedText(const std::string& text) {
  WriteText(dir.path() / "deleted.rec", text);
}

void DataFiles::WriteStoredBytes(const std::vector<uint8_t>& bytes) {
  storedBytes = bytes;
  WriteBytes(dir.path() / "employer.dat", storedBytes);
}

void DataFiles::SetUp(records::EmployerStore& store) {
  if (!records::SetUpDataFiles(store)) {
    ADD_FAILURE() << "the data files in " << store.dataPrefix << " could not be set up";
  }
}

void DataFiles::LoadWithoutRepair(records::EmployerStore& store) {
  records::LoadDeletedList(store);
  records::OpenEmployerFile(store);
}

}  // namespace testing_support
