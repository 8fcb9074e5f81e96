// SPDX-License-Identifier: MIT
// Crash test: a scripted session of the real program (adds, an edit, deletes,
// an extraction run and Quit, then a second run that adds, deletes, extracts
// and quits again) is killed with SIGKILL, and what it leaves must be whole:
// the state of the data directory is the state after some prefix of the
// session's file operations (each record of "employer.dat" either its old or
// its new bytes, the file a whole number of 343-byte records; "deleted.rec"
// and the merge file either the old or the new complete file; each index
// file one of the lists it was appended to (or, at its first append, just
// created and still empty), so even in length and with no number written
// twice). Then the program must start on what is left and
// work: a new record goes into a free slot (never onto a record in use),
// every other record keeps its bytes, and every number "deleted.rec" lists
// names a record marked deleted; and once set-up has run, every live
// employer is named by the index file of its code and week (set-up files
// the ones a kill left out). The loader is killed the same way during its
// commit (LoaderCrash).
//
// Kills land at every step of the session (the program driven key by key,
// killed as soon as a step's file operation is done) and at random moments
// of the session typed ahead at full speed: a few in the normal run, 300
// with FERLINT_LONG=1 (FERLINT_SEED picks the random sequence). After each
// restart every live employer's history holds the day exactly when the log
// has its row of the day.
//
// The program runs on a pseudo-terminal driven from here, on 15 June 1987
// (cycle week 4, week of the quarter 2).
//
// The contact details file is killed the same way while a process of the
// test's own changes the details of every employer over and over, a
// generation at a time and writes the file afresh after each round
// (ContactCrash): every entry must read as one whole generation, the one
// before the kill or the one it was writing, the file must show no damage,
// and an unfinished new file is gone after set-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/WorkLog.h"
#include "records/ContactDetails.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"
#include "records/History.h"
#include "records/IndexFiles.h"
#include "records/Journal.h"
#include "tests/support/Pty.h"
#include "tests/support/RealProgram.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using records::EmployerRecord;
using Files = std::map<std::string, std::vector<uint8_t>>;

const Date Day{1987, 6, 15};

