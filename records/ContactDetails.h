// SPDX-License-Identifier: MIT
// How each employer is reached and what it answered: its contact details
// (e-mail, phone, web address, position sought, source of the lead), its
// dated results, its status (active, paused until a date, stopped) and one
// follow-up. They live in "contacts.dat" in the data directory, one slot
// per record number, so that the 343-byte employer record stays as it is.
//
// contacts.dat (numbers unsigned, low byte first; dates are the number
// yyyy * 10000 + mm * 100 + dd, 0 for none):
//
//   bytes 0..63       file head: the 8 bytes "FLCONT01", then 56 zero bytes
//   bytes 64..        32,767 slots of 64 bytes, slot n (record n) at
//                     64 + (n - 1) * 64: two copies of its head, 32 bytes each
//   bytes 2,097,152.. bodies, each written once at the end and never changed
//
//   A head copy:
//      0  4  sequence     which copy is newer (the greater; 0 never written)
//      4  4  owner        OwnerCheck of the employer the entry belongs to
//      8  4  body         where the copy's body starts (0: no details)
//     12  1  status       0 active, 1 paused until `pause until`, 2 stopped
//     13  3  zero
//     16  4  pause until  the date a pause ends
//     20  4  follow-up    the follow-up's date
//     24  4  body length  the body's bytes, 8 + L (0: not known, as in a
//                         file written before the length was kept)
//     28  4  check        CRC-32 of bytes 0..27
//
//   A body:
//      0  4  length L     of the bytes between this number and the check
//      4  L  content      version byte 1, then the texts e-mail, phone, web,
//                         position, source and follow-up note, each a 16-bit
//                         length and that many code page 437 bytes, then a
//                         16-bit count of results, newest first, each a
//                         4-byte date, a 1-byte result (ResultKind) and a
//                         text as above
//    4+L 4  check        CRC-32 of bytes 0..3+L
//
// A copy is valid when its check holds and its sequence is not 0; 32 zero
// bytes (a slot never written, a hole of the file) are an empty slot. Of
// the valid copies the newer one counts, or the older one when only that one
// belongs to the employer now in the record (a stop between the write of the
// details and the write of the record leaves that). A change writes the new
// body at the end of the file and flushes it to disk, then writes the head
// into the copy that does not count and flushes again: a kill at any moment
// leaves the copy that counted intact beside a new copy that is either whole
// or fails its check, so every entry reads either as before or as after.
// A damaged entry (no valid copy, or a body that fails its check) reads as no
// details and is reported once, as input past the end of a file (62).
//
// Bodies are never changed, so every change leaves the body it replaces
// behind, unused. When the unused bodies come to more than those in use
// (and to at least CompactAtUnusedBytes), set-up writes the file afresh:
// the file head, each slot's copy that counts as its first copy (its second
// copy zero), then the bodies in use one after the other, the same bytes
// as before. The new file is written beside the old one and renamed over
// it once it is whole and flushed (as every file written afresh), so a
// stop at any moment leaves either the old file or the new one.
//
// The owner check is the CRC-32 of the five address fields of the record
// (personnel, company, location, address, city; 210 bytes): an entry whose
// record was deleted, reused or changed by a program that does not keep
// this file is never shown or used for the employer now in the record.
//
// The file is opened only for each change or read, under a free file
// number, while "employer.dat" (opened first, and locked) keeps other
// copies of the programs away.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace records {

struct EmployerStore;
struct EmployerRecord;

// The longest text of each field.
inline constexpr std::size_t EmailWidth = 254;
inline constexpr std::size_t PhoneWidth = 32;
inline constexpr std::size_t WebWidth = 200;
inline constexpr std::size_t PositionWidth = 60;
inline constexpr std::size_t SourceWidth = 60;
inline constexpr std::size_t ResultTextWidth = 70;
inline constexpr std::size_t FollowUpNoteWidth = 70;

enum class ContactStatus : uint8_t { Active = 0, Pause = 1, Stop = 2 };

enum class ResultKind : uint8_t {
  NoReply = 0,
  Acknowledged,
  Interview,
  Rejected,
  Offer,
  Hired,
  DoNotContact,
};
inline constexpr int ResultKindCount = 7;

