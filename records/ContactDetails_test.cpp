// SPDX-License-Identifier: MIT
// "contacts.dat" on real files: its layout, reuse of record numbers, the
// owner check and set-up's repair, damage, a stop between the writes of a
// change, and the checks of the fields and of the status.
#include "records/ContactDetails.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "tests/support/Employers.h"
#include "tests/support/TempDir.h"

namespace records {
namespace {

namespace fs = std::filesystem;
using platform::ErrorAction;
using platform::ErrorCode;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;
using testing_support::WriteText;

constexpr int64_t SlotAt(int n) { return 64 + int64_t{n - 1} * 64; }
constexpr int64_t BodiesAt = 2097152;

uint32_t Get32(const std::vector<uint8_t>& bytes, int64_t at) {
  const auto i = static_cast<std::size_t>(at);
  return uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 | uint32_t{bytes[i + 2]} << 16 |
         uint32_t{bytes[i + 3]} << 24;
}

EmployerRecord Employer(const std::string& company, const std::string& personnel = "Hiring") {
  return testing_support::Employer('L', 2, personnel, company, "", "", "", "");
}

ContactDetails Full(const std::string& tag) {
  ContactDetails details;
  details.email = "jobs@" + tag + ".example";
  details.phone = "555-0100";
  details.web = "https://" + tag + ".example/careers";
  details.position = "machinist";
  details.source = "newspaper";
  details.results = {{20261215, ResultKind::Interview, "with " + tag},
                     {20261201, ResultKind::Acknowledged, "letter came back"}};
  details.status = ContactStatus::Pause;
  details.pauseUntil = 20270115;
  details.followUp = 20261230;
  details.followUpNote = "call back after the interview";
  return details;
}

// A data directory with `count` employers, set up as the programs do.
struct ContactFileTest : ::testing::Test {
  TempDir dir;
  std::vector<ErrorCode> codes;
  platform::FileTable files{[this](ErrorCode code) {
    codes.push_back(code);
    return ErrorAction::ContinueNext;
  }};
  std::unique_ptr<EmployerStore> store;
  std::vector<EmployerRecord> employers;

  fs::path File() const { return dir.path() / "contacts.dat"; }