bool LongMode() {
  const char* value = std::getenv("FERLINT_LONG");
  return value != nullptr && std::string(value) == "1";
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

EmployerRecord Plain(char code, int16_t week, const std::string& personnel,
                     const std::string& company) {
  return Employer(code, week, personnel, company, "", "", "", "");
}

const EmployerRecord BaseOne =
    Employer('L', 4, "Base One", "One Co", "", "1 First St", "Alpha, AL 35004", "base");
const EmployerRecord BaseTwo =
    Deleted(Employer('L', 4, "Base Two", "Two Co", "", "2 Second St", "Beta, AK 99501", ""));
const EmployerRecord BaseThree =
    Employer('D', 2, "Base Three", "Three Co", "", "3 Third St", "Gamma, AZ 85001", "");
const EmployerRecord NewOne = Plain('L', 4, "New One", "New Co");
const EmployerRecord NewTwo = Plain('D', 2, "New Two", "Two Ltd");
const EmployerRecord NewThree = Plain('C', 4, "New Three", "Three Inc");
const EmployerRecord NewFour = Plain('L', 4, "New Four", "Four Co");
const EmployerRecord Restarted = Plain('L', 4, "Restart", "Again Co");
EmployerRecord EditedThree() {
  EmployerRecord record = BaseThree;
  record.personnel = records::FitField("Edited Three", 42);
  return record;
}

// The contact details the session starts with: Base One's (deleted in the
// first run, its slot taken by New Four in the second), Base Three's (kept
// through its Edit), and an entry of Base Two's that a program not keeping
// the file left in the slot of the deleted record (taken by New One). Only
// fields the log does not show, except for employers never sent.
records::ContactDetails StartingDetails(const std::string& tag, bool reached) {
  records::ContactDetails details;
  if (reached) {
    details.email = "jobs@" + tag + ".example";
    details.phone = "555-0100";
    details.position = "machinist";
  }
  details.source = "newspaper " + tag;
  details.results = {{19870601, records::ResultKind::Acknowledged, "letter from " + tag}};
  details.followUp = 19871231;
  details.followUpNote = "call " + tag;
  return details;
}
const records::ContactDetails DetailsOne = StartingDetails("one", true);
const records::ContactDetails DetailsTwo = StartingDetails("two", true);
const records::ContactDetails DetailsThree = StartingDetails("three", false);

// The keys of one new record from the Add question to the final answer.
std::string NewRecordKeys(const std::string& code, const EmployerRecord& record) {
  std::string keys = "y\r" + code + "\r";
  if (record.code == 'L' || record.code == 'D') keys += "\r";
  keys += std::string(records::WithoutTrailingBlanks(record.personnel)) + "\r" +
          std::string(records::WithoutTrailingBlanks(record.company)) + "\r\r\r\r\ry";
  return keys;
}

// One file operation of the session: a record written, a list appended, a
// file put in place.
struct Step {
  std::string file;
  int slot = 0;                // employer.dat: the record number written
  EmployerRecord record;       // ... and its new bytes
  std::vector<uint8_t> bytes;  // any other file: its whole new content
};

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FixedDateAvailable()) GTEST_SKIP() << "libfaketime or the program is missing";
    BuildSession();
  }

  fs::path Data() const { return data_->path(); }

  // The data directory emptied and given the files the session starts from.
  void FreshData() {
    for (const fs::path& dir : {Data(), work_->path()}) {
      for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    }
    WriteEmployers(Data() / "employer.dat", {BaseOne, BaseTwo, BaseThree});
    WriteText(Data() / "deleted.rec", DeletedRecText({2}));
    WriteIndex(Data() / LocalIndexName(4), {1});
    WriteIndex(Data() / DistantIndexName(2), {3});
    platform::FileTable files;
    records::EmployerStore store(files, data_->Prefix());
    const std::vector<records::ContactChange> details = {
        {1, records::OwnerCheck(BaseOne), DetailsOne},
        {2, records::OwnerCheck(BaseTwo), DetailsTwo},
        {3, records::OwnerCheck(BaseThree), DetailsThree}};
    ASSERT_TRUE(records::WriteContacts(store, details));
  }

  std::vector<std::string> Arguments() const { return {ProgramPath(), data_->Prefix()}; }
  std::vector<std::string> Environment() const {
    std::vector<std::string> environment = FixedDateEnvironment(Day);
    environment.push_back("TERM=xterm-256color");
    return environment;
  }
  std::unique_ptr<PtyProgram> Run() {
    return std::make_unique<PtyProgram>(ProgramPath(), Arguments(), Environment());
  }

  // The two runs' keys and the file operations they make, in order.
  void BuildSession() {
    data_ = std::make_unique<TempDir>();
    work_ = std::make_unique<TempDir>();
    const std::string merge1 = Data() / "merge1.txt";
    const std::string merge2 = Data() / "merge2.txt";
    const std::string merge3 = Data() / "merge3.txt";
    keys_[0] = "x\r\r" + NewRecordKeys("", NewOne) + "\r" + NewRecordKeys("d", NewTwo) + "\r" +
               NewRecordKeys("c", NewThree) + "\r" + "n\r" +
               "3\r\x19"
               "Edited Three\r\r\r\r\r\ry\r0\r" +  // Edit 3
               "1\ry\r0\r" +                       // Delete 1
               merge1 +
               "\r" + (work_->path() / "labels1").string() + "\rn\r5\r";
    keys_[1] = "x\r\r" + NewRecordKeys("", NewFour) + "\r" + "n\r0\r" + "5\ry\r0\r" + merge2 +
               "\r" + (work_->path() / "labels2").string() + "\rn\r5\r";
    restartKeys_ = "x\r\r" + NewRecordKeys("", Restarted) + "\r" + "n\r0\r0\r" + merge3 + "\r" +
                   (work_->path() / "labels3").string() + "\rn\r5\r";

    auto merge = [](std::initializer_list<EmployerRecord> records) {
      std::string text;
      for (const EmployerRecord& record : records) text += ExpectedMergeLine(record);
      return Bytes(text);
    };
    const std::string firstLog = ExpectedLogHeader() + ExpectedLogRow(Day, 2, NewOne) +
                                 ExpectedLogRow(Day, 3, EditedThree()) +
                                 ExpectedLogRow(Day, 4, NewTwo);
    // Each new record's index entry follows its record.
    steps_ = {
        {"employer.dat", 2, NewOne, {}},
        {LocalIndexName(4), 0, {}, IndexBytes({1, 2})},
        {"employer.dat", 4, NewTwo, {}},
        {DistantIndexName(2), 0, {}, IndexBytes({3, 4})},
        {"employer.dat", 5, NewThree, {}},
        {"contract.or", 0, {}, IndexBytes({5})},
        {"employer.dat", 3, EditedThree(), {}},
        {"employer.dat", 1, Deleted(BaseOne), {}},
        {"merge1.txt", 0, {}, merge({NewOne, EditedThree(), NewTwo})},
        // What the run sent, recorded once both its files are closed: the
        // log first, then the histories (one entry of the journal).
        {"worklog.csv", 0, {}, Bytes(firstLog)},
        {"employer.dat", 2, AppliedOn(NewOne, Day), {}},
        {"employer.dat", 3, AppliedOn(EditedThree(), Day), {}},
        {"employer.dat", 4, AppliedOn(NewTwo, Day), {}},
        {"deleted.rec", 0, {}, Bytes(DeletedRecText({1}))},
        // The second run, the same day: record 1 is listed twice but sent
        // once; the others hold today's date already and are logged.
        {"employer.dat", 1, NewFour, {}},
        {LocalIndexName(4), 0, {}, IndexBytes({1, 2, 1})},
        {"employer.dat", 5, Deleted(NewThree), {}},
        {"merge2.txt", 0, {}, merge({NewFour, NewOne, EditedThree(), NewTwo})},
        {"worklog.csv", 0, {}, Bytes(firstLog + ExpectedLogRow(Day, 1, NewFour))},
        {"employer.dat", 1, AppliedOn(NewFour, Day), {}},
        {"deleted.rec", 0, {}, Bytes(DeletedRecText({5}))},
    };
    firstRunSteps_ = 14;
  }

  // The data files after the first `count` steps.
  Files StateAfter(std::size_t count) const {
    Files files;
    std::vector<EmployerRecord> records = {BaseOne, BaseTwo, BaseThree};
    files["deleted.rec"] = Bytes(DeletedRecText({2}));
    files[LocalIndexName(4)] = IndexBytes({1});
    files[DistantIndexName(2)] = IndexBytes({3});
    for (std::size_t i = 0; i < count; ++i) {
      const Step& step = steps_[i];
      if (step.file == "employer.dat") {
        if (records.size() < static_cast<std::size_t>(step.slot))
          records.resize(static_cast<std::size_t>(step.slot));
        records[static_cast<std::size_t>(step.slot - 1)] = step.record;
      } else {
        files[step.file] = step.bytes;
      }
    }
    std::vector<uint8_t> employers;
    for (const EmployerRecord& record : records) {
      records::RecordBytes bytes = records::EncodeEmployer(record);
      employers.insert(employers.end(), bytes.begin(), bytes.end());
    }
    files["employer.dat"] = employers;
    return files;
  }

  // The data directory as the program left it, as its next set-up sees it:
  // a new file not yet put in place (".ferlint-XXXXXX") is no part of it;
  // an entry of the journal not yet done is written where it belongs (what
  // set-up does first), and a partial last record left by an addition is
  // cut back.
  Files Observed() const { return AsSetUpSeesIt(DirectorySnapshot(Data())); }

  // "contacts.dat" is no part of it: its changes are no steps of the
  // session, and ExpectContactsAgree checks it once set-up has run.
  static Files AsSetUpSeesIt(Files files) {
    files.erase("contacts.dat");
    for (auto it = files.begin(); it != files.end();) {
      it = it->first.starts_with(".ferlint-") ? files.erase(it) : std::next(it);
    }
    if (auto journal = files.find(std::string(records::JournalName)); journal != files.end()) {
      if (auto pieces = records::PendingJournalEntry(journal->second)) {
        for (const records::JournalPiece& piece : *pieces) {
          std::vector<uint8_t>& target = files[piece.file];
          const auto end = static_cast<std::size_t>(piece.offset) + piece.bytes.size();
          if (target.size() < end) target.resize(end);
          std::copy(piece.bytes.begin(), piece.bytes.end(),
                    target.begin() + static_cast<std::ptrdiff_t>(piece.offset));
        }
      }
      files.erase(journal);
    }
    std::vector<uint8_t>& employers = files["employer.dat"];
    employers.resize(employers.size() / records::RecordLength * records::RecordLength);
    return files;
  }

  // The number of steps whose result the directory holds; -1 when it holds
  // the result of no prefix of the session. Appending to an index file that
  // does not exist yet is two operations, the opening (which creates it
  // empty) and the write: a kill between them leaves the file empty, the
  // state before the step with no number in that file.
  int MatchingPrefix(const Files& observed) const {
    for (std::size_t count = steps_.size() + 1; count-- > 0;) {
      Files state = StateAfter(count);
      if (state == observed) return static_cast<int>(count);
      if (count < steps_.size()) {
        const std::string& next = steps_[count].file;
        bool index = next != "employer.dat" && next != "deleted.rec" &&
                     next.find("merge") == std::string::npos;
        if (index && !state.contains(next)) {
          state[next] = {};
          if (state == observed) return static_cast<int>(count);
        }
      }
    }
    return -1;
  }

  // Describes how `observed` differs from the states of the session.
  std::string Describe(const Files& observed) const {
    std::string text;
    for (const auto& [name, bytes] : observed) {
      text += "  " + name + ": " + std::to_string(bytes.size()) + " bytes";
      if (name == "employer.dat" && bytes.size() % records::RecordLength != 0)
        text += " (not whole records)";
      if (name != "employer.dat" && name.find("merge") == std::string::npos) {
        text += " [" + std::string(bytes.begin(), bytes.end()) + "]";
      }
      text += "\n";
    }
    return text;
  }

  // The program started again on what a kill left, run through a new
  // record, an extraction and Quit.
  void ExpectRestartWorks(const Files& left) {
    auto program = Run();
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(program->Send(restartKeys_));
    ASSERT_TRUE(program->WaitExit(20000)) << "the restarted program did not finish";
    ASSERT_TRUE(program->ExitedWith(0)) << program->HowEnded();
    // Set-up has filed every live employer a kill left out of its index file.
    EXPECT_EQ(UnscheduledRecords(Data()), std::vector<std::string>{});
    const std::vector<uint8_t>& before = left.at("employer.dat");
    const std::vector<uint8_t> after = ReadBytes(Data() / "employer.dat");
    ASSERT_EQ(after.size() % records::RecordLength, 0u);
    const std::size_t slotsBefore = before.size() / records::RecordLength;
    const std::size_t slotsAfter = after.size() / records::RecordLength;
    ASSERT_GE(slotsAfter, slotsBefore);
    ASSERT_LE(slotsAfter, slotsBefore + 1);
    const records::RecordBytes restarted = records::EncodeEmployer(Restarted);
    const records::RecordBytes restartedSent = records::EncodeEmployer(AppliedOn(Restarted, Day));
    auto bytesOf = [](const EmployerRecord& record) {
      records::RecordBytes bytes = records::EncodeEmployer(record);
      return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    int newSlot = 0;
    for (std::size_t slot = 0; slot < slotsAfter; ++slot) {
      auto at = after.begin() + static_cast<std::ptrdiff_t>(slot * records::RecordLength);
      std::vector<uint8_t> now(at, at + records::RecordLength);
      std::vector<uint8_t> then;
      if (slot < slotsBefore) {
        auto from = before.begin() + static_cast<std::ptrdiff_t>(slot * records::RecordLength);
        then.assign(from, from + records::RecordLength);
      }
      if (now == then) continue;
      // The restarted run's extraction puts today's date in the history of
      // an employer it sends that did not have it yet.
      if (!then.empty()) {
        records::RecordBytes old{};
        std::copy(then.begin(), then.end(), old.begin());
        if (now == bytesOf(AppliedOn(records::DecodeEmployer(old), Day))) continue;
      }
      if (now == std::vector<uint8_t>(restartedSent.begin(), restartedSent.end()))
        now.assign(restarted.begin(), restarted.end());
      EXPECT_EQ(now, std::vector<uint8_t>(restarted.begin(), restarted.end()))
          << "record " << slot + 1 << " changed";
      EXPECT_EQ(newSlot, 0) << "two records changed";
      newSlot = static_cast<int>(slot + 1);
      if (!then.empty()) {
        EXPECT_EQ(then[0], static_cast<uint8_t>(records::DeletedMark))
            << "the new record went onto record " << slot + 1 << ", which was in use (\""
            << std::string(then.begin() + 3, then.begin() + 20) << "...\")";
      }
    }
    ASSERT_NE(newSlot, 0) << "the new record was not written";
    std::vector<int16_t> local = ReadIndex(Data() / LocalIndexName(4));
    ASSERT_FALSE(local.empty());
    EXPECT_EQ(local.back(), newSlot);
    // Every number "deleted.rec" lists names a record marked deleted.
    std::string deleted = ReadText(Data() / "deleted.rec");
    std::vector<EmployerRecord> records = ReadEmployers(Data() / "employer.dat");
    std::istringstream numbers(deleted);
    long count = -1;
    numbers >> count;
    for (long i = 0; i < count; ++i) {
      long n = 0;
      ASSERT_TRUE(numbers >> n) << deleted;
      ASSERT_GE(n, 1);
      ASSERT_LE(n, static_cast<long>(records.size()));
      EXPECT_EQ(records[static_cast<std::size_t>(n - 1)].code, records::DeletedMark)
          << "deleted.rec lists record " << n << ", which is in use";
    }
    EXPECT_TRUE(fs::exists(Data() / "merge3.txt"));
    ExpectHistoryAndLogAgree();
    ExpectContactsAgree();
  }

  // Once set-up has run, every live employer has exactly its own details:
  // Base One while it is in record 1, Base Three before and after its Edit,
  // nothing for any other (above all the new employers in the slots of the
  // deleted Base Two and Base One), and the file reads without damage.
  void ExpectContactsAgree() const {
    std::vector<platform::ErrorCode> codes;
    platform::FileTable files([&codes](platform::ErrorCode code) {
      codes.push_back(code);
      return platform::ErrorAction::ContinueNext;
    });
    records::EmployerStore store(files, data_->Prefix());
    ASSERT_TRUE(records::SetUpDataFiles(store));
    const std::vector<EmployerRecord> records = ReadEmployers(Data() / "employer.dat");
    for (std::size_t k = 0; k < records.size(); ++k) {
      if (records[k].code == records::DeletedMark) continue;
      const uint32_t owner = records::OwnerCheck(records[k]);
      std::optional<records::ContactDetails> expected;
      if (owner == records::OwnerCheck(BaseOne)) expected = DetailsOne;
      if (owner == records::OwnerCheck(BaseThree) || owner == records::OwnerCheck(EditedThree())) {
        expected = DetailsThree;
      }
      const std::optional<records::ContactDetails> read =
          records::ReadContact(store, static_cast<int16_t>(k + 1), records[k]);
      EXPECT_EQ(read.has_value(), expected.has_value())
          << "record " << k + 1 << " (" << records::WithoutTrailingBlanks(records[k].company)
          << ")";
      if (read && expected) {
        EXPECT_TRUE(*read == *expected) << "record " << k + 1 << ": not its own details";
      }
    }
    EXPECT_TRUE(codes.empty()) << "contacts.dat damaged";
    files.CloseAll();
  }

  // Every live employer holds the day in its history exactly when a row of
  // that day in the log names its record number and company.
  void ExpectHistoryAndLogAgree() const {
    const std::string log =
        fs::exists(Data() / "worklog.csv") ? ReadText(Data() / "worklog.csv") : "";
    const app::WorkLogOfDay day =
        app::ReadWorkLogOfDay(log, platform::IsoDate({Day.month, Day.day, Day.year}));
    ASSERT_TRUE(day.readable);
    EXPECT_FALSE(day.partialRow);
    const std::string slot = records::HistorySlotOf({Day.month, Day.day, Day.year});
    const std::vector<EmployerRecord> records = ReadEmployers(Data() / "employer.dat");
    for (std::size_t k = 0; k < records.size(); ++k) {
      if (records[k].code == records::DeletedMark) continue;
      const app::Application application{static_cast<int16_t>(k + 1), records[k], {}};
      EXPECT_EQ(records::HistoryHolds(records[k], slot),
                day.keys.contains(app::WorkLogKey(application)))
          << "record " << k + 1 << ": the history and the log disagree";
    }
  }

  std::unique_ptr<TempDir> data_;
  std::unique_ptr<TempDir> work_;
  std::string keys_[2];
  std::string restartKeys_;
  std::vector<Step> steps_;
  std::size_t firstRunSteps_ = 0;
};