// "no reply", "acknowledged", "interview", "rejected", "offer", "hired",
// "do not contact".
std::string_view ResultName(ResultKind kind);
// The result named `name` (letter case and surrounding blanks ignored).
std::optional<ResultKind> ResultFromName(std::string_view name);
// Whether recording the result offers to stop the employer.
bool ResultOffersStop(ResultKind kind);

// A date as yyyymmdd; 0 for none.
using ContactDate = int32_t;

// "YYYY-MM-DD" for a date, "" for none.
std::string DateIso(ContactDate date);
// A date from "YYYY-MM-DD" (a real day of a year from 1583); nullopt otherwise.
std::optional<ContactDate> DateFromIso(std::string_view text);
// A date from the calendar's date text "mm-dd-yyyy".
ContactDate DateFromDateText(std::string_view dateText);

struct ContactResult {
  ContactDate date = 0;
  ResultKind kind = ResultKind::NoReply;
  std::string text;  // at most ResultTextWidth bytes
  friend bool operator==(const ContactResult&, const ContactResult&) = default;
};

// Everything the side file holds for one employer. Texts are code page 437
// bytes, as the record's fields are, without padding.
struct ContactDetails {
  std::string email, phone, web, position, source;
  std::vector<ContactResult> results;  // newest first
  ContactStatus status = ContactStatus::Active;
  ContactDate pauseUntil = 0;
  ContactDate followUp = 0;
  std::string followUpNote;
  // True when nothing is set: such details take no body in the file.
  bool Empty() const;
  friend bool operator==(const ContactDetails&, const ContactDetails&) = default;
};

// The result entry goes in front of the others (they are newest first).
void AddResult(ContactDetails& details, ContactResult result);

// Why `email` is not an address local@domain of at most EmailWidth
// characters ("" when it is one, or empty). The domain needs a dot inside
// it; blanks, control characters and a second "@" are refused.
std::string EmailProblem(std::string_view email);
// `web` with "https://" put in front when it names no scheme; "" stays "".
std::string WithWebScheme(std::string_view web);

// The status rule of the weekly run: a stopped employer, or a paused one
// before the day its pause ends, is passed over.
bool IsPassedOver(ContactStatus status, ContactDate pauseUntil, ContactDate today);

// The owner check of a record (see the top of this file).
uint32_t OwnerCheck(const EmployerRecord& record);
// The same from the record's 343 bytes as stored.
uint32_t OwnerCheckOfBytes(std::span<const uint8_t, 343> record);
// The CRC-32 (polynomial 0xEDB88320, as zip and PNG use) of `bytes`.
uint32_t Crc32(std::span<const uint8_t> bytes);

// One copy of a slot's head, as read.
struct ContactHead {
  uint32_t sequence = 0;
  uint32_t owner = 0;
  uint32_t body = 0;
  ContactStatus status = ContactStatus::Active;
  ContactDate pauseUntil = 0;
  ContactDate followUp = 0;
  uint32_t bodyLength = 0;  // 0: not known
  friend bool operator==(const ContactHead&, const ContactHead&) = default;
};

// What the program holds of the side file between changes: the heads of
// every slot (read at set-up) and where the next body goes.
struct ContactHeads {
  // slots[n - 1]: the two copies of record n, each valid or not.
  struct Slot {
    ContactHead copy[2];
    bool valid[2] = {false, false};
    bool damaged = false;  // a copy was neither valid nor empty
    // The copy that counts for the employer now in the record, -1 for none:
    // the newer valid one when read, settled against the record by
    // DropStrayContacts and kept by every write.
    int current = -1;
  };
  std::vector<Slot> slots;
  bool loaded = false;
  uint32_t endOfFile = 0;  // where the next body is written; 0: no file yet
  bool damageReported = false;
};

// The head of record n that belongs to `owner` (see the top of this file),
// or nullptr: no entry, or one that belongs to another employer.
const ContactHead* HeadFor(const ContactHeads& heads, int16_t n, uint32_t owner);