  void Build(int count) {
    WriteText(dir.path() / "deleted.rec", " 0 \r\n");
    for (int n = 1; n <= count; ++n) employers.push_back(Employer("Company " + std::to_string(n)));
    Restart();
    for (int n = 1; n <= count; ++n)
      ASSERT_TRUE(WriteEmployer(*store, static_cast<int16_t>(n), employers[n - 1]));
    store->recordCount = static_cast<int16_t>(count);
  }
  // Closes everything and sets the directory up again, as a new start.
  void Restart() {
    files.CloseAll();
    store = std::make_unique<EmployerStore>(files, dir.Prefix());
    ASSERT_TRUE(SetUpDataFiles(*store));
  }
  std::optional<ContactDetails> Read(int n) {
    return ReadContact(*store, static_cast<int16_t>(n), employers[static_cast<std::size_t>(n) - 1]);
  }
  void Write(int n, const ContactDetails& details) {
    ASSERT_TRUE(WriteContact(*store, static_cast<int16_t>(n),
                             employers[static_cast<std::size_t>(n) - 1], details));
  }
};

TEST_F(ContactFileTest, MissingFileMeansNoDetailsAndIsCreatedByTheFirstChange) {
  Build(3);
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_FALSE(Read(1));
  EXPECT_TRUE(DueFollowUps(store->contacts, 20991231).empty());
  WriteBytes(File(), {});  // an empty file is no details either
  Restart();
  EXPECT_FALSE(Read(2));
  Write(2, Full("two"));
  EXPECT_EQ(Read(2), Full("two"));
  EXPECT_TRUE(codes.empty()) << ::testing::PrintToString(codes);
}

TEST_F(ContactFileTest, LayoutOfHeadsAndBodies) {
  Build(5);
  Write(5, Full("five"));
  const std::vector<uint8_t> bytes = ReadBytes(File());
  ASSERT_GT(bytes.size(), static_cast<std::size_t>(BodiesAt));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "FLCONT01");
  // Slot 5's first copy: sequence 1, the owner, the body at the start of
  // the bodies, status 1 (pause), its date, the follow-up, the check.
  const int64_t head = SlotAt(5);
  EXPECT_EQ(Get32(bytes, head), 1u);
  EXPECT_EQ(Get32(bytes, head + 4), OwnerCheck(employers[4]));
  EXPECT_EQ(Get32(bytes, head + 8), static_cast<uint32_t>(BodiesAt));
  EXPECT_EQ(bytes[static_cast<std::size_t>(head + 12)], 1);
  EXPECT_EQ(Get32(bytes, head + 16), 20270115u);
  EXPECT_EQ(Get32(bytes, head + 20), 20261230u);
  EXPECT_EQ(Get32(bytes, head + 24), bytes.size() - BodiesAt);  // the body's length
  EXPECT_EQ(Get32(bytes, head + 28),
            Crc32(std::span(bytes).subspan(static_cast<std::size_t>(head), 28)));
  for (int64_t i = SlotAt(5) + 32; i < SlotAt(6); ++i)
    EXPECT_EQ(bytes[static_cast<std::size_t>(i)], 0);
  // The body: its length, version 1, the e-mail as a 16-bit length and its
  // bytes, ..., the check over length and content.
  const uint32_t length = Get32(bytes, BodiesAt);
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(BodiesAt) + 8 + length);
  EXPECT_EQ(bytes[BodiesAt + 4], 1);
  EXPECT_EQ(bytes[BodiesAt + 5], Full("five").email.size());
  EXPECT_EQ(std::string(bytes.begin() + BodiesAt + 7, bytes.begin() + BodiesAt + 7 + 17),
            "jobs@five.example");
  EXPECT_EQ(Get32(bytes, BodiesAt + 4 + length),
            Crc32(std::span(bytes).subspan(static_cast<std::size_t>(BodiesAt), 4 + length)));
  // The next change goes to the second copy, the body after the first one.
  ContactDetails changed = Full("five");
  changed.phone = "555-0199";
  Write(5, changed);
  const std::vector<uint8_t> after = ReadBytes(File());
  EXPECT_EQ(Get32(after, head + 32), 2u);
  EXPECT_EQ(Get32(after, head + 32 + 8), static_cast<uint32_t>(BodiesAt) + 8 + length);
  EXPECT_EQ(Get32(after, head), 1u);  // the first copy as it was
  Restart();
  EXPECT_EQ(Read(5), changed);
}

TEST_F(ContactFileTest, EveryFieldSurvivesANewStartAndStatusAloneTakesNoBody) {
  Build(4);
  ContactDetails statusOnly;
  statusOnly.status = ContactStatus::Stop;
  Write(1, Full("one"));
  Write(3, statusOnly);
  const auto sizeWithOne = fs::file_size(File());
  Write(4, statusOnly);
  EXPECT_EQ(fs::file_size(File()), sizeWithOne);
  Restart();
  EXPECT_EQ(Read(1), Full("one"));
  EXPECT_FALSE(Read(2));
  EXPECT_EQ(Read(3), statusOnly);
  // Texts longer than their fields are cut, as the record's are.
  ContactDetails longer;
  longer.phone = std::string(40, '5');
  longer.results = {{20260101, ResultKind::Hired, std::string(90, 'x')}};
  Write(2, longer);
  Restart();
  ASSERT_TRUE(Read(2));
  EXPECT_EQ(Read(2)->phone, std::string(PhoneWidth, '5'));
  EXPECT_EQ(Read(2)->results.at(0).text, std::string(ResultTextWidth, 'x'));
}