// The whole session run to its end gives the state after every step.
TEST_F(CrashTest, WholeSessionReachesItsLastState) {
  FreshData();
  for (const std::string& keys : keys_) {
    auto program = Run();
    ASSERT_TRUE(program->Send(keys));
    ASSERT_TRUE(program->WaitExit(20000));
    ASSERT_TRUE(program->ExitedWith(0)) << program->HowEnded();
  }
  Files observed = Observed();
  EXPECT_EQ(MatchingPrefix(observed), static_cast<int>(steps_.size())) << Describe(observed);
  ExpectContactsAgree();
}

// Killed as soon as each step is done, the program key by key: the
// directory holds exactly that step's state, and the program works on it.
TEST_F(CrashTest, KilledAfterEachStep) {
  std::set<int> reached;
  for (std::size_t target = 0; target <= steps_.size(); ++target) {
    if (reached.contains(static_cast<int>(target))) continue;
    SCOPED_TRACE("killed after step " + std::to_string(target));
    FreshData();
    int state = 0;
    bool killed = false;
    for (int run = 0; run < 2 && !killed; ++run) {
      auto program = Run();
      ASSERT_TRUE(program->Started());
      for (char key : keys_[run]) {
        if (!program->SendAndSettle(std::string(1, key))) break;  // ended (Quit) or stuck
        state = MatchingPrefix(Observed());
        ASSERT_GE(state, 0) << "after a key the directory holds no state of the session:\n"
                            << Describe(Observed());
        if (state >= static_cast<int>(target)) {
          program->Signal(SIGKILL);
          killed = true;
          break;
        }
      }
      if (!killed) {
        ASSERT_TRUE(program->WaitExit(20000));
        const std::string output = program->Output();
        ASSERT_TRUE(program->ExitedWith(0))
            << program->HowEnded() << "; its last output: "
            << output.substr(output.size() - std::min<std::size_t>(output.size(), 800));
        state = MatchingPrefix(Observed());
        if (state >= static_cast<int>(target)) killed = true;  // the quit itself was the step
      }
    }
    ASSERT_TRUE(killed) << "step " << target << " never reached";
    Files left = Observed();
    state = MatchingPrefix(left);
    ASSERT_GE(state, 0) << Describe(left);
    reached.insert(state);
    ExpectRestartWorks(left);
  }
  // Steps made by one key together (a new record and its index entry, at
  // the form's last answer; the merge file, the histories and the log at the
  // end of a run) cannot be told apart here; every other one was reached.
  EXPECT_GE(reached.size(), steps_.size() - 10);
}

