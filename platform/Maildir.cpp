// SPDX-License-Identifier: MIT
// A Maildir folder (see Maildir.h) over POSIX calls. Messages are written
// with exclusive creation (no file or planted link of the name is ever
// opened) and put in place by a rename that never replaces a file
// (RenameNoReplace). Staged messages are flushed together with syncfs()
// on the folder's file system before any is linked into new/: one flush for
// a whole run's messages instead of one a message, and still no message in
// new/ that is not on the disk whole.
#include "platform/Maildir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <compare>
#include <ctime>
#include <functional>

#include "platform/FileWriting.h"
#include "platform/PathFacts.h"

namespace platform {

namespace {

constexpr mode_t FolderMode = 0700;
constexpr mode_t MessageMode = 0600;
constexpr long LeftoverSeconds = 36L * 60 * 60;
constexpr std::string_view TagMark = ",E=";
constexpr std::string_view SeenInfo = ":2,S";

// Runs `operation` (0 or an errno) until it succeeds or the handler goes on
// or ends; the errno is mapped for `path`.
bool Attempt(FileTable& files, const std::string& path, const std::function<int()>& operation) {
  for (;;) {
    const int failed = operation();
    if (failed == 0) return true;
    if (files.Fail(MapPathError(failed, path)) != ErrorAction::RetryAfterPrompt) return false;
  }
}

int MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), FolderMode) == 0) {
    // A folder made now has its name flushed with the folder that holds it,
    // as every file the program makes.
    SyncDirectory(ParentOf(path));
    return 0;
  }
  if (errno != EEXIST) return errno;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// The host name as a name of the folder may hold it.
std::string HostPart() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "localhost";
  std::string part;
  for (const char* c = host; *c != '\0'; ++c) {
    if (*c == '/') {
      part += "\\057";
    } else if (*c == ':') {
      part += "\\072";
    } else if (*c == ',') {
      part += "\\054";
    } else {
      part += *c;
    }
  }
  return part;
}

std::string CleanTag(std::string_view tag) {
  std::string clean;
  for (char c : tag) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')
      clean += c;
  }
  return clean;
}

// A name no message of this or any other process has had.
std::string UniqueName(std::string_view tag) {
  static unsigned long count = 0;
  static const std::string host = HostPart();
  struct timeval now {};
  ::gettimeofday(&now, nullptr);
  std::string name = std::to_string(now.tv_sec) + ".M" + std::to_string(now.tv_usec) + "P" +
                     std::to_string(::getpid()) + "Q" + std::to_string(++count) + "." + host;
  const std::string clean = CleanTag(tag);
  if (!clean.empty()) name += std::string(TagMark) + clean;
  return name;
}

// The names in `folder` that do not begin with ".".
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return names;
  while (const dirent* entry = ::readdir(directory)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  ::closedir(directory);
  return names;
}

// The number in `name` after its first `mark` ("" for the one it begins
// with), 0 when there is none.
long long NumberAfter(std::string_view name, std::string_view mark) {
  std::size_t at = 0;
  if (!mark.empty()) {
    at = name.find(mark);
    if (at == std::string_view::npos) return 0;
    at += mark.size();
  }
  long long number = 0;
  for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at)
    number = number * 10 + (name[at] - '0');
  return number;
}

// When a message was written, for the order of the folder: the seconds,
// the microseconds and the writer's count its name gives (as numbers: the
// microseconds are not written with a fixed number of digits).
struct WrittenAt {
  long long seconds;
  long long microseconds;
  long long count;
  auto operator<=>(const WrittenAt&) const = default;
};

WrittenAt WrittenAtOf(std::string_view name) {
  const std::string_view unique = name.substr(0, name.find(','));
  return {NumberAfter(unique, ""), NumberAfter(unique, ".M"), NumberAfter(unique, "Q")};
}

}  // namespace

Maildir::Maildir(FileTable& files, std::string directory)
    : files_(files), directory_(std::move(directory)) {}

bool Maildir::Make() {
  for (const std::string& folder :
       {directory_, directory_ + "/tmp", directory_ + "/new", directory_ + "/cur"}) {
    if (!Attempt(files_, folder, [&folder] { return MakeFolder(folder); })) return false;
  }
  const std::string tmp = directory_ + "/tmp/";
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : NamesIn(tmp)) {
    struct stat info {};
    const std::string path = tmp + name;
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        now - info.st_mtime > LeftoverSeconds) {
      ::unlink(path.c_str());
    }
  }
  return true;
}

