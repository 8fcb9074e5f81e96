// SPDX-License-Identifier: MIT
// A Maildir folder of messages, as mail programs keep them and open them
// ("mutt -f DIR", a mail program's import of a Maildir):
//
//   DIR/tmp/   messages being written; never read as messages
//   DIR/new/   messages written whole and not yet seen
//   DIR/cur/   messages seen, their names followed by ":2," and flags
//              (S: seen)
//
// A message is written into tmp/ under a name no other message has had,
// flushed to disk, and only then linked into new/ (never over another
// file) and its tmp/ name removed, so that new/ and cur/ hold only whole
// messages whatever moment the program is stopped at. Names are
//
//   <seconds>.M<microseconds>P<process>Q<count>.<host>,E=<tag>
//
// the time and process that wrote the message, a count of this process's
// messages, the host name ("/" as \057, ":" as \072, "," as \054), and a
// tag the caller gives (letters, digits and "-"), by which it finds its
// messages again. The folders are made with mode 0700 and the messages
// with 0600: they are the user's mail.
//
// Failures go to the file table's handler (disk full 61, permission 70,
// ...); a message that could not be written whole leaves nothing behind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace platform {

class Maildir {
 public:
  // The folder `directory` (without a trailing "/"); nothing is made yet.
  Maildir(FileTable& files, std::string directory);

  const std::string& Directory() const { return directory_; }

  // Makes the folder and its tmp/, new/ and cur/ where they are missing,
  // and removes what a stopped writer left in tmp/ more than 36 hours ago.
  // False after a failure (reported).
  bool Make();

  // Writes `message` into tmp/ under a new name carrying `tag` (letters,
  // digits and "-"; anything else is dropped). It is not a message of the
  // folder until Deliver. False after a failure (reported), with nothing
  // left in tmp/.
  bool Stage(std::string_view message, std::string_view tag);

  // Flushes every message staged since the last Deliver to disk (one flush
  // of the file system for all of them) and links each into new/, in the
  // order staged. Returns the names (as Messages gives them) of those put
  // in place; a failure is reported and the messages not put in place are
  // removed from tmp/.
  std::vector<std::string> Deliver();

  // Removes the messages staged since the last Deliver from tmp/.
  void DiscardStaged();

  // A path in tmp/ under a new unique name carrying `tag`, for a file the
  // caller makes there and removes again (RemoveScratch) while it builds a
  // message; nothing is made yet. What a stopped caller leaves goes with
  // the other leftovers of tmp/ (Make).
  std::string ScratchPath(std::string_view tag) const;
  // Removes a file that ScratchPath named.
  void RemoveScratch(const std::string& path) const;

  // The messages of the folder, oldest first: "new/NAME" and "cur/NAME".
  std::vector<std::string> Messages() const;

  // The path of a message that Messages or Deliver named.
  std::string PathOf(const std::string& message) const;

  // Moves a message of this folder into `other`'s cur/, marked seen. Never
  // replaces a message there. False after a failure (reported); the message
  // then stays where it was.
  bool MoveTo(const std::string& message, Maildir& other);

  // The tag in a message's name, or "".
  static std::string TagOf(std::string_view message);
  // The name a message keeps wherever it is moved and whatever flags a
  // mail program gives it: without its folder and its ":2,..." part.
  static std::string UniqueNameOf(std::string_view message);

 private:
  FileTable& files_;
  std::string directory_;
  // Names in tmp/ waiting for Deliver.
  std::vector<std::string> staged_;
};

}  // namespace platform