// Killed at random moments of the session typed ahead at full speed.
TEST_F(CrashTest, KilledAtRandomMoments) {
  const int kills = LongMode() ? 300 : 5;
  unsigned seed = 20240601u;
  if (const char* text = std::getenv("FERLINT_SEED"))
    seed = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  std::mt19937 random(seed);
  // How long each run takes when nothing stops it.
  double runMicroseconds[2] = {0, 0};
  FreshData();
  for (int run = 0; run < 2; ++run) {
    auto start = std::chrono::steady_clock::now();
    auto program = Run();
    ASSERT_TRUE(program->Send(keys_[run]));
    ASSERT_TRUE(program->WaitExit(20000));
    ASSERT_TRUE(program->ExitedWith(0)) << program->HowEnded();
    runMicroseconds[run] =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  std::map<int, int> statesSeen;
  for (int kill = 0; kill < kills; ++kill) {
    double at = std::uniform_real_distribution<double>(
        0.0, runMicroseconds[0] + runMicroseconds[1])(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(kill) + " at " +
                 std::to_string(static_cast<long>(at)) + " us");
    FreshData();
    for (int run = 0; run < 2; ++run) {
      auto program = Run();
      ASSERT_TRUE(program->Send(keys_[run]));
      if (at < runMicroseconds[run]) {
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(at)));
        program->Signal(SIGKILL);
        break;
      }
      at -= runMicroseconds[run];
      ASSERT_TRUE(program->WaitExit(20000));
      ASSERT_TRUE(program->ExitedWith(0)) << program->HowEnded();
    }
    Files left = Observed();
    int state = MatchingPrefix(left);
    ASSERT_GE(state, 0) << "the directory holds no state of the session:\n" << Describe(left);
    ++statesSeen[state];
    ExpectRestartWorks(left);
  }
  std::string seen;
  for (const auto& [state, count] : statesSeen)
    seen += " " + std::to_string(state) + "x" + std::to_string(count);
  std::printf("[ crash    ] %d kills, seed %u, states after steps:%s\n", kills, seed, seen.c_str());
}

