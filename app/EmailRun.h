// SPDX-License-Identifier: MIT
// The e-mail channel of the weekly run (the messages themselves:
// app/EmailApplications.h). When the user's settings give their own e-mail
// address and at least one employer due this week has one, the run asks,
// after its questions of the merge file and the labels,
//   "E-mail the N employers with an e-mail address instead (Y,N)? "
// On Y those employers get a message in the outbox instead of a merge
// line and a label; the others go by post as before. Once every output is
// closed and the messages are in the outbox, and when there is a
// submission command (the setting `send`, by default the system's
// "/usr/sbin/sendmail -t -oi" where it exists; "none" for no sending),
//   "Send the N messages now (Y,N)? "
// hands them over one at a time. At the start of a run, messages an
// earlier run left in the outbox are offered:
//   "3 messages from an earlier run were not sent: send them now (Y,N)? "
//
// What is recorded (history date and work-search log row, as for a
// letter): a message the command accepted, as "e-mailed application"; with
// no command, or N, every message written, as "e-mail written, not sent";
// a message refused, or not handed over, nothing (it stays in the outbox
// and is offered again, and recorded when a later run sends it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/EmailApplications.h"
#include "app/Program.h"
#include "app/WorkLog.h"
#include "records/ContactDetails.h"
#include "records/EmployerRecord.h"
#include "records/Settings.h"

namespace app {

// The subject and body of one employer's message (UTF-8).
struct MailContent {
  std::string subject;
  std::string body;
  // The employer's letter as a PDF to attach too, when the settings ask for
  // it ("" for none).
  std::string letterPdf;
};

// Makes the message of one employer: its number, record and details.
using MailContentMaker = std::function<MailContent(int16_t, const records::EmployerRecord&,
                                                   const records::ContactDetails&)>;

// What the settings give for e-mail: the sender, the CV beside the settings
// (or where a path with a "/" or "~" leads), the submission command
// (resolved on PATH; none when `send` is "none", or unset and the system
// has no sendmail) and the pause between messages. A command that cannot
// be found is said on the screen, and then none is used.
MailSender MailSenderOf(Program& program, const records::Settings& settings);

// Offers to send the messages an earlier run left in the outbox, when there
// are any and a submission command (the settings are read then); sends them
// when the user agrees and records each one sent. False when it showed
// nothing (no messages left, or no command).
bool OfferEarlierMessages(Program& program);

// The employers due this week that have an e-mail address, by record
// number: the record as read and its details.
struct AddressedEmployer {
  records::EmployerRecord record;
  records::ContactDetails details;
};
using AddressedEmployers = std::map<int16_t, AddressedEmployer>;

// The employers due this week that have an e-mail address, found as the run
// will meet them (each once, deleted and moved ones passed over, stopped and
// paused ones too), without any message on the screen.
AddressedEmployers DueWithEmail(Program& program);

// The e-mail channel of one run.
class EmailRun {
 public:
  EmailRun(Program& program, MailSender sender, MailContentMaker content,
           AddressedEmployers addressed);
  ~EmailRun();
  EmailRun(const EmailRun&) = delete;
  EmailRun& operator=(const EmailRun&) = delete;

  // Opens the outbox (EmailOutput::Open). False when messages cannot be
  // written (said on the screen).
  bool Open();

  // Takes the employer when it is one of those addressed: its message is
  // written (unless one was written for it today) and the employer gets
  // nothing by post. False when it has none (it goes by post).
  bool Take(int16_t number, const records::EmployerRecord& record);

  // Puts the messages in place in the outbox, asks whether to send them
  // (when there is a command) and sends them. Returns what is to be recorded.
  std::vector<Application> Finish();

  // How many messages were written into the outbox, and sent.
  int Written() const { return written_; }
  int Sent() const { return sent_; }
  // What the closing screen says of them: "12 e-mailed", "12 e-mails in
  // outbox/, not sent", "10 e-mailed, 2 left in outbox/".
  std::string Made() const;

 private:
  Program& program_;
  MailSender sender_;
  MailContentMaker content_;
  AddressedEmployers addressed_;
  EmailOutput output_;
  // The employers of the messages written, by their place among them.
  std::vector<Application> applications_;
  int written_ = 0;
  int sent_ = 0;
};

// Asks the e-mail question when there are `count` such employers: true for Y.
bool AskEmailInstead(Program& program, int count);

// The e-mail channel of a run, after the run's questions of its outputs:
// when the settings give the user's address and employers due have one,
// the e-mail question; on Y the letter template is read and the outbox
// opened (a template or CV that cannot be used is said on the screen and
// the question asked again). nullptr when the run has no e-mail.
std::unique_ptr<EmailRun> AskForEmail(Program& program);

}  // namespace app