TEST_F(ContactFileTest, DeleteClearsTheSlotAndANewRecordThereStartsWithNothing) {
  Build(3);
  Write(2, Full("two"));
  EmployerRecord record = employers[1];
  MarkDeleted(*store, 2, record);
  EXPECT_FALSE(Read(2));
  // The next Add takes slot 2 for another employer.
  employers[1] = Employer("Newcomer");
  ASSERT_TRUE(WriteEmployer(*store, 2, employers[1]));
  EXPECT_FALSE(Read(2));
  Restart();
  EXPECT_FALSE(Read(2));
  // Even the old employer typed in again gets nothing back.
  employers[1] = Employer("Company 2");
  ASSERT_TRUE(WriteEmployer(*store, 2, employers[1]));
  Restart();
  EXPECT_FALSE(Read(2));
  EXPECT_TRUE(codes.empty()) << ::testing::PrintToString(codes);
}

// Entries whose record changed under another program, or was deleted
// without the slot being cleared (a stop between the two writes), are
// neither shown nor used; set-up drops them and nothing else.
TEST_F(ContactFileTest, SetUpDropsEntriesWhoseOwnerCheckFails) {
  Build(6);
  for (int n = 1; n <= 6; ++n) Write(n, Full("e" + std::to_string(n)));
  // 2: reused by a program that does not keep the side file; 3: deleted
  // mark only; 4: the note and the history changed (still the employer);
  // 6: the record file cut short behind 5.
  employers[1] = Employer("Someone Else");
  ASSERT_TRUE(WriteEmployer(*store, 2, employers[1]));
  EXPECT_FALSE(Read(2));
  EmployerRecord deleted = employers[2];
  deleted.code = DeletedMark;
  deleted.week = 0;
  ASSERT_TRUE(WriteEmployer(*store, 3, deleted));
  employers[3].note = FitField("a new note", NoteWidth);
  employers[3].history = FitField("12-26", HistoryWidth);
  ASSERT_TRUE(WriteEmployer(*store, 4, employers[3]));
  files.CloseAll();
  fs::resize_file(dir.path() / "employer.dat", 5 * RecordLength);
  const std::vector<uint8_t> before = ReadBytes(dir.path() / "employer.dat");

  WriteText(dir.path() / "deleted.rec", " 0 \r\n");
  store = std::make_unique<EmployerStore>(files, dir.Prefix());
  LoadDeletedList(*store);
  OpenEmployerFile(*store);
  LoadContactHeads(*store);
  EXPECT_EQ(DropStrayContacts(*store), 3);
  EXPECT_EQ(DropStrayContacts(*store), 0);
  EXPECT_EQ(Read(1), Full("e1"));
  EXPECT_FALSE(Read(2));
  EXPECT_FALSE(Read(3));
  EXPECT_EQ(Read(4), Full("e4"));
  EXPECT_EQ(Read(5), Full("e5"));
  // A later employer of slot 6, even the same one again, starts empty.
  ASSERT_TRUE(WriteEmployer(*store, 6, employers[5]));
  store->recordCount = 6;
  EXPECT_FALSE(Read(6));
  files.CloseAll();
  std::vector<uint8_t> after = ReadBytes(dir.path() / "employer.dat");
  after.resize(before.size());
  EXPECT_EQ(after, before);  // the records themselves untouched
  EXPECT_TRUE(codes.empty()) << ::testing::PrintToString(codes);
}

// A stop between the write of the details and the write of the record in
// Edit (the address changed): the details as they were still belong to the
// record as it was.
TEST_F(ContactFileTest, OlderCopyCountsWhileTheRecordIsStillTheOldOne) {
  Build(2);
  Write(1, Full("before"));
  EmployerRecord renamed = Employer("Company 1 Incorporated");
  ASSERT_TRUE(WriteContact(*store, 1, renamed, Full("after")));
  Restart();  // the record was never written
  EXPECT_EQ(Read(1), Full("before"));
  // The record written as well: the new copy counts.
  ASSERT_TRUE(WriteEmployer(*store, 1, renamed));
  employers[0] = renamed;
  Restart();
  EXPECT_EQ(Read(1), Full("after"));
}