// Waits until the program's output holds `text`; false after `milliseconds`.
bool WaitForOutput(PtyProgram& program, const std::string& text, int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < until) {
    if (program.Output().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Killed at many moments of one Edit and of one Delete of record 12 (which
// straddles the first two pages of "employer.dat", so that a kill inside its
// write could leave it half new): what is left, as set-up sees it, holds
// record 12 either old or new and every other record as it was; set-up then
// makes the file so (finishing what the journal holds) and says so only when
// it finished something. The kills land from the last key's sending to half
// as long again after the write is done: a few in the normal run, 200 each
// with FERLINT_LONG=1.
TEST_F(CrashTest, KilledDuringAnEditAndADelete) {
  constexpr int Records = 13;
  constexpr int Target = 12;
  std::vector<EmployerRecord> base;
  std::vector<int16_t> listed;
  for (int n = 1; n <= Records; ++n) {
    base.push_back(Plain('L', 4, "P " + std::to_string(n), "Co " + std::to_string(n)));
    listed.push_back(static_cast<int16_t>(n));
  }
  EmployerRecord edited = base[Target - 1];
  edited.personnel = records::FitField("Edited Twelve", 42);
  struct Case {
    const char* what;
    std::string keys;  // from the start to the answer that writes the record (the last key)
    EmployerRecord after;
  };
  const std::vector<Case> cases = {
      {"edit",
       "x\r\rn\r" + std::to_string(Target) +
           "\r\x19"
           "Edited Twelve\r\r\r\r\r\ry",
       edited},
      {"delete", "x\r\rn\r0\r" + std::to_string(Target) + "\ry", Deleted(base[Target - 1])},
  };
  auto fresh = [&] {
    for (const auto& entry : fs::directory_iterator(Data())) fs::remove_all(entry.path());
    WriteEmployers(Data() / "employer.dat", base);
    WriteText(Data() / "deleted.rec", DeletedRecText({}));
    WriteIndex(Data() / LocalIndexName(4), listed);
  };
  auto recordOf = [](const std::vector<uint8_t>& file, int n) {
    const auto at = file.begin() + static_cast<std::ptrdiff_t>((n - 1) * records::RecordLength);
    return std::vector<uint8_t>(at, at + records::RecordLength);
  };
  auto bytesOf = [](const EmployerRecord& record) {
    const records::RecordBytes bytes = records::EncodeEmployer(record);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  };
  const int kills = LongMode() ? 200 : 6;
  unsigned seed = 20261231u;
  if (const char* text = std::getenv("FERLINT_SEED"))
    seed = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  std::mt19937 random(seed);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> before = bytesOf(base[Target - 1]);
    const std::vector<uint8_t> after = bytesOf(c.after);
    // Up to the last key, typed ahead; the program then waits for it.
    auto toLastKey = [&]() -> std::unique_ptr<PtyProgram> {
      auto program = Run();
      EXPECT_TRUE(program->Send(c.keys.substr(0, c.keys.size() - 2)));
      EXPECT_TRUE(program->SendAndSettle(c.keys.substr(c.keys.size() - 2, 1), 10000));
      return program;
    };
    // How long the write takes: from the last key to the record new and the
    // journal's entry marked done.
    fresh();
    double writeMicroseconds = 0;
    {
      auto program = toLastKey();
      ASSERT_EQ(recordOf(ReadBytes(Data() / "employer.dat"), Target), before)
          << "written before the last key";
      const auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(program->Send(c.keys.substr(c.keys.size() - 1)));
      const auto until = start + std::chrono::seconds(10);
      for (;;) {
        const Files now = DirectorySnapshot(Data());
        const auto journal = now.find(std::string(records::JournalName));
        if (recordOf(now.at("employer.dat"), Target) == after && journal != now.end() &&
            journal->second.size() > 8 && journal->second[8] == 0) {
          break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), until)
            << "the " << c.what << " was not written";
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      writeMicroseconds =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count();
      program->Signal(SIGKILL);
    }
    int old = 0, changed = 0, finished = 0;
    for (int kill = 0; kill < kills; ++kill) {
      const double at =
          std::uniform_real_distribution<double>(0.0, writeMicroseconds * 1.5)(random);
      SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(kill) + " at " +
                   std::to_string(static_cast<long>(at)) + " us after the last key");
      fresh();
      {
        auto program = toLastKey();
        program->Send(c.keys.substr(c.keys.size() - 1));
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(at)));
        program->Signal(SIGKILL);
      }
      const Files left = DirectorySnapshot(Data());
      const Files seen = AsSetUpSeesIt(left);
      const std::vector<uint8_t>& employers = seen.at("employer.dat");
      ASSERT_EQ(employers.size(), static_cast<std::size_t>(Records) * records::RecordLength);
      for (int n = 1; n <= Records; ++n) {
        if (n != Target) {
          EXPECT_EQ(recordOf(employers, n), bytesOf(base[static_cast<std::size_t>(n - 1)])) << n;
        }
      }
      const std::vector<uint8_t> record = recordOf(employers, Target);
      ASSERT_TRUE(record == before || record == after)
          << "record " << Target << " is neither old nor new";
      // Set-up on what is left, then a stop at the Add question.
      auto ferlint = Run();
      ASSERT_TRUE(ferlint->Send("x\r\r"));
      ASSERT_TRUE(WaitForOutput(*ferlint, "any more to add", 20000)) << ferlint->Output();
      ferlint->Signal(SIGTERM);
      ASSERT_TRUE(ferlint->WaitExit(20000));
      EXPECT_EQ(ReadBytes(Data() / "employer.dat"), employers)
          << "set-up did not make the file as the journal has it";
      const bool pending =
          left.contains(std::string(records::JournalName)) &&
          records::PendingJournalEntry(left.at(std::string(records::JournalName))).has_value();
      EXPECT_EQ(ferlint->Output().find("A change that a stop cut short was finished") !=
                    std::string::npos,
                pending);
      ++(record == before ? old : changed);
      finished += pending ? 1 : 0;
    }
    std::printf(
        "[ crash    ] %s: %d kills over %.1f ms, seed %u: %d left it old, %d new (%d of them "
        "finished by "
        "set-up from the journal)\n",
        c.what, kills, writeMicroseconds * 1.5 / 1000.0, seed, old, changed, finished);
  }
}