// Reads the heads of every slot the file holds: a missing or empty file
// means no details. A slot whose copies are
// both damaged is reported once (62). Failures go to the file table's
// handler; after one the program goes on as if the file held nothing.
void LoadContactHeads(EmployerStore& store);

// Record n's details, when its entry belongs to `record`; nullopt when it
// has none (or has one of another employer, or a damaged one: reported once,
// 62). Status and follow-up come from the head, so they read without the
// body being read for details that hold nothing else.
std::optional<ContactDetails> ReadContact(EmployerStore& store, int16_t n,
                                          const EmployerRecord& record);

// The details of many records at once, with one read of the bodies; entry
// k belongs to numbers[k] and records[k] (nullopt as ReadContact would give).
std::vector<std::optional<ContactDetails>> ReadContacts(EmployerStore& store,
                                                        std::span<const int16_t> numbers,
                                                        std::span<const EmployerRecord> records);

// Details as they stand in a slot now, and the owner check of the employer
// they belong to.
struct OwnedContact {
  uint32_t owner = 0;
  ContactDetails details;
};

// The details that count now in the slots of `numbers` (the copies set-up
// settled against the records, and every write since), read with one read of
// the bodies, for a pass through numbers whose records are read later (the
// weekly run): the caller uses one only when its owner is the OwnerCheck of
// the record it reads. nullopt where a slot holds nothing.
std::vector<std::optional<OwnedContact>> ReadCurrentContacts(EmployerStore& store,
                                                             std::span<const int16_t> numbers);

// Whether any slot holds more than a status and a follow-up.
bool HasContactBodies(const ContactHeads& heads);

// A change of one slot: the details of the employer in `record` (Empty()
// details clear the slot).
struct ContactChange {
  int16_t number = 0;
  uint32_t owner = 0;
  ContactDetails details;
};

// Writes every change whole (see the top of this file): the bodies with one
// write at the end, one flush, the heads, one more flush. Returns false when
// the file could not be opened or written (the handler has said why); each
// slot then reads as before or as after its change.
bool WriteContacts(EmployerStore& store, std::span<const ContactChange> changes);

// WriteContacts for one record's details.
bool WriteContact(EmployerStore& store, int16_t n, const EmployerRecord& record,
                  const ContactDetails& details);

// Clears record n's slot (Delete), `record` being the employer whose
// entry it is: no details, results, status or follow-up. Writes nothing when
// the slot holds nothing for it.
bool ClearContact(EmployerStore& store, int16_t n, const EmployerRecord& record);

// Set-up's repair of the side file: every entry of a record beyond the file,
// of a record that carries the deleted mark, or whose owner check fails for
// the record in "employer.dat", is cleared (with one WriteContacts). Returns
// how many were dropped. Nothing else changes.
int DropStrayContacts(EmployerStore& store);

// Unused bodies of at least this many bytes, and more of them than of
// bodies in use, make set-up write the file afresh.
inline constexpr int64_t CompactAtUnusedBytes = 1 << 20;

// The bytes of the bodies the copies that count use, and of the bodies
// nothing uses any more (a body of unknown length counted up to the next
// body any copy names, so the unused ones are never counted too high).
struct ContactFileUse {
  int64_t used = 0;
  int64_t unused = 0;
};
ContactFileUse ContactBodiesInUse(const ContactHeads& heads);
// Whether set-up is to write the file afresh (see the top of this file).
bool ContactsWantCompacting(const ContactHeads& heads);

// Writes "contacts.dat" afresh with only what counts now (see the top of
// this file) and holds its new heads. A damaged entry is left out (and
// reported once, 62). Housekeeping, so a failure (a full disk, a file that
// may not be written) reports nothing: the old file stays as it was, in
// use, and the next set-up tries again. Returns whether the new file is in
// place.
bool CompactContacts(EmployerStore& store);

// A follow-up that is due.
struct DueFollowUp {
  int16_t number = 0;
  ContactDate date = 0;
};

// The follow-ups dated `today` or earlier, in record-number order (the
// copies that count; set-up's repair has settled them against the records).
// The notes are read by ReadContact when they are shown.
std::vector<DueFollowUp> DueFollowUps(const ContactHeads& heads, ContactDate today);

}  // namespace records