TEST_F(ContactFileTest, DamagedEntriesAloneAreLostAndReportedOnce) {
  Build(4);
  for (int n = 1; n <= 4; ++n) Write(n, Full("e" + std::to_string(n)));
  ContactDetails second = Full("e2");
  second.phone = "555-0222";
  Write(2, second);
  std::vector<uint8_t> bytes = ReadBytes(File());
  bytes[static_cast<std::size_t>(SlotAt(1) + 5)] ^= 0x40;  // 1: its only copy
  bytes[static_cast<std::size_t>(SlotAt(3) + 5)] ^= 0x40;  // 3: same
  // 2's newer body (the last one): its check fails; the older copy reads.
  bytes[bytes.size() - 20] ^= 0x01;
  WriteBytes(File(), bytes);
  codes.clear();
  Restart();
  EXPECT_EQ(codes, std::vector<ErrorCode>{62});
  EXPECT_FALSE(Read(1));
  EXPECT_FALSE(Read(3));
  EXPECT_EQ(Read(2), Full("e2"));
  EXPECT_EQ(Read(4), Full("e4"));
  EXPECT_EQ(codes, std::vector<ErrorCode>{62});  // once in the run
  // A new change of a damaged slot is whole again.
  Write(1, Full("again"));
  Restart();
  EXPECT_EQ(Read(1), Full("again"));
}

TEST_F(ContactFileTest, AHeadCutShortByAStopLeavesTheEntryAsBefore) {
  Build(2);
  Write(1, Full("old"));
  const std::vector<uint8_t> old = ReadBytes(File());
  ContactDetails changed = Full("new");
  Write(1, changed);
  const std::vector<uint8_t> whole = ReadBytes(File());
  // Each moment of the change: the body partly or wholly written (the head
  // not yet), or the head of the second copy written part way.
  std::vector<std::vector<uint8_t>> moments;
  for (std::size_t cut = old.size(); cut < whole.size(); cut += 37) {
    std::vector<uint8_t> m = whole;
    m.resize(cut);
    for (int i = 0; i < 32; ++i) m[static_cast<std::size_t>(SlotAt(1) + 32 + i)] = 0;
    moments.push_back(m);
  }
  for (int written = 0; written < 32; ++written) {
    std::vector<uint8_t> m = whole;
    for (int i = written; i < 32; ++i) m[static_cast<std::size_t>(SlotAt(1) + 32 + i)] = 0;
    moments.push_back(m);
  }
  for (const std::vector<uint8_t>& m : moments) {
    WriteBytes(File(), m);
    codes.clear();
    Restart();
    const std::optional<ContactDetails> read = Read(1);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read == Full("old") || *read == changed);
    EXPECT_TRUE(codes.empty()) << ::testing::PrintToString(codes);
  }
}

TEST_F(ContactFileTest, ManyChangesAtOnceAndFollowUpsDue) {
  Build(40);
  std::vector<ContactChange> changes;
  for (int n = 1; n <= 40; ++n) {
    ContactDetails details = Full("e" + std::to_string(n));
    details.followUp = n % 3 == 0 ? 20261231 : (n % 3 == 1 ? 20270101 : 0);
    changes.push_back({static_cast<int16_t>(n), OwnerCheck(employers[n - 1]), details});
  }
  ASSERT_TRUE(WriteContacts(*store, changes));
  Restart();
  std::vector<int16_t> numbers;
  for (int n = 40; n >= 1; --n) numbers.push_back(static_cast<int16_t>(n));
  std::vector<EmployerRecord> owners(employers.rbegin(), employers.rend());
  const auto all = ReadContacts(*store, numbers, owners);
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    ASSERT_TRUE(all[k]);
    EXPECT_EQ(*all[k], changes[static_cast<std::size_t>(numbers[k]) - 1].details);
  }
  const std::vector<DueFollowUp> due = DueFollowUps(store->contacts, 20261231);
  ASSERT_EQ(due.size(), 13u);
  EXPECT_EQ(due.front().number, 3);
  EXPECT_EQ(due.back().number, 39);
  EXPECT_EQ(DueFollowUps(store->contacts, 20270101).size(), 27u);
}

