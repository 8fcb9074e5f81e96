// SPDX-License-Identifier: MIT
#include "tests/support/MailServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/TempDir.h"
#include "tests/support/Tmux.h"

extern char** environ;

namespace testing_support {

namespace {

namespace fs = std::filesystem;

constexpr const char* Python = "/usr/bin/python3";

fs::path MailScript(const char* name) {
  return fs::path(FERLINT_SOURCE_DIR) / "tests" / "mail" / name;
}

std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out += text[i + 1] == 'n' ? '\n' : text[i + 1];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(Unescaped(line.substr(start, tab == std::string::npos ? tab : tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// A private directory of the test's own, kept until the server goes.
fs::path MakeDirectory() {
  std::string pattern = (fs::temp_directory_path() / "ferlint-mail-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

bool MailToolsAvailable() {
  return RunCommand(std::string(Python) +
                    " -c 'import aiosmtpd, email' 2>/dev/null && command -v msmtp "
                    ">/dev/null && echo found")
             .find("found") != std::string::npos;
}

ReadBackMessage ReadMessage(const fs::path& path) {
  ReadBackMessage message;
  TempDir out;
  std::istringstream lines(
      RunCommand(std::string(Python) + " " + ShellQuote(MailScript("read_message.py")) + " " +
                 ShellQuote(path.string()) + " " + ShellQuote(out.path().string()) + " 2>&1"));
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> f = Fields(line);
    if (f[0] == "header" && f.size() == 3) {
      message.headers[f[1]] = f[2];
    } else if (f[0] == "address" && f.size() == 4) {
      (f[1] == "From" ? message.from : message.to).emplace_back(f[2], f[3]);
    } else if (f[0] == "body-type" && f.size() == 4) {
      message.bodyType = f[1];
      message.bodyCharset = f[2];
      message.bodyEncoding = f[3];
    } else if (f[0] == "body" && f.size() == 2) {
      message.body = f[1];
    } else if (f[0] == "attachment" && f.size() == 5) {
      message.attachments.push_back(
          {f[1], f[2], f[3], ReadText(out.path() / fs::path(f[1]).filename())});
    } else {
      // A defect, or what Python said when it could not read the message.
      message.defects.push_back(line);
    }
  }
  return message;
}

MailServer::MailServer(const Options& options) : directory_(MakeDirectory()) {
  fs::create_directory(directory_ / "store");
  const std::string portFile = (directory_ / "port").string();
  std::vector<std::string> words = {Python, MailScript("smtp_server.py").string(),
                                    (directory_ / "store").string(), portFile};
  for (const std::string& address : options.refused) {
    words.push_back("--refuse");
    words.push_back(address);
  }
  if (options.silent) words.push_back("--silent");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (::posix_spawn(&server_, Python, nullptr, nullptr, argv.data(), environ) != 0) {
    server_ = -1;
    return;
  }
  for (int waited = 0; waited < 10000 && port_ == 0; waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string port = ReadText(portFile);
    if (!port.empty()) port_ = std::stoi(port);
  }
  // msmtp refuses a configuration that others may read.
  const fs::path config = directory_ / "msmtprc";
  WriteText(config, "defaults\nauth off\ntls off\n\naccount default\nhost 127.0.0.1\nport " +
                        std::to_string(port_) + "\nfrom sender@example.org\n");
  fs::permissions(config, fs::perms::owner_read | fs::perms::owner_write);
}

MailServer::~MailServer() {
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 5000 && ::waitpid(server_, &status, WNOHANG) == 0; waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (::waitpid(server_, &status, WNOHANG) == 0) {
      ::kill(server_, SIGKILL);
      ::waitpid(server_, &status, 0);
    }
  }
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

std::string MailServer::SendCommand() const {
  return "/usr/bin/msmtp -C " + (directory_ / "msmtprc").string() + " -t -oi";
}

std::vector<fs::path> MailServer::Received() const {
  std::vector<fs::path> received;
  for (int n = 1; fs::exists(directory_ / "store" / (std::to_string(n) + ".eml")); ++n) {
    received.push_back(directory_ / "store" / (std::to_string(n) + ".eml"));
  }
  return received;
}

std::vector<std::string> MailServer::RecipientsOf(const fs::path& message) const {
  fs::path rcpt = message;
  rcpt.replace_extension(".rcpt");
  std::vector<std::string> recipients;
  std::istringstream lines(ReadText(rcpt));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) recipients.push_back(line);
  }
  return recipients;
}

}  // namespace testing_support
