// SPDX-License-Identifier: MIT
// E-mail messages made with the system's MIME library (GMime 3), as mail
// programs read them: the From and To mailboxes with their display names,
// the Subject (both written in RFC 2047 words where they are not plain
// ASCII), the Date in local time, a Message-ID of the sender's domain, a
// text/plain body in UTF-8 (quoted-printable when it is not plain ASCII),
// and files attached under their own names (base64). Lines end in LF, as
// mail files and the system's submission command take them.
//
//   From: name <address>
//   To: name <address>
//   Subject: ...
//   Date: Thu, 31 Dec 2026 12:00:00 +0100
//   Message-ID: <unique@domain of the From address>
//   MIME-Version: 1.0
//   Content-Type: multipart/mixed (when files are attached), holding
//     text/plain; charset=utf-8, then each file with
//     Content-Disposition: attachment; filename=...
//
// The library is loaded when the first composer is made, not linked into
// the program (it draws in the system's object and I/O libraries, a cost
// of every start for a feature most runs never use). Where it cannot be
// loaded, the composer reports "Advanced feature unavailable" (73) to the
// file table's handler once and composes nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace platform {

// A mailbox: a display name (UTF-8, may be empty) and an address.
struct Mailbox {
  std::string name;
  std::string address;
};

// A file attached to a message.
struct MailAttachment {
  std::string fileName;  // as shown to the reader (UTF-8, no directory)
  std::string mimeType;  // "application/pdf"
  std::string bytes;
};

// The parts of one message.
struct MailText {
  Mailbox from;
  std::vector<Mailbox> to;
  std::string subject;  // UTF-8, one line
  long long date = 0;   // seconds since 1970 (0: now), written in local time
  std::string body;     // UTF-8, lines ended by "\n", already wrapped
  // Attached after those the composer attaches to every message.
  std::vector<MailAttachment> attachments;
};

class MailComposer {
 public:
  // Loads the library (once in the program); reports 73 to `files`' handler
  // when it cannot be loaded.
  explicit MailComposer(FileTable& files);
  ~MailComposer();
  MailComposer(const MailComposer&) = delete;
  MailComposer& operator=(const MailComposer&) = delete;

  // Whether messages can be made.
  bool Available() const;

  // Attaches `file` to every message composed from now on. Its bytes are
  // encoded once here, not once a message.
  void AttachToEvery(const MailAttachment& file);

  // The message of `text`, whole, in `message`, and its Message-ID (without
  // the angle brackets) in `messageId`. False, with nothing made, when the
  // library is not available.
  bool Compose(const MailText& text, std::string& message, std::string& messageId);

  // The addresses of the To header of a message made before (read back with
  // the same library), in order; empty when it has none or cannot be read.
  std::vector<std::string> Recipients(std::string_view message);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The domain of an address (what follows its last "@"), or "" when it has
// none.
std::string AddressDomain(std::string_view address);

}  // namespace platform