// Details large enough that a few dozen changes leave a mebibyte of bodies
// behind: every field full and 200 results.
ContactDetails Large(const std::string& tag) {
  ContactDetails details = Full(tag);
  details.email = std::string(230, 'e') + "@" + tag + ".example";
  details.web = "https://" + tag + ".example/" + std::string(150, 'w');
  for (int r = 0; r < 200; ++r) {
    details.results.push_back(
        {20260101 + r % 28, ResultKind::NoReply, std::string(70, static_cast<char>('a' + r % 26))});
  }
  return details;
}

bool HasLeftovers(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(".ferlint-")) return true;
  }
  return false;
}

// Sets bytes 24..27 (the body's length) of every head copy to 0, as a file
// written before the length was kept has them, with their checks made good.
void ForgetBodyLengths(std::vector<uint8_t>& bytes) {
  for (int64_t at = 64; at < BodiesAt && at + 32 <= static_cast<int64_t>(bytes.size()); at += 32) {
    const auto i = static_cast<std::size_t>(at);
    if (std::all_of(bytes.begin() + at, bytes.begin() + at + 32, [](uint8_t b) { return b == 0; }))
      continue;
    std::fill(bytes.begin() + at + 24, bytes.begin() + at + 28, 0);
    const uint32_t check = Crc32(std::span(bytes).subspan(i, 28));
    for (int k = 0; k < 4; ++k)
      bytes[i + 28 + static_cast<std::size_t>(k)] = static_cast<uint8_t>(check >> (8 * k));
  }
}

// The whole state of the details as the programs see it: every employer's
// details, and record 3's as they stand for the record renamed but not yet
// written.
struct ContactFileTestState {
  std::vector<std::optional<ContactDetails>> read;
  std::optional<ContactDetails> renamed;
  friend bool operator==(const ContactFileTestState&, const ContactFileTestState&) = default;
  // Which entries are set, and a mark of each one, when a comparison fails.
  friend void PrintTo(const ContactFileTestState& s, std::ostream* out) {
    for (const std::optional<ContactDetails>& d : s.read)
      *out << (d ? "[" + d->email.substr(d->email.size() > 20 ? d->email.size() - 20 : 0) + "]"
                 : "[-]");
    *out << " renamed " << (s.renamed ? s.renamed->email : "-");
  }
};