// Killed at many moments of a run's end, from the Epson answer to the
// histories written: the label file's flush to disk runs beside the merge
// file's, and the log is written only once both outputs are whole. Whenever
// what is left holds a row of the day in the log, the merge file is the
// run's whole new file and the label file holds every label; a merge file
// that is there at all is whole. 400 employers (about 120 KB of labels), a
// few kills in the normal run, 200 with FERLINT_LONG=1.
TEST_F(CrashTest, KilledAsTheRunPutsItsOutputsInPlace) {
  constexpr int Records = 400;
  std::vector<EmployerRecord> due;
  std::vector<int16_t> listed;
  std::string mergeLines, labels;
  for (int n = 1; n <= Records; ++n) {
    due.push_back(Employer('L', 4, "P " + std::to_string(n), "Co " + std::to_string(n), "",
                           std::to_string(n) + " Main St", "Alpha, AL 35004", ""));
    listed.push_back(static_cast<int16_t>(n));
    mergeLines += ExpectedMergeLine(due.back());
    labels += ExpectedLabel(due.back(), false);
  }
  const fs::path merge = work_->path() / "merge.txt";
  const fs::path labelFile = work_->path() / "labels.prn";
  const fs::path log = Data() / std::string(records::WorkLogName);
  const std::string keys = "x\r\rn\r0\r0\r" + merge.string() + "\r" + labelFile.string() + "\rn\r";
  auto fresh = [&] {
    for (const fs::path& dir : {Data(), work_->path()}) {
      for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    }
    WriteEmployers(Data() / "employer.dat", due);
    WriteText(Data() / "deleted.rec", DeletedRecText({}));
    WriteIndex(Data() / LocalIndexName(4), listed);
  };
  // Up to the Epson answer's Enter, typed ahead; the program waits for it.
  auto toLastKey = [&]() -> std::unique_ptr<PtyProgram> {
    auto program = Run();
    EXPECT_TRUE(program->Send(keys.substr(0, keys.size() - 2)));
    EXPECT_TRUE(program->SendAndSettle(keys.substr(keys.size() - 2, 1), 10000));
    return program;
  };
  const std::string dayRow = ExpectedLogRow(Day, 1, due[0]);
  auto logged = [&] {
    return fs::exists(log) && ReadText(log).find(dayRow.substr(0, 11)) != std::string::npos;
  };
  // How long the end of the run takes: from the last key to the last
  // history written and the journal's entry marked done.
  fresh();
  double endMicroseconds = 0;
  {
    auto program = toLastKey();
    ASSERT_FALSE(fs::exists(merge)) << "the merge file is there before the last key";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(program->Send("\r"));
    const auto until = start + std::chrono::seconds(20);
    const EmployerRecord lastDated = AppliedOn(due.back(), Day);
    for (;;) {
      const Files now = DirectorySnapshot(Data());
      const auto journal = now.find(std::string(records::JournalName));
      const std::vector<uint8_t>& employers = now.at("employer.dat");
      if (journal != now.end() && journal->second.size() > 8 && journal->second[8] == 0 &&
          employers.size() == std::size_t{Records} * records::RecordLength &&
          records::DecodeEmployer(std::span<const uint8_t, records::RecordLength>(
              employers.data() + (Records - 1) * records::RecordLength, records::RecordLength)) ==
              lastDated) {
        break;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "the run did not record";
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    endMicroseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    program->Signal(SIGKILL);
    ASSERT_EQ(ReadText(merge), mergeLines);
    ASSERT_EQ(ReadText(labelFile), labels);
    ASSERT_TRUE(logged());
  }
  const int kills = LongMode() ? 200 : 6;
  unsigned seed = 20270101u;
  if (const char* text = std::getenv("FERLINT_SEED"))
    seed = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  std::mt19937 random(seed);
  int before = 0, whole = 0, recorded = 0;
  for (int kill = 0; kill < kills; ++kill) {
    const double at = std::uniform_real_distribution<double>(0.0, endMicroseconds)(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(kill) + " at " +
                 std::to_string(static_cast<long>(at)) + " us after the last key");
    fresh();
    {
      auto program = toLastKey();
      program->Send("\r");
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(at)));
      program->Signal(SIGKILL);
      program->WaitExit(10000);
    }
    const bool inPlace = fs::exists(merge);
    if (inPlace) {
      EXPECT_EQ(ReadText(merge), mergeLines) << "a merge file in place is not whole";
    }
    if (logged()) {
      EXPECT_TRUE(inPlace) << "logged before the merge file was in place";
      EXPECT_EQ(ReadText(labelFile), labels) << "logged before every label was written";
      ++recorded;
    } else {
      ++(inPlace ? whole : before);
    }
  }
  std::printf(
      "[ crash    ] run's end: %d kills over %.1f ms, seed %u: %d before the merge file was in "
      "place, %d with it in place and nothing logged, %d logged\n",
      kills, endMicroseconds / 1000.0, seed, before, whole, recorded);
}

