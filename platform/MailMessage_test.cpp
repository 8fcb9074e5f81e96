// SPDX-License-Identifier: MIT
// Messages made with the MIME library and read back as a mail program
// reads them (Python's email package): headers decoded, body text, the
// attached files byte for byte.
#include "platform/MailMessage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/MailServer.h"
#include "tests/support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBackMessage;
using testing_support::TempDir;

// Bytes like a PDF's: every byte value, runs of them, CR and LF among them.
std::string PdfLikeBytes(std::size_t size) {
  std::string bytes = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  uint32_t state = 12345;
  while (bytes.size() < size) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 24);
  }
  return bytes;
}

class MailMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::MailToolsAvailable()) GTEST_SKIP() << "python3-aiosmtpd or msmtp missing";
  }
  FileTable files{[this](ErrorCode code) {
    failures.push_back(code);
    return ErrorAction::ContinueNext;
  }};
  std::vector<ErrorCode> failures;
  TempDir dir;

  ReadBackMessage ReadBack(const std::string& message, const std::string& name = "message.eml") {
    testing_support::WriteText(dir.path() / name, message);
    return testing_support::ReadMessage(dir.path() / name);
  }

  MailText Text() {
    MailText text;
    text.from = {"Renée Groß-Ω", "renee@example.org"};
    text.to = {{"Jürgen Müller, Personal", "personal@firma.example.de"}};
    text.subject = "Bewerbung: Maître d'hôtel – Ω-Abteilung, Größe";
    text.date = 1798718400;  // 31 December 2026, 12:00 UTC
    text.body =
        "Sehr geehrter Herr Müller,\n\nich bewerbe mich als Maître d'hôtel.\n.\nFrom the start\n";
    return text;
  }
};

TEST_F(MailMessageTest, AMailProgramShowsTheNamesSubjectAndBodyAsWritten) {
  MailComposer composer(files);
  ASSERT_TRUE(composer.Available());
  std::string message;
  std::string id;
  ASSERT_TRUE(composer.Compose(Text(), message, id));
  // Every byte of the message is plain ASCII and no line is longer than
  // the 998 characters mail allows: any mail path carries it unchanged.
  std::istringstream lines(message);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 998u);
    for (unsigned char c : line) EXPECT_LT(c, 128) << line;
  }
  EXPECT_EQ(message.find('\r'), std::string::npos);

  ReadBackMessage read = ReadBack(message);
  EXPECT_TRUE(read.defects.empty()) << read.defects.front();
  ASSERT_EQ(read.from.size(), 1u);
  EXPECT_EQ(read.from[0].first, "Renée Groß-Ω");
  EXPECT_EQ(read.from[0].second, "renee@example.org");
  ASSERT_EQ(read.to.size(), 1u);
  EXPECT_EQ(read.to[0].first, "Jürgen Müller, Personal");
  EXPECT_EQ(read.to[0].second, "personal@firma.example.de");
  EXPECT_EQ(read.headers["Subject"], "Bewerbung: Maître d'hôtel – Ω-Abteilung, Größe");
  EXPECT_EQ(read.headers["MIME-Version"], "1.0");
  EXPECT_NE(read.headers["Date"].find("31 Dec 2026"), std::string::npos) << read.headers["Date"];
  // The Message-ID is of the sender's domain, and is the one returned.
  EXPECT_EQ(read.headers["Message-ID"], "<" + id + ">");
  EXPECT_TRUE(id.ends_with("@example.org")) << id;
  EXPECT_EQ(read.bodyType, "text/plain");
  EXPECT_EQ(read.bodyCharset, "utf-8");
  EXPECT_EQ(read.bodyEncoding, "quoted-printable");
  EXPECT_EQ(read.body, Text().body);
  EXPECT_TRUE(read.attachments.empty());
}

TEST_F(MailMessageTest, APlainAsciiMessageNeedsNoEncoding) {
  MailComposer composer(files);
  MailText text;
  text.from = {"", "me@example.org"};
  text.to = {{"", "jobs@acme.example.com"}};
  text.subject = "Application";
  text.body = "Dear Sir or Madam,\n\nplease find my application.\n";
  std::string message;
  std::string id;
  ASSERT_TRUE(composer.Compose(text, message, id));
  EXPECT_NE(message.find("Subject: Application\n"), std::string::npos) << message;
  ReadBackMessage read = ReadBack(message);
  // 7bit, the default, which needs no header.
  EXPECT_TRUE(read.bodyEncoding == "" || read.bodyEncoding == "7bit") << read.bodyEncoding;
  EXPECT_EQ(read.body, text.body);
  ASSERT_EQ(read.to.size(), 1u);
  EXPECT_EQ(read.to[0].first, "");
  EXPECT_EQ(read.to[0].second, "jobs@acme.example.com");
}

TEST_F(MailMessageTest, TheFilesAttachedToEveryMessageAndToOneArriveWholeUnderTheirNames) {
  MailComposer composer(files);
  const std::string cv = PdfLikeBytes(100 * 1024);
  composer.AttachToEvery({"Lebenslauf Renée.pdf", "application/pdf", cv});
  std::vector<std::string> ids;
  for (int employer = 1; employer <= 2; ++employer) {
    MailText text = Text();
    const std::string letter = PdfLikeBytes(5000 + static_cast<std::size_t>(employer));
    text.attachments.push_back({"letter.pdf", "application/pdf", letter});
    std::string message;
    std::string id;
    ASSERT_TRUE(composer.Compose(text, message, id));
    ids.push_back(id);
    const ReadBackMessage read = ReadBack(message, "m" + std::to_string(employer) + ".eml");
    EXPECT_TRUE(read.defects.empty()) << read.defects.front();
    EXPECT_EQ(read.body, text.body);
    ASSERT_EQ(read.attachments.size(), 2u);
    EXPECT_EQ(read.attachments[0].fileName, "Lebenslauf Renée.pdf");
    EXPECT_EQ(read.attachments[0].contentType, "application/pdf");
    EXPECT_EQ(read.attachments[0].encoding, "base64");
    EXPECT_TRUE(read.attachments[0].bytes == cv) << "the CV differs in message " << employer;
    EXPECT_EQ(read.attachments[1].fileName, "letter.pdf");
    EXPECT_TRUE(read.attachments[1].bytes == letter);
  }
  EXPECT_NE(ids[0], ids[1]);
}

TEST_F(MailMessageTest, TheRecipientsAreReadBackFromAMessage) {
  MailComposer composer(files);
  MailText text = Text();
  text.to.push_back({"", "second@example.net"});
  std::string message;
  std::string id;
  ASSERT_TRUE(composer.Compose(text, message, id));
  EXPECT_EQ(composer.Recipients(message),
            (std::vector<std::string>{"personal@firma.example.de", "second@example.net"}));
  EXPECT_TRUE(composer.Recipients("not a message at all").empty());
  EXPECT_TRUE(failures.empty());
}

TEST(AddressDomain, IsWhatFollowsTheLastAt) {
  EXPECT_EQ(AddressDomain("renee@example.org"), "example.org");
  EXPECT_EQ(AddressDomain("\"a@b\"@mail.example.com"), "mail.example.com");
  EXPECT_EQ(AddressDomain("nobody"), "");
}

}  // namespace
}  // namespace platform