// Bodies no entry uses any more: under the threshold the file stays as it
// is; past it set-up writes it afresh with only what counts (the newer or
// the older copy, a status alone, nothing of a cleared slot), every entry
// reading as before, and the file goes on taking changes.
TEST_F(ContactFileTest, SetUpWritesTheFileAfreshWhenMostOfItIsUnused) {
  Build(6);
  const EmployerRecord renamed = Employer("Company 3 Renamed");
  auto state = [&] {
    ContactFileTestState s;
    for (int n = 1; n <= 6; ++n) s.read.push_back(Read(n));
    s.renamed = ReadContact(*store, 3, renamed);
    return s;
  };
  Write(1, Large("one"));
  ContactDetails stopped;
  stopped.status = ContactStatus::Stop;
  Write(2, stopped);
  Write(3, Full("three"));
  ASSERT_TRUE(WriteContact(*store, 3, renamed, Full("renamed")));  // the record never written
  Write(4, Full("four"));
  ASSERT_TRUE(ClearContact(*store, 4, employers[3]));
  for (int k = 0; k < 20; ++k) Write(5, Large("five" + std::to_string(k)));
  // 19 large bodies left behind: fewer than a mebibyte.
  std::vector<uint8_t> before = ReadBytes(File());
  Restart();
  const ContactFileTestState small = state();
  EXPECT_EQ(ReadBytes(File()), before) << "written afresh under the threshold";
  EXPECT_FALSE(ContactsWantCompacting(store->contacts));

  // Many more changes, all in one write (each leaves its body behind).
  std::vector<ContactChange> changes;
  for (int k = 0; k < 60; ++k)
    changes.push_back({5, OwnerCheck(employers[4]), Large("again" + std::to_string(k))});
  ASSERT_TRUE(WriteContacts(*store, changes));
  EXPECT_TRUE(ContactsWantCompacting(store->contacts));
  ContactFileTestState expected = small;
  expected.read[4] = Large("again59");
  EXPECT_EQ(state(), expected);
  // As a file written before the bodies' lengths were kept.
  before = ReadBytes(File());
  ForgetBodyLengths(before);
  WriteBytes(File(), before);
  Restart();
  // Record 3 was never renamed: the copy written for the renamed employer
  // is no part of the new file.
  expected.renamed.reset();
  EXPECT_EQ(state(), expected);
  const std::vector<uint8_t> after = ReadBytes(File());
  const ContactFileUse use = ContactBodiesInUse(store->contacts);
  EXPECT_EQ(use.unused, 0);
  EXPECT_EQ(after.size(), static_cast<std::size_t>(BodiesAt + use.used));
  EXPECT_LT(after.size(), before.size() - (1u << 20));
  for (int n = 1; n <= 6; ++n) {
    // One copy per slot, the second zero.
    const auto second = after.begin() + SlotAt(n) + 32;
    EXPECT_TRUE(std::all_of(second, second + 32, [](uint8_t b) { return b == 0; })) << "slot " << n;
  }
  EXPECT_NE(Get32(after, SlotAt(5) + 24), 0u) << "the length kept again";
  EXPECT_FALSE(HasLeftovers(dir.path()));
  EXPECT_TRUE(codes.empty()) << ::testing::PrintToString(codes);
  // Read afresh from the new file, and changed again.
  Restart();
  EXPECT_EQ(state(), expected);
  Write(6, Full("six"));
  Write(3, Full("three again"));  // the record as it is, its older copy
  expected.read[5] = Full("six");
  expected.read[2] = Full("three again");
  Restart();
  EXPECT_EQ(state(), expected);
  EXPECT_GT(ReadBytes(File()).size(), after.size());
  EXPECT_TRUE(codes.empty()) << ::testing::PrintToString(codes);
}