// The loader killed at random moments of its commit: what is left of
// "employer.dat" is the beginning of what the whole commit writes, and once
// ferlint's set-up has run on it, every employer written is named by the
// index file of its code and week. A kill inside the write of one record
// (the system copies a write page by page, and a record can straddle two)
// leaves the beginning of that record, which set-up cuts back (and says
// so): no partial record counts as an employer. A few kills of 3,000 rows
// in the normal run; 40 kills of 30,000 rows with FERLINT_LONG=1.
TEST(LoaderCrash, KilledDuringItsCommit) {
  if (!FixedDateAvailable()) GTEST_SKIP() << "libfaketime or the program is missing";
  const std::string loader = (fs::path(ProgramPath()).parent_path() / "loaddata").string();
  if (!fs::exists(loader)) GTEST_SKIP() << "no loaddata";
  const int rows = LongMode() ? 30000 : 3000;
  const int kills = LongMode() ? 40 : 3;
  TempDir data;
  TempDir work;
  const fs::path csv = work.path() / "employers.csv";
  {
    std::string text = "company,personnel,code,week,email,position\r\n";
    for (int k = 0; k < rows; ++k) {
      const bool local = k % 3 != 0;
      text += "Co " + std::to_string(k) + ",P " + std::to_string(k) + "," + (local ? "L," : "D,") +
              std::to_string(local ? k % 5 + 1 : k % 13 + 1) + ",hr" + std::to_string(k) +
              "@co.example,welder " + std::to_string(k) + "\r\n";
    }
    WriteText(csv, text);
  }
  std::vector<std::string> environment = FixedDateEnvironment(Day);
  environment.push_back("TERM=xterm-256color");
  const std::vector<std::string> arguments = {
      (fs::path(ProgramPath()).parent_path() / "ferlint").string(), data.Prefix()};
  auto fresh = [&] {
    for (const auto& entry : fs::directory_iterator(data.path())) fs::remove_all(entry.path());
    WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  };
  // Once set-up has run: every employer's details are those of its own row
  // (the employer of row k holds "Co k"); no damage. Returns how many have
  // none.
  auto withoutDetails = [&]() -> int {
    std::vector<platform::ErrorCode> codes;
    platform::FileTable files([&codes](platform::ErrorCode code) {
      codes.push_back(code);
      return platform::ErrorAction::ContinueNext;
    });
    records::EmployerStore store(files, data.Prefix());
    EXPECT_TRUE(records::SetUpDataFiles(store));
    const std::vector<EmployerRecord> records = ReadEmployers(data.path() / "employer.dat");
    int none = 0;
    for (std::size_t n = 0; n < records.size(); ++n) {
      const std::string company(records::WithoutTrailingBlanks(records[n].company));
      const std::optional<records::ContactDetails> read =
          records::ReadContact(store, static_cast<int16_t>(n + 1), records[n]);
      if (!read) {
        ++none;
        continue;
      }
      const std::string k = company.substr(3);
      EXPECT_EQ(read->email, "hr" + k + "@co.example")
          << "record " << n + 1 << " (" << company << ")";
      EXPECT_EQ(read->position, "welder " + k) << "record " << n + 1 << " (" << company << ")";
    }
    EXPECT_TRUE(codes.empty()) << "contacts.dat damaged";
    files.CloseAll();
    return none;
  };
  // Starts the loader and answers up to its question; the commit starts at
  // the answer Y.
  auto toQuestion = [&]() -> std::unique_ptr<PtyProgram> {
    auto program = std::make_unique<PtyProgram>(loader, arguments, environment);
    EXPECT_TRUE(WaitForOutput(*program, "file name?", 10000));
    program->Send(csv.string() + "\r");
    EXPECT_TRUE(WaitForOutput(*program, "(Y,N)?", 60000));
    return program;
  };

  // How long the commit takes when nothing stops it.
  fresh();
  double commitMicroseconds = 0;
  {
    auto program = toQuestion();
    const auto start = std::chrono::steady_clock::now();
    program->Send("y\r");
    ASSERT_TRUE(WaitForOutput(*program, "Press any key", 120000)) << "the commit did not finish";
    commitMicroseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    program->Signal(SIGKILL);
    EXPECT_EQ(UnscheduledRecords(data.path()), std::vector<std::string>{});
  }
  EXPECT_EQ(withoutDetails(), 0);
  const std::vector<uint8_t> complete = ReadBytes(data.path() / "employer.dat");
  ASSERT_EQ(complete.size(), static_cast<std::size_t>(rows) * records::RecordLength);

  unsigned seed = 20241221u;
  if (const char* text = std::getenv("FERLINT_SEED"))
    seed = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  std::mt19937 random(seed);
  int unscheduledLeft = 0;
  int partialsCut = 0;
  for (int kill = 0; kill < kills; ++kill) {
    const double at = std::uniform_real_distribution<double>(0.0, commitMicroseconds)(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(kill) + " at " +
                 std::to_string(static_cast<long>(at)) + " us of the commit");
    fresh();
    {
      auto program = toQuestion();
      program->Send("y\r");
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(at)));
      program->Signal(SIGKILL);
    }
    const std::vector<uint8_t> left = ReadBytes(data.path() / "employer.dat");
    ASSERT_LE(left.size(), complete.size());
    ASSERT_TRUE(std::equal(left.begin(), left.end(), complete.begin()))
        << "a record holds what was not written";
    unscheduledLeft += static_cast<int>(UnscheduledRecords(data.path()).size());
    // ferlint's set-up on what is left, then a stop at the Add question.
    auto ferlint = std::make_unique<PtyProgram>(arguments[0], arguments, environment);
    ASSERT_TRUE(ferlint->Send("x\r\r"));
    ASSERT_TRUE(WaitForOutput(*ferlint, "any more to add", 20000));
    ferlint->Signal(SIGTERM);
    ASSERT_TRUE(ferlint->WaitExit(20000));
    // Set-up cut a partial last record back to whole records and changed
    // nothing else.
    std::vector<uint8_t> whole = left;
    whole.resize(left.size() / records::RecordLength * records::RecordLength);
    EXPECT_EQ(ReadBytes(data.path() / "employer.dat"), whole) << "set-up changed a record";
    if (whole.size() != left.size()) {
      ++partialsCut;
      EXPECT_NE(ferlint->Output().find("employer.dat ended in part of a record"),
                std::string::npos);
    }
    EXPECT_EQ(UnscheduledRecords(data.path()), std::vector<std::string>{});
    // The details of each batch go before its records: none is without.
    EXPECT_EQ(withoutDetails(), 0);
  }
  std::printf(
      "[ crash    ] loader: %d kills of a %d-row commit (%.0f ms), seed %u, %d records were "
      "unscheduled "
      "before set-up, %d partial last records cut\n",
      kills, rows, commitMicroseconds / 1000.0, seed, unscheduledLeft, partialsCut);
}

