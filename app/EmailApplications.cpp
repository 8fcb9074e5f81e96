// SPDX-License-Identifier: MIT
// Applications by e-mail (see EmailApplications.h). The messages of a run
// are staged in the outbox's tmp/ as they are made and put in place
// together when the run's outputs close: one flush of the disk for the
// whole run. The CV is read once and encoded once for every message.
#include "app/EmailApplications.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>

#include "console/Console.h"
#include "platform/FileWriting.h"
#include "platform/MailSubmission.h"
#include "platform/ScopedFailureHandler.h"
#include "records/DataDirectory.h"
#include "records/EmployerRecord.h"
#include "text/Cp437.h"
#include "text/LineWrap.h"
#include "text/Transcode.h"

namespace app {

namespace {

constexpr std::string_view PdfStart = "%PDF-";
// The outbox's list of messages sent (see EmailApplications.h).
constexpr std::string_view SentListName = ".sent";

int DayNumber(const platform::CalendarDate& day) {
  return day.year * 10000 + day.month * 100 + day.day;
}

// The file name part of a path.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A field of the record in UTF-8, without its trailing blanks.
std::string FieldText(const std::string& field) {
  return text::Cp437ToUtf8(records::WithoutTrailingBlanks(field));
}

std::string SentListPath(const platform::Maildir& outbox) {
  return outbox.Directory() + "/" + std::string(SentListName);
}

// Adds `message` to the outbox's list of messages sent, on the disk (and a
// list made now under its name) before it returns. False after a failure
// (reported).
bool ListAsSent(Program& program, const platform::Maildir& outbox, const std::string& message) {
  platform::FileTable& files = program.files;
  const int number = files.FreeNumber();
  if (!files.Open(number, SentListPath(outbox), platform::OpenMode::Random)) return false;
  const std::string line = platform::Maildir::UniqueNameOf(message) + "\n";
  int64_t length = 0;
  const bool written =
      files.Length(number, length) &&
      files.WriteAt(number, length,
                    std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  return files.Close(number) && written;
}

}  // namespace

bool ReadWholeFile(platform::FileTable& files, const std::string& path, std::string& contents) {
  const int number = files.FreeNumber();
  if (!files.Open(number, path, platform::OpenMode::Input)) return false;
  std::vector<uint8_t> bytes;
  const bool read = files.ReadAll(number, bytes);
  files.Close(number);
  if (read) contents.assign(bytes.begin(), bytes.end());
  return read;
}

std::string OutboxTag(int16_t number, const platform::CalendarDate& day) {
  return std::to_string(number) + "-" + std::to_string(DayNumber(day));
}

bool ReadOutboxTag(std::string_view message, int16_t& number, int& day) {
  const std::string tag = platform::Maildir::TagOf(message);
  const std::size_t dash = tag.find('-');
  if (dash == std::string::npos || dash == 0 || dash > 5 || tag.size() - dash - 1 != 8)
    return false;
  int parsedNumber = 0;
  int parsedDay = 0;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    if (i == dash) continue;
    if (tag[i] < '0' || tag[i] > '9') return false;
    int& target = i < dash ? parsedNumber : parsedDay;
    target = target * 10 + (tag[i] - '0');
  }
  if (parsedNumber < 1 || parsedNumber > 32767) return false;
  number = static_cast<int16_t>(parsedNumber);
  day = parsedDay;
  return true;
}

std::string ReadCv(platform::FileTable& files, const std::string& path, std::string& bytes) {
  const std::string shown = text::SystemTextToCp437(path);
  if (!ReadWholeFile(files, path, bytes)) return "The cv " + shown + " cannot be read";
  if (!bytes.starts_with(PdfStart)) return "The cv " + shown + " is not a PDF";
  return "";
}

EmailOutput::EmailOutput(Program& program, MailSender sender)
    : program_(program),
      sender_(std::move(sender)),
      outbox_(program.files, program.store.dataPrefix + std::string(records::OutboxName)),
      sent_(program.files, program.store.dataPrefix + std::string(records::SentName)) {}

// Messages written and never put in place (the run was cut short) are not
// left in tmp/.
EmailOutput::~EmailOutput() { outbox_.DiscardStaged(); }

bool EmailOutput::Open() {
  composer_ = std::make_unique<platform::MailComposer>(program_.files);
  if (!composer_->Available()) return false;
  if (!sender_.cvPath.empty()) {
    std::string cv;
    const std::string problem = ReadCv(program_.files, sender_.cvPath, cv);
    if (!problem.empty()) {
      program_.console.screen.WriteLine(problem);
      return false;
    }
    composer_->AttachToEvery({BaseName(sender_.cvPath), "application/pdf", cv});
  }
  if (!outbox_.Make() || !sent_.Make()) return false;
  today_ = DayNumber(program_.console.clock.Today());
  for (platform::Maildir* folder : {&outbox_, &sent_}) {
    for (const std::string& message : folder->Messages()) {
      int16_t number = 0;
      int day = 0;
      if (ReadOutboxTag(message, number, day) && day == today_) writtenToday_.push_back(number);
    }
  }
  return true;
}

bool EmailOutput::WrittenToday(int16_t number) const {
  return std::find(writtenToday_.begin(), writtenToday_.end(), number) != writtenToday_.end();
}

bool EmailOutput::Write(int16_t number, const records::EmployerRecord& record,
                        const std::string& address, const std::string& subject,
                        const std::string& body, const std::string* letterPdf) {
  if (!composer_ || WrittenToday(number)) return false;
  platform::MailText text;
  text.from = {sender_.name, sender_.address};
  text.to = {{FieldText(record.personnel), address}};
  text.subject = subject;
  text.body = text::WrapLines(body);
  if (letterPdf != nullptr)
    text.attachments.push_back({"letter.pdf", "application/pdf", *letterPdf});
  std::string message;
  std::string id;
  if (!composer_->Compose(text, message, id)) return false;
  if (!outbox_.Stage(message, OutboxTag(number, program_.console.clock.Today()))) return false;
  writtenToday_.push_back(number);
  staged_.push_back({"", number, today_, address});
  return true;
}

std::vector<OutboxMessage> EmailOutput::Close() {
  std::vector<OutboxMessage> written;
  const std::vector<std::string> delivered = outbox_.Deliver();
  // Deliver puts the staged messages in place in order, stopping at a failure.
  for (std::size_t i = 0; i < delivered.size() && i < staged_.size(); ++i) {
    OutboxMessage message = staged_[i];
    message.message = delivered[i];
    written.push_back(message);
  }
  staged_.clear();
  return written;
}

namespace {

// The names on the outbox's list of messages sent; none when it has no list.
std::vector<std::string> SentList(Program& program, const platform::Maildir& outbox) {
  std::vector<std::string> names;
  const std::string path = SentListPath(outbox);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return names;
  std::string list;
  if (!ReadWholeFile(program.files, path, list)) return names;
  for (std::size_t at = 0; at < list.size();) {
    std::size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) names.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

bool Listed(const std::vector<std::string>& names, const std::string& message) {
  return std::find(names.begin(), names.end(), platform::Maildir::UniqueNameOf(message)) !=
         names.end();
}

}  // namespace

void MoveListedAsSent(Program& program, platform::Maildir& outbox, platform::Maildir& sent) {
  const std::vector<std::string> listed = SentList(program, outbox);
  if (listed.empty()) return;
  // Housekeeping, without a word: what cannot be moved was reported when it
  // was sent, and a list that cannot be written shorter now still names
  // only messages sent.
  platform::ScopedFailureHandler quiet(
      program.files, [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
  const bool canMove = sent.Make();
  std::string stillListed;
  for (const std::string& message : outbox.Messages()) {
    if (!Listed(listed, message)) continue;
    if (!canMove || !outbox.MoveTo(message, sent))
      stillListed += platform::Maildir::UniqueNameOf(message) + "\n";
  }
  const std::string path = SentListPath(outbox);
  if (stillListed.empty()) {
    program.files.Remove(path);
    platform::SyncDirectory(outbox.Directory());
    return;
  }
  // Written afresh (beside it, then renamed over it) with those left.
  const int number = program.files.FreeNumber();
  if (!program.files.Open(number, path, platform::OpenMode::Output)) return;
  if (!program.files.Write(number, stillListed)) {
    program.files.Discard(number);
    return;
  }
  program.files.Close(number);
}

std::vector<OutboxMessage> MessagesLeft(Program& program, platform::Maildir& outbox) {
  std::vector<OutboxMessage> left;
  const std::vector<std::string> messages = outbox.Messages();
  if (messages.empty()) return left;
  // Those sent already (but not moved) are not to be sent again.
  const std::vector<std::string> listed = SentList(program, outbox);
  platform::MailComposer reader(program.files);
  for (const std::string& message : messages) {
    if (Listed(listed, message)) continue;
    OutboxMessage entry;
    entry.message = message;
    if (!ReadOutboxTag(message, entry.number, entry.day)) entry.number = 0;
    std::string bytes;
    if (reader.Available() && ReadWholeFile(program.files, outbox.PathOf(message), bytes)) {
      const std::vector<std::string> to = reader.Recipients(bytes);
      if (!to.empty()) entry.address = to.front();
    }
    left.push_back(entry);
  }
  return left;
}

SendReport SendMessages(Program& program, platform::Maildir& outbox, platform::Maildir& sent,
                        const std::vector<OutboxMessage>& messages, const MailSender& sender,
                        int limit, const std::function<std::string(const OutboxMessage&)>& nameOf) {
  SendReport report;
  console::Screen& screen = program.console.screen;
  const std::string total = std::to_string(messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i > 0 && sender.pauseSeconds > 0) program.console.clock.Wait(sender.pauseSeconds * 1000);
    const OutboxMessage& message = messages[i];
    screen.WriteLine("Sending " + std::to_string(i + 1) + " of " + total + ": " + nameOf(message));
    console::Show(program.console);
    const platform::SubmitResult result =
        platform::SubmitMessage(sender.sendCommand, outbox.PathOf(message.message), limit);
    if (result.outcome == platform::Submission::Accepted) {
      // Sent: on the outbox's list of messages sent before it is moved, so
      // that whatever becomes of the move (its failure may end the program)
      // no later run hands it over again. One that cannot be moved
      // (reported) stays in the outbox, on the list.
      const bool listed = ListAsSent(program, outbox, message.message);
      if (!outbox.MoveTo(message.message, sent) && listed) {
        screen.WriteLine(
            "  Sent; it cannot be moved to sent/ and stays in outbox/, marked as sent");
      }
      report.accepted.push_back(message);
      continue;
    }
    ++report.notSent;
    switch (result.outcome) {
      case platform::Submission::Refused:
        screen.WriteLine("  Not sent: " + text::SystemTextToCp437(
                                              result.message.empty() ? "the mail command refused it"
                                                                     : result.message));
        continue;
      case platform::Submission::Unreadable:
        // Taken away since it was listed (by a mail program, say).
        screen.WriteLine("  Not sent: the message cannot be read");
        continue;
      case platform::Submission::NotStarted:
        screen.WriteLine("  Not sent: the mail command could not be started");
        break;
      case platform::Submission::NoAnswer:
        screen.WriteLine("  Not sent: the mail command did not answer within " +
                         std::to_string(limit / 1000) +
                         (limit / 1000 == 1 ? " second" : " seconds"));
        break;
      default: break;
    }
    // The command does not work now: the rest wait for the next run.
    report.notSent += static_cast<int>(messages.size() - i - 1);
    break;
  }
  // The list keeps only those still in the outbox.
  if (!report.accepted.empty()) MoveListedAsSent(program, outbox, sent);
  if (report.notSent > 0) {
    screen.WriteLine(std::to_string(report.notSent) +
                     (report.notSent == 1 ? " message stays" : " messages stay") +
                     " in the outbox, to be sent by a later run");
  }
  console::Show(program.console);
  return report;
}

}  // namespace app