// The new file cannot be written whole (here: larger than the process may
// write): nothing is reported, the old file stays as it was and in use, and
// the next set-up that can write it does.
TEST_F(ContactFileTest, AFailedRewriteLeavesTheOldFileInUse) {
  Build(3);
  Write(1, Full("one"));
  std::vector<ContactChange> changes;
  for (int k = 0; k < 80; ++k)
    changes.push_back({2, OwnerCheck(employers[1]), Large("two" + std::to_string(k))});
  ASSERT_TRUE(WriteContacts(*store, changes));
  const std::vector<uint8_t> before = ReadBytes(File());
  {
    struct Limit {
      rlimit was{};
      void (*handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
      Limit() {
        ::getrlimit(RLIMIT_FSIZE, &was);
        rlimit small = was;
        small.rlim_cur = static_cast<rlim_t>(BodiesAt + 4096);
        ::setrlimit(RLIMIT_FSIZE, &small);
      }
      ~Limit() {
        ::setrlimit(RLIMIT_FSIZE, &was);
        ::signal(SIGXFSZ, handler);
      }
    } limit;
    Restart();
    EXPECT_TRUE(codes.empty()) << ::testing::PrintToString(codes);
    EXPECT_EQ(ReadBytes(File()), before);
    EXPECT_FALSE(HasLeftovers(dir.path()));
    EXPECT_EQ(Read(1), Full("one"));
    EXPECT_EQ(Read(2), Large("two79"));
  }
  // Still in use: a change is written to it.
  Write(3, Full("three"));
  EXPECT_GT(ReadBytes(File()).size(), before.size());
  Restart();
  EXPECT_LT(ReadBytes(File()).size(), before.size());
  EXPECT_EQ(Read(1), Full("one"));
  EXPECT_EQ(Read(2), Large("two79"));
  EXPECT_EQ(Read(3), Full("three"));
  EXPECT_TRUE(codes.empty()) << ::testing::PrintToString(codes);
}

TEST(ContactChecks, EmailAddresses) {
  const struct {
    std::string email;
    bool good;
  } cases[] = {
      {"", true},
      {"jobs@example.com", true},
      {"first.last+cv@mail.example.co.uk", true},
      {"a@b.c", true},
      {"jobs", false},
      {"jobs@", false},
      {"@example.com", false},
      {"jobs@@example.com", false},
      {"jo bs@example.com", false},
      {"jobs@example", false},
      {"jobs@example.", false},
      {"jobs@.example.com", false},
      {"jobs@exa..mple.com", false},
      {".jobs@example.com", false},
      {"jobs.@example.com", false},
      {"jobs@example.com\x01", false},
      {"j\x82obs@example.com", false},
      {"<jobs@example.com>", false},
      {std::string(242, 'a') + "@example.com", true},
      {std::string(243, 'a') + "@example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(EmailProblem(c.email).empty(), c.good) << c.email;
}

TEST(ContactChecks, WebAddressesGetASchemeAndDatesAreRealDays) {
  EXPECT_EQ(WithWebScheme("example.com/jobs"), "https://example.com/jobs");
  EXPECT_EQ(WithWebScheme("  http://example.com "), "http://example.com");
  EXPECT_EQ(WithWebScheme("https://example.com"), "https://example.com");
  EXPECT_EQ(WithWebScheme("example.com/?next=://x"), "https://example.com/?next=://x");
  EXPECT_EQ(WithWebScheme(""), "");
  EXPECT_EQ(WithWebScheme(std::string(199, 'w')).size(), WebWidth);

  EXPECT_EQ(DateFromIso("2027-02-28"), 20270228);
  EXPECT_EQ(DateFromIso("2028-02-29"), 20280229);
  EXPECT_EQ(DateFromIso("2000-02-29"), 20000229);
  for (const char* bad : {"2027-02-29", "1900-02-29", "2027-13-01", "2027-00-10", "2027-04-31",
                          "27-01-01", "2027/01/01", "2027-1-01", "1582-12-31", ""}) {
    EXPECT_FALSE(DateFromIso(bad)) << bad;
  }
  EXPECT_EQ(DateIso(20270105), "2027-01-05");
  EXPECT_EQ(DateIso(0), "");
  EXPECT_EQ(DateFromDateText("12-31-2026"), 20261231);
}

TEST(ContactChecks, StatusRuleAndResults) {
  const struct {
    ContactStatus status;
    ContactDate pauseUntil, today;
    bool passedOver;
  } cases[] = {
      {ContactStatus::Active, 0, 20261231, false},
      {ContactStatus::Stop, 0, 20261231, true},
      {ContactStatus::Pause, 20270105, 20261231, true},
      {ContactStatus::Pause, 20270105, 20270104, true},
      {ContactStatus::Pause, 20270105, 20270105, false},  // the pause ends on its date
      {ContactStatus::Pause, 20270105, 20270301, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPassedOver(c.status, c.pauseUntil, c.today), c.passedOver)
        << static_cast<int>(c.status) << " " << c.pauseUntil << " " << c.today;
  }
  for (int k = 0; k < ResultKindCount; ++k) {
    const auto kind = static_cast<ResultKind>(k);
    EXPECT_EQ(ResultFromName(ResultName(kind)), kind);
    EXPECT_EQ(ResultOffersStop(kind),
              kind == ResultKind::Hired || kind == ResultKind::DoNotContact);
  }
  EXPECT_EQ(ResultFromName(" Do Not Contact "), ResultKind::DoNotContact);
  EXPECT_FALSE(ResultFromName("maybe"));
  ContactDetails details;
  AddResult(details, {20261201, ResultKind::NoReply, "first"});
  AddResult(details, {20261220, ResultKind::Rejected, "second"});
  EXPECT_EQ(details.results.front().text, "second");
}

}  // namespace
}  // namespace records
