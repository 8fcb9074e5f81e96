// SPDX-License-Identifier: MIT
// The e-mail channel of the weekly run (see EmailRun.h).
#include "app/EmailRun.h"

#include <algorithm>
#include <map>
#include <string>

#include "app/Applications.h"
#include "app/Letter.h"
#include "app/LetterPdf.h"
#include "console/Console.h"
#include "platform/MailSubmission.h"
#include "platform/PaperSize.h"
#include "platform/PathFacts.h"
#include "platform/ScopedFailureHandler.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/IndexFiles.h"
#include "session/UserSettings.h"
#include "text/AsciiCase.h"
#include "text/Cp437.h"
#include "text/NumberText.h"
#include "text/Transcode.h"

namespace app {

namespace {

constexpr int LongestPause = 3600;

bool AnsweredYes(Program& program, const std::string& question) {
  return text::IsYesLine(console::AskLine(program.console, question));
}

// "N things" with the one-thing form for 1.
std::string Counted(int count, const std::string& one, const std::string& more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

records::ContactDate Today(Program& program) {
  const platform::CalendarDate today = program.console.clock.Today();
  return today.year * 10000 + today.month * 100 + today.day;
}

// The employer's e-mail address (UTF-8), "" for none.
std::string AddressOf(const records::ContactDetails& details) {
  return text::Cp437ToUtf8(details.email);
}

// The screen's name of an employer: its company (or personnel) and number.
std::string ScreenName(Program& program, int16_t number) {
  records::EmployerRecord record;
  std::string name;
  if (number >= 1 && number <= program.store.recordCount) {
    platform::ScopedFailureHandler quiet(
        program.files, [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
    if (records::ReadEmployer(program.store, number, record)) {
      name = std::string(records::WithoutTrailingBlanks(record.company));
      if (name.empty()) name = std::string(records::WithoutTrailingBlanks(record.personnel));
    }
  }
  return name.empty() ? "record" + text::NumberText(number) : name;
}

// Records the messages that were sent, each for the employer in its record
// now (none for a record since deleted).
std::vector<Application> ApplicationsOf(Program& program,
                                        const std::vector<OutboxMessage>& messages) {
  std::vector<Application> applications;
  for (const OutboxMessage& message : messages) {
    Application application;
    application.number = message.number;
    if (message.number < 1 || message.number > program.store.recordCount) continue;
    if (!records::ReadEmployer(program.store, message.number, application.record)) continue;
    if (application.record.code == records::DeletedMark) continue;
    application.method = EmailedApplication;
    // The address it went to, in the details' characters.
    application.contact.email = text::SystemTextToCp437(message.address);
    applications.push_back(std::move(application));
  }
  return applications;
}

}  // namespace

MailSender MailSenderOf(Program& program, const records::Settings& settings) {
  MailSender sender;
  sender.name = settings.name;
  sender.address = settings.email;
  if (!settings.cv.empty()) {
    const bool beside = settings.cv.find('/') == std::string::npos && settings.cv.front() != '~';
    sender.cvPath =
        beside ? program.store.dataPrefix + settings.cv : platform::ExpandHome(settings.cv);
  }
  std::string command = settings.send;
  if (command.empty()) command = platform::DefaultSubmitCommand();
  if (text::AsciiUpper(command) != "NONE" && !command.empty()) {
    std::vector<std::string> words = platform::CommandWords(command);
    platform::ErrorCode why = 0;
    if (platform::ResolveCommand(words, why)) {
      sender.sendCommand = std::move(words);
    } else {
      program.console.screen.WriteLine(text::SystemTextToCp437(
          "The mail command of the setting send was not found: " + command));
    }
  }
  int pause = 0;
  for (char c : settings.sendPause) {
    if (c < '0' || c > '9') break;
    pause = std::min(LongestPause, pause * 10 + (c - '0'));
  }
  sender.pauseSeconds = pause;
  return sender;
}

bool OfferEarlierMessages(Program& program) {
  platform::Maildir outbox(program.files,
                           program.store.dataPrefix + std::string(records::OutboxName));
  platform::Maildir sent(program.files, program.store.dataPrefix + std::string(records::SentName));
  if (outbox.Messages().empty()) return false;
  MoveListedAsSent(program, outbox, sent);
  const MailSender sender = MailSenderOf(program, session::ReadUserSettings(program));
  if (sender.sendCommand.empty()) return false;
  const std::vector<OutboxMessage> left = MessagesLeft(program, outbox);
  if (left.empty()) return false;
  const int count = static_cast<int>(left.size());
  const std::string question =
      count == 1 ? "1 message from an earlier run was not sent: send it now (Y,N)"
                 : std::to_string(count) +
                       " messages from an earlier run were not sent: send them now (Y,N)";
  if (!AnsweredYes(program, question)) return true;
  if (!sent.Make()) return true;
  const SendReport report = SendMessages(
      program, outbox, sent, left, sender, program.files.PrintMilliseconds(),
      [&program](const OutboxMessage& message) { return ScreenName(program, message.number); });
  RecordApplications(program, ApplicationsOf(program, report.accepted));
  console::AskAnyLine(program.console, "press RETURN/ENTER to continue");
  return true;
}

EmailRun::EmailRun(Program& program, MailSender sender, MailContentMaker content,
                   AddressedEmployers addressed)
    : program_(program),
      sender_(sender),
      content_(std::move(content)),
      addressed_(std::move(addressed)),
      output_(program, std::move(sender)) {}

EmailRun::~EmailRun() = default;

bool EmailRun::Open() { return output_.Open(); }

bool EmailRun::Take(int16_t number, const records::EmployerRecord& record) {
  // The details read before the run, for the same employer.
  const auto found = addressed_.find(number);
  if (found == addressed_.end() || !(found->second.record == record)) return false;
  const records::ContactDetails* details = &found->second.details;
  // One message a day for an employer: a second run of the day sends it nothing.
  if (output_.WrittenToday(number)) return true;
  const MailContent content = content_(number, record, *details);
  const std::string address = AddressOf(*details);
  if (output_.Write(number, record, address, content.subject, content.body,
                    content.letterPdf.empty() ? nullptr : &content.letterPdf)) {
    applications_.push_back({number, record, *details, EmailWrittenNotSent});
  }
  return true;
}

std::vector<Application> EmailRun::Finish() {
  const std::vector<OutboxMessage> written = output_.Close();
  // The questions and the sending are written below the last card, in the
  // plain colours of the run's questions.
  program_.console.screen.SetColour(console::PlainColours);
  // What was put in place is what Close returns, in the order written.
  std::vector<Application> applications(
      applications_.begin(), applications_.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                         written.size(), applications_.size())));
  written_ = static_cast<int>(written.size());
  if (written.empty() || sender_.sendCommand.empty()) return applications;
  const std::string question =
      written.size() == 1 ? "Send the 1 message now (Y,N)"
                          : "Send the " + std::to_string(written.size()) + " messages now (Y,N)";
  if (!AnsweredYes(program_, question)) return applications;
  const SendReport report = SendMessages(
      program_, output_.Outbox(), output_.Sent(), written, sender_,
      program_.files.PrintMilliseconds(),
      [this](const OutboxMessage& message) { return ScreenName(program_, message.number); });
  sent_ = static_cast<int>(report.accepted.size());
  // What was not sent, and why, stays on the screen until the user has read it.
  if (report.notSent > 0) console::AskAnyLine(program_.console, "press RETURN/ENTER to continue");
  // Only the messages sent are recorded, as sent.
  std::vector<Application> sent;
  for (const OutboxMessage& message : report.accepted) {
    for (std::size_t i = 0; i < written.size() && i < applications.size(); ++i) {
      if (written[i].message != message.message) continue;
      Application application = applications[i];
      application.method = EmailedApplication;
      sent.push_back(std::move(application));
      break;
    }
  }
  return sent;
}

std::string EmailRun::Made() const {
  if (sent_ == written_) return std::to_string(sent_) + " e-mailed";
  if (sent_ == 0) return Counted(written_, "e-mail", "e-mails") + " in outbox/, not sent";
  return std::to_string(sent_) + " e-mailed, " + std::to_string(written_ - sent_) +
         " left in outbox/";
}

AddressedEmployers DueWithEmail(Program& program) {
  AddressedEmployers addressed;
  std::vector<int16_t> numbers;
  std::vector<records::EmployerRecord> due;
  {
    // The index files are read again by the run, which reports what fails.
    platform::ScopedFailureHandler quiet(
        program.files, [](platform::ErrorCode) { return platform::ErrorAction::ContinueNext; });
    std::vector<bool> seen(32768, false);
    for (const records::IndexWeek& file : records::IndexFilesOfTheWeek(program.schedule)) {
      if (!program.files.Open(
              records::IndexFileNumber,
              records::IndexFileName(program.store.dataPrefix, file.kind, file.week),
              platform::OpenMode::Input)) {
        continue;
      }
      records::ForEachIndexBlock(
          program.files, records::IndexFileNumber, [&](std::span<const int16_t> entries) {
            records::EmployerReader reader(program.store, entries);
            records::EmployerRecord record;
            for (int16_t entry : entries) {
              if (entry < 1 || entry > program.store.recordCount ||
                  seen[static_cast<std::size_t>(entry)])
                continue;
              if (!reader.Read(entry, record) || !records::BelongsIn(file.kind, file.week, record))
                continue;
              seen[static_cast<std::size_t>(entry)] = true;
              numbers.push_back(entry);
              due.push_back(record);
            }
          });
      program.files.Close(records::IndexFileNumber);
    }
  }
  // Read with the index files closed: the details file needs a file number
  // of its own beside the run's outputs and "employer.dat".
  const std::vector<std::optional<records::ContactDetails>> details =
      records::ReadContacts(program.store, numbers, due);
  const records::ContactDate today = Today(program);
  for (std::size_t i = 0; i < details.size() && i < numbers.size(); ++i) {
    if (!details[i] || details[i]->email.empty()) continue;
    if (records::IsPassedOver(details[i]->status, details[i]->pauseUntil, today)) continue;
    addressed[numbers[i]] = {due[i], *details[i]};
  }
  return addressed;
}

bool AskEmailInstead(Program& program, int count) {
  if (count <= 0) return false;
  return AnsweredYes(program, "E-mail the " + Counted(count, "employer", "employers") +
                                  " with an e-mail address instead (Y,N)");
}

namespace {

// The employer's letter as a PDF, made in the outbox's tmp/ through a file
// table of its own (the run's holds its outputs, "employer.dat" and an
// index file), its failures going to the run's handler; "" when it could
// not be made.
std::string LetterAsPdf(Program& program, const LetterTemplate& letter,
                        const records::Settings& settings, const std::string& date,
                        const records::EmployerRecord& record, const EmployerContact& contact) {
  platform::FileTable scratch(
      [&program](platform::ErrorCode code) { return program.files.Fail(code); });
  const platform::Maildir outbox(program.files,
                                 program.store.dataPrefix + std::string(records::OutboxName));
  const std::string path = outbox.ScratchPath("letter");
  constexpr int Number = 1;
  std::string bytes;
  if (scratch.Open(Number, path, platform::OpenMode::Output)) {
    scratch.KeepOnlyWhenClosed(Number);
    bool made = false;
    {
      LetterPdf pdf(scratch, Number, platform::SystemPaper(), letter, settings, date);
      pdf.Add(record, contact);
      made = pdf.Finish();
    }
    if (made && scratch.Close(Number)) {
      ReadWholeFile(scratch, path, bytes);
    } else {
      scratch.Discard(Number);
    }
  }
  outbox.RemoveScratch(path);
  return bytes;
}

// The messages' subject and body from the letter template, filled for
// each employer, and with the setting attach_letter = yes the letter as a
// PDF. False when the template cannot be used (said on the screen).
bool ContentFromTemplate(Program& program, records::Settings& settings, MailContentMaker& content) {
  auto letter = std::make_shared<LetterTemplate>();
  if (!ReadyLetters(program, settings, *letter)) return false;
  const std::string date = LetterDate(program.console.clock.Today(), settings.dateFormat);
  const bool attachLetter = text::AsciiUpper(settings.attachLetter) == "YES";
  content = [&program, letter, settings, date, attachLetter](
                int16_t, const records::EmployerRecord& record,
                const records::ContactDetails& details) {
    EmployerContact contact;
    contact.position = text::Cp437ToUtf8(details.position);
    contact.email = text::Cp437ToUtf8(details.email);
    contact.phone = text::Cp437ToUtf8(details.phone);
    contact.web = text::Cp437ToUtf8(details.web);
    const FilledLetter filled = FillLetter(*letter, LetterValues(record, settings, date, contact));
    return MailContent{
        filled.subject, filled.body,
        attachLetter ? LetterAsPdf(program, *letter, settings, date, record, contact) : ""};
  };
  return true;
}

}  // namespace

std::unique_ptr<EmailRun> AskForEmail(Program& program) {
  program.console.screen.SetColour(console::PlainColours);
  records::Settings settings = session::ReadUserSettings(program);
  if (settings.email.empty()) return nullptr;
  AddressedEmployers addressed = DueWithEmail(program);
  const int count = static_cast<int>(addressed.size());
  while (AskEmailInstead(program, count)) {
    MailContentMaker content;
    if (!ContentFromTemplate(program, settings, content)) continue;
    auto email = std::make_unique<EmailRun>(program, MailSenderOf(program, settings),
                                            std::move(content), addressed);
    if (email->Open()) return email;
  }
  return nullptr;
}

}  // namespace app