// The details of employer `n` in generation `g`: every field, and g % 12
// results, so that bodies of many lengths follow one another.
records::ContactDetails Generation(int n, int g) {
  records::ContactDetails d;
  const std::string tag = std::to_string(g) + "n" + std::to_string(n);
  d.email = "g" + tag + "@example.com";
  d.phone = "555-" + tag;
  d.web = "https://example.com/" + tag + std::string(static_cast<std::size_t>(g % 90), 'w');
  d.position = "position " + tag;
  d.source = "source " + tag;
  d.status = g % 3 == 0
                 ? records::ContactStatus::Active
                 : (g % 3 == 1 ? records::ContactStatus::Stop : records::ContactStatus::Pause);
  d.pauseUntil = d.status == records::ContactStatus::Pause ? 20270101 + g % 28 : 0;
  d.followUp = 20270101 + g % 28;
  d.followUpNote = "note " + tag;
  for (int r = 0; r < g % 12; ++r)
    d.results.push_back({20261201 + r, records::ResultKind::Interview, "r" + tag});
  return d;
}

// The generation `details` of employer `n` are, or -1.
int GenerationOf(int n, const records::ContactDetails& details) {
  const std::string prefix = "g";
  const std::size_t at = details.email.find('n');
  if (details.email.rfind(prefix, 0) != 0 || at == std::string::npos) return -1;
  const int g = std::atoi(details.email.substr(1, at - 1).c_str());
  return details == Generation(n, g) ? g : -1;
}

TEST(ContactCrash, KilledWhileChangingDetails) {
  constexpr int Employers = 60;
  const int kills = LongMode() ? 200 : 12;
  TempDir data;
  WriteText(data.path() / "deleted.rec", DeletedRecText({}));
  std::vector<EmployerRecord> employers;
  for (int n = 1; n <= Employers; ++n) {
    employers.push_back(Plain('L', 4, "P " + std::to_string(n), "Co " + std::to_string(n)));
  }
  WriteEmployers(data.path() / "employer.dat", employers);
  unsigned seed = 20270101u;
  if (const char* text = std::getenv("FERLINT_SEED"))
    seed = static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  std::mt19937 random(seed);
  int next = 1;                           // the generation the next writer starts with
  std::vector<int> before(Employers, 0);  // each employer's generation now
  int inRewrite = 0;                      // kills while the file was written afresh
  for (int kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(kill));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The writer: every generation once for all employers in one change,
      // then once for each employer on its own, then the file written
      // afresh (as set-up does when most of it is unused).
      platform::FileTable files(
          [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
      records::EmployerStore store(files, data.Prefix());
      if (!records::SetUpDataFiles(store)) ::_exit(2);
      for (int g = next;; g += 2) {
        std::vector<records::ContactChange> changes;
        for (int n = 1; n <= Employers; ++n) {
          changes.push_back(
              {static_cast<int16_t>(n), records::OwnerCheck(employers[n - 1]), Generation(n, g)});
        }
        records::WriteContacts(store, changes);
        for (int n = 1; n <= Employers; ++n) {
          records::WriteContact(store, static_cast<int16_t>(n), employers[n - 1],
                                Generation(n, g + 1));
        }
        records::CompactContacts(store);
      }
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 60000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
    // A new file not yet put in place: the kill came while it was written.
    auto leftovers = [&] {
      int count = 0;
      for (const auto& entry : fs::directory_iterator(data.path())) {
        count += entry.path().filename().string().starts_with(".ferlint-") ? 1 : 0;
      }
      return count;
    };
    if (leftovers() > 0) ++inRewrite;

    std::vector<platform::ErrorCode> codes;
    platform::FileTable files([&codes](platform::ErrorCode code) {
      codes.push_back(code);
      return platform::ErrorAction::ContinueNext;
    });
    records::EmployerStore store(files, data.Prefix());
    ASSERT_TRUE(records::SetUpDataFiles(store));
    // Each entry is as the kill found it: as before this writer (`before`),
    // or at one of the writer's generations, all of those within one change
    // of each other (the change the kill cut, and the one before it).
    int lowest = -1, highest = -1;
    for (int n = 1; n <= Employers; ++n) {
      const std::optional<records::ContactDetails> read =
          records::ReadContact(store, static_cast<int16_t>(n), employers[n - 1]);
      const int g = read ? GenerationOf(n, *read) : 0;
      ASSERT_GE(g, 0) << "employer " << n << " holds details of no generation";
      int& was = before[static_cast<std::size_t>(n - 1)];
      if (g < next) {
        EXPECT_EQ(g, was) << "employer " << n << " went back to an older generation";
        continue;
      }
      was = g;
      lowest = lowest < 0 ? g : std::min(lowest, g);
      highest = std::max(highest, g);
    }
    EXPECT_TRUE(codes.empty()) << "damage reported after a kill";
    EXPECT_EQ(leftovers(), 0) << "set-up left the unfinished new file";
    if (highest >= 0) {
      EXPECT_LE(highest - lowest, 1);
    }
    files.CloseAll();
    next = std::max(next, highest + 1);
    if (next % 2 == 0) ++next;
  }
  std::printf(
      "[ crash    ] contacts: %d kills while %d employers' details changed, %d generations "
      "written, "
      "%d kills while the file was written afresh, seed %u\n",
      kills, Employers, next, inRewrite, seed);
}

}  // namespace