bool Maildir::Stage(std::string_view message, std::string_view tag) {
  const std::string name = UniqueName(tag);
  const std::string path = directory_ + "/tmp/" + name;
  const bool written = Attempt(files_, path, [&] {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, MessageMode);
    if (fd < 0) return errno;
    int failed = WriteFully(fd, reinterpret_cast<const uint8_t*>(message.data()), message.size());
    if (::close(fd) != 0 && failed == 0) failed = errno;
    if (failed != 0) ::unlink(path.c_str());
    return failed;
  });
  if (written) staged_.push_back(name);
  return written;
}

std::vector<std::string> Maildir::Deliver() {
  std::vector<std::string> delivered;
  std::vector<std::string> staged;
  staged.swap(staged_);
  if (staged.empty()) return delivered;
  const std::string tmp = directory_ + "/tmp";
  const bool flushed = Attempt(files_, tmp, [&tmp] {
    const int fd = ::open(tmp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int failed = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    return failed;
  });
  std::size_t next = 0;
  if (flushed) {
    for (; next < staged.size(); ++next) {
      const std::string from = tmp + "/" + staged[next];
      const std::string to = directory_ + "/new/" + staged[next];
      if (!Attempt(files_, to, [&] { return RenameNoReplace(from, to); })) break;
      delivered.push_back("new/" + staged[next]);
    }
    SyncDirectory(directory_ + "/new");
  }
  for (; next < staged.size(); ++next) ::unlink((tmp + "/" + staged[next]).c_str());
  return delivered;
}

std::string Maildir::ScratchPath(std::string_view tag) const {
  return directory_ + "/tmp/" + UniqueName(tag);
}

void Maildir::RemoveScratch(const std::string& path) const {
  if (path.rfind(directory_ + "/tmp/", 0) == 0) ::unlink(path.c_str());
}

void Maildir::DiscardStaged() {
  for (const std::string& name : staged_) ::unlink((directory_ + "/tmp/" + name).c_str());
  staged_.clear();
}

std::vector<std::string> Maildir::Messages() const {
  std::vector<std::string> messages;
  for (const char* folder : {"new", "cur"}) {
    for (const std::string& name : NamesIn(directory_ + "/" + folder)) {
      messages.push_back(std::string(folder) + "/" + name);
    }
  }
  // Oldest first by the time in the name, then by the name itself.
  std::sort(messages.begin(), messages.end(), [](const std::string& a, const std::string& b) {
    const std::string_view nameA = std::string_view(a).substr(4);
    const std::string_view nameB = std::string_view(b).substr(4);
    const WrittenAt atA = WrittenAtOf(nameA);
    const WrittenAt atB = WrittenAtOf(nameB);
    if (atA != atB) return atA < atB;
    return nameA < nameB;
  });
  return messages;
}

std::string Maildir::PathOf(const std::string& message) const { return directory_ + "/" + message; }

bool Maildir::MoveTo(const std::string& message, Maildir& other) {
  std::string name = message.substr(message.find('/') + 1);
  // The flags a mail program gave it go; the message is one that was sent.
  name = name.substr(0, name.find(':')) + std::string(SeenInfo);
  const std::string from = PathOf(message);
  const std::string to = other.directory_ + "/cur/" + name;
  if (!Attempt(files_, to, [&] { return RenameNoReplace(from, to); })) return false;
  SyncDirectory(other.directory_ + "/cur");
  SyncDirectory(directory_ + "/" + message.substr(0, message.find('/')));
  return true;
}

std::string Maildir::UniqueNameOf(std::string_view message) {
  const std::size_t slash = message.find('/');
  if (slash != std::string_view::npos) message = message.substr(slash + 1);
  return std::string(message.substr(0, message.find(':')));
}

std::string Maildir::TagOf(std::string_view message) {
  const std::size_t mark = message.rfind(TagMark);
  if (mark == std::string_view::npos) return "";
  std::string_view tag = message.substr(mark + TagMark.size());
  return std::string(tag.substr(0, tag.find_first_of(":,")));
}

}  // namespace platform
