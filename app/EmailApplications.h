// SPDX-License-Identifier: MIT
// Applications by e-mail: one message per employer, written whole into the
// Maildir "outbox/" of the data directory (platform/Maildir.h), so that any
// mail program can open it before anything leaves, and handed one at a time
// to the system's submission command (platform/MailSubmission.h); each one
// the command accepts moves to the Maildir "sent/".
//
// A message the command accepted goes on the outbox's list of messages sent
// before it is moved to sent/; one that cannot be moved (the folder cannot
// be written to, say) stays in the outbox, on the list, so that no later run
// hands it over again:
//
//   outbox/.sent   one line per message, its name without folder and flags
//                  (Maildir::UniqueNameOf), ended by LF
//
// Each sending, and each later run, moves those to sent/ as it can, and
// takes each moved one off the list (removed when none is left). Mail
// programs pass over the list: they read only tmp/, new/ and cur/.
//
// A message's name in the folders carries the employer and the day it was
// written for, as the tag "<record number>-<yyyymmdd>" (see Maildir.h), so
// that a later run knows whose application a message left in the outbox is,
// and no employer gets two messages written on one day.
//
// Each message: From the user's name and address, To the employer's
// personnel (if any) at the employer's address, the subject and the body
// (wrapped at 72 characters) as the caller gives them in UTF-8, the user's
// CV attached as application/pdf under its own file name when there is one,
// and the employer's letter as well when the caller gives it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Program.h"
#include "platform/MailMessage.h"
#include "platform/Maildir.h"
#include "records/EmployerRecord.h"

namespace app {

// What the user's settings give for e-mail, in UTF-8.
struct MailSender {
  std::string name;
  std::string address;
  // A PDF attached to every message ("" for none).
  std::string cvPath;
  // The submission command's words, the program resolved; none: nothing is sent.
  std::vector<std::string> sendCommand;
  // Seconds to wait between two messages handed over.
  int pauseSeconds = 0;
};

// A message of the outbox and the employer it is for.
struct OutboxMessage {
  std::string message;  // as platform::Maildir names it
  int16_t number = 0;
  int day = 0;  // the day it was written for, yyyymmdd
  // The address the message is sent to.
  std::string address;
};

// The tag of an employer's message written on `day`, and the employer and
// day read back from a message's name (false for a message of no employer).
std::string OutboxTag(int16_t number, const platform::CalendarDate& day);
bool ReadOutboxTag(std::string_view message, int16_t& number, int& day);

// The whole content of the file at `path`, read through `files` under a
// free number (failures reported there); false when it could not be read.
bool ReadWholeFile(platform::FileTable& files, const std::string& path, std::string& contents);

// Reads the CV file at `path` into `bytes` through the file table (its
// failures reported there) and says why it cannot be attached, in the
// screen's words ("" when it can): it must be read whole and begin as a PDF
// does.
std::string ReadCv(platform::FileTable& files, const std::string& path, std::string& bytes);

// The run's e-mail output: messages written into the outbox.
class EmailOutput {
 public:
  EmailOutput(Program& program, MailSender sender);
  ~EmailOutput();
  EmailOutput(const EmailOutput&) = delete;
  EmailOutput& operator=(const EmailOutput&) = delete;

  // Makes the outbox and sent folders where missing, loads the MIME library
  // and reads the CV. False (each failure reported; a CV that cannot be
  // attached is said on the screen) when messages cannot be written.
  bool Open();

  // Whether a message for employer `number` was written today, in this run
  // or before (in the outbox or sent).
  bool WrittenToday(int16_t number) const;

  // Writes the message of employer `number` to `address` (UTF-8), with
  // `subject` and `body` (UTF-8), and `letterPdf` attached as "letter.pdf"
  // when given. It is in the outbox once Close has put it in place. False
  // after a failure (reported) or when one was written for the employer
  // today.
  bool Write(int16_t number, const records::EmployerRecord& record, const std::string& address,
             const std::string& subject, const std::string& body,
             const std::string* letterPdf = nullptr);

  // Puts every message written in place in the outbox (one flush for all)
  // and returns them in the order written.
  std::vector<OutboxMessage> Close();

  platform::Maildir& Outbox() { return outbox_; }
  platform::Maildir& Sent() { return sent_; }

 private:
  Program& program_;
  MailSender sender_;
  platform::Maildir outbox_;
  platform::Maildir sent_;
  std::unique_ptr<platform::MailComposer> composer_;
  int today_ = 0;
  std::vector<int16_t> writtenToday_;
  // The employers and addresses of the messages staged, in order.
  std::vector<OutboxMessage> staged_;
};

// The messages an earlier run left in the outbox to be sent, oldest first,
// with their employers and addresses (read back from each message); those
// on the outbox's list of messages sent are not among them.
std::vector<OutboxMessage> MessagesLeft(Program& program, platform::Maildir& outbox);

// Moves the messages on the outbox's list of messages sent to `sent`, as
// far as they can be moved now, and takes the moved ones and those no
// longer in the outbox off the list; nothing of it is reported (what cannot
// be moved was reported when it was sent, and stays listed).
void MoveListedAsSent(Program& program, platform::Maildir& outbox, platform::Maildir& sent);

// What handing messages over came to.
struct SendReport {
  // The messages the command accepted (now in sent/), in order.
  std::vector<OutboxMessage> accepted;
  // Messages that stay in the outbox.
  int notSent = 0;
};

// Hands `messages` of `outbox` to the sender's command one at a time,
// showing "Sending 3 of 12: <what nameOf gives>" for each, and moves each
// accepted message to `sent` (or, when it cannot be moved, puts it on the
// outbox's list of messages sent). A refused message stays in the outbox, the
// command's first message line shown, and the others go on; a command that
// does not answer within `limit` milliseconds is ended and the messages
// after it are not handed over this time (they stay too). `nameOf` gives the
// screen's text for a message (code page 437).
SendReport SendMessages(Program& program, platform::Maildir& outbox, platform::Maildir& sent,
                        const std::vector<OutboxMessage>& messages, const MailSender& sender,
                        int limit, const std::function<std::string(const OutboxMessage&)>& nameOf);

}  // namespace app
