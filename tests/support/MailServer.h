// SPDX-License-Identifier: MIT
// The real mail parts of the e-mail tests: an SMTP server on 127.0.0.1
// only (tests/mail/smtp_server.py, Python's aiosmtpd) that stores what it
// receives, msmtp configured by the test to submit to it as the system's
// sendmail would, and messages read back as a mail program reads them
// (tests/mail/read_message.py, Python's email package).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Whether /usr/bin/python3 with aiosmtpd and msmtp are installed.
bool MailToolsAvailable();

// A message as a mail program shows it.
struct ReadBackMessage {
  // Header values decoded (RFC 2047 words to text), by name.
  std::map<std::string, std::string> headers;
  // The mailboxes of From and To: {display name, address}.
  std::vector<std::pair<std::string, std::string>> from, to;
  std::string bodyType, bodyCharset, bodyEncoding;
  std::string body;
  struct Attachment {
    std::string fileName, contentType, encoding;
    std::string bytes;
  };
  std::vector<Attachment> attachments;
  // What the parser found wrong with the message; none for a sound one.
  std::vector<std::string> defects;
};

// Reads the message file `path` with Python's email package.
ReadBackMessage ReadMessage(const std::filesystem::path& path);

class MailServer {
 public:
  struct Options {
    // Addresses answered with 550 at RCPT TO.
    std::vector<std::string> refused;
    // Takes connections and never answers.
    bool silent = false;
  };
  // Starts the server with a store of its own and writes an msmtp
  // configuration that submits to it.
  explicit MailServer(const Options& options);
  MailServer() : MailServer(Options{}) {}
  ~MailServer();
  MailServer(const MailServer&) = delete;
  MailServer& operator=(const MailServer&) = delete;

  // Whether it listens.
  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }

  // The submission command a setting names for this server:
  // "/usr/bin/msmtp -C CONFIG -t -oi".
  std::string SendCommand() const;

  // The messages received so far, in order of arrival (N.eml), and the
  // envelope recipients of each.
  std::vector<std::filesystem::path> Received() const;
  std::vector<std::string> RecipientsOf(const std::filesystem::path& message) const;

 private:
  std::filesystem::path directory_;
  pid_t server_ = -1;
  int port_ = 0;
};

}  // namespace testing_support
