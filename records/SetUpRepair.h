// SPDX-License-Identifier: MIT
// The mending of the data files at set-up. The program writes a new record
// before its index entry and marks a record deleted before "deleted.rec" is
// saved again, so a stop between two such writes (a kill, a power cut, a
// full disk) can leave a live employer that no index file names, which
// would never come up in a weekly run, or a deleted slot that is never
// reused. Set-up (in ferlint and in the loader) reads the whole of
// "employer.dat" and every index file once and puts both right.
#pragma once

#include <string>
#include <vector>

#include "records/EmployerFile.h"

namespace records {

// What RepairAtSetUp changed.
struct SetUpRepairs {
  // Numbers dropped from the deleted list: beyond the file, or their record
  // does not carry the deleted mark (the stale-entry rule).
  int staleDeletedEntries = 0;
  // Records carrying the deleted mark that the list did not hold.
  int unlistedDeletedRecords = 0;
  // Live records appended to the index file of their code and week.
  int unindexedRecords = 0;
  // Live records left out of their index file because it cannot be written.
  int unfiledRecords = 0;
  // One line for each thing the user is told of, in the order found: a
  // half entry cut from an index file, an index file that cannot be written.
  std::vector<std::string> notices;
};

// With "employer.dat" open and the deleted list loaded:
//  1. the stale-entry rule: only the numbers whose records carry the deleted
//     mark stay on the deleted list, each once. A list saved before a slot
//     was reused (the program was stopped before it could save the list
//     again) would otherwise hand out the slot of a live employer a second
//     time;
//  2. every record that carries the deleted mark and is not on the list is
//     added to its end, in record-number order, so its slot is reused;
//  3. every live record (code L, D, C or A with a week its code allows) that
//     the index file of its own code and week does not name is appended to
//     that file, in record-number order. An entry in another file (left by a
//     reused slot or a changed week) does not count. An index file of odd
//     length loses its stray last byte first (told in the notices). An
//     index file that cannot be written, or is not a regular file, is left
//     as it is; the set-up goes on, and the notices name the file and how
//     many employers stay unfiled.
// "employer.dat" is read in blocks and the index files with
// ForEachIndexEntry, so the whole costs one pass over each file. Failures
// go to the file table's handler; a record that cannot be read stops the
// repair (nothing is appended).
SetUpRepairs RepairAtSetUp(EmployerStore& store);

}  // namespace records
