// SPDX-License-Identifier: MIT
// The file table over POSIX file descriptors. Each open file keeps its mode
// and descriptor:
//   Input   a descriptor opened for reading;
//   Output  the name is followed through its links to the file it leads
//           to, by the system's rules for links in shared folders
//           (PathFacts.h); a regular file (or none) is replaced: the bytes
//           go to a new file made by mkostemp in the same directory (so no
//           planted link or file of that name is ever opened), with the old
//           file's permissions (and group, when the user owns it), which Close flushes to disk and
//           renames over the target (then the directory is flushed), so a reader sees the old file
//           or the new one, never a part; a new file whose writing failed never replaces the old
//           one. A character device or FIFO is written in place, like a Device. One opened by
//           OpenNew is made only where nothing has the name (never through a link) and put in place
//           by a rename that replaces nothing;
//   Append  O_APPEND, so every Write lands at the true end;
//   Random  read and write at any position, held under an exclusive flock so
//           that a second copy of the program cannot work on the same file;
//           both open a regular file under its own name (never through a
//           link) and create one exclusively;
//   Device  a regular file emptied in place, a character device or FIFO
//           (never created where devices live: /dev/ or a devtmpfs, decided
//           on the resolved name), or a print queue "lp:" / "lp:NAME"
//           (PrintQueue.h).
// A device or FIFO is opened without blocking: one that finds no reader, or
// stops taking bytes, is given up after the device limit (24).
// Output and Device files pass their writes through a WriteBuffer: each
// Write is written out at once, or, after Buffer, when the buffer is full,
// by FlushBuffers and when the file is closed. A regular file is written at
// the position the table keeps for it, never where the descriptor's offset
// stands. When writing fails part way, a regular file is cut back to the
// last whole write that reached it, a device keeps what it took; the writes
// not done whole are written again from their first byte by a retry.
// Printers reached as character devices have their write errors mapped by
// what the printer driver means by them (PrinterDevice.h). The error codes
// and the map from errno are in ErrorCodes.h, the writing loops in
// FileWriting.h, the commands run for a print queue in Process.h.
#include "platform/Files.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/FileState.h"
#include "platform/FileWriting.h"
#include "platform/Leftovers.h"
#include "platform/PathFacts.h"
#include "platform/PrintQueue.h"
#include "platform/PrinterDevice.h"
#include "platform/Stop.h"
#include "platform/WriteBuffer.h"

namespace platform {

namespace {

void ClearNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// Writes out what the buffer of a file holds (a regular file at its
// position). When this fails part way, the writes done whole stay done (a
// regular file is cut back to them) and the rest stays in the buffer.
// Returns 0 or the code.
ErrorCode FlushBuffer(FileState& file) {
  if (!file.tracked || file.buffer.Empty()) return 0;
  const std::span<const uint8_t> pending = file.buffer.Pending();
  std::size_t done = 0;
  file.written = true;
  file.flushedEarly = false;
  const int failed =
      file.regular
          ? WriteFully(file.fd, pending.data(), pending.size(), file.position, &done)
          : WriteToDevice(file.fd, pending.data(), pending.size(), file.deviceMilliseconds, &done);
  if (failed == 0) {
    if (file.regular) file.position += static_cast<off_t>(pending.size());
    file.buffer.Clear();
    return 0;
  }
  const std::size_t kept = file.buffer.WholeWrites(done);
  if (file.regular) {
    if (::ftruncate(file.fd, file.position + static_cast<off_t>(kept)) != 0) {
      // The failure itself is reported below.
    }
    file.position += static_cast<off_t>(kept);
  }
  file.buffer.Consume(kept);
  file.writeFailed = true;
  return WriteError(file, failed);
}

ErrorCode OpenInput(FileState& file) {
  // Only regular files are read: O_NONBLOCK keeps the opening of a pipe or
  // a device from waiting for a writer, and such a file is refused like a
  // directory.
  file.fd = ::open(file.path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (file.fd < 0) return MapPathError(errno, file.path);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return MapSystemError(errno);
  if (!S_ISREG(info.st_mode)) return Error::PathFileAccessError;
  file.regular = true;
  return 0;
}

// The code for a name that could not be followed to a file: a folder of
// the path missing is 76, a loop of links 64.
ErrorCode ResolveFailure(int systemError) {
  if (systemError == ENOENT || systemError == ENOTDIR) return Error::PathNotFound;
  return MapSystemError(systemError);
}

// Opens an existing character device or FIFO for writing in place, without
// blocking. A FIFO that has no reader yet is waited for like a device that
// does not answer (24 after the device limit, at once when asked to end).
ErrorCode OpenInPlace(FileState& file, const std::string& target, bool fifo) {
  int waited = 0;
  for (;;) {
    file.fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (file.fd >= 0) break;
    if (errno == EINTR) continue;
    if (errno != ENXIO || !fifo)
      return errno == ENOENT ? Error::DeviceUnavailable : MapSystemError(errno);
    if (stopRequested || waited >= file.deviceMilliseconds) return Error::DeviceTimeout;
    ::poll(nullptr, 0, WaitSlice);
    waited += WaitSlice;
  }
  Classify(file);
  // A reader that goes away is a failed write, never the end of the
  // program by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return 0;
}

// Makes the new file that will replace `target` (file.path): a fresh name
// of our own in the same directory, created exclusively, with the
// permissions of the file it replaces (those of a new file otherwise). The
// old file's group is kept when the user owns the file; a file is never
// given away to its old owner (a run as root would otherwise hand another
// user a file it chose the content of), nor does it keep set-id bits.
ErrorCode CreateReplacement(FileState& file, const PathFacts& target) {
  const std::string folder = ParentOf(file.path);
  // What a killed copy left in this folder goes first.
  RemoveLeftovers(folder);
  std::string made;
  file.fd = MakeHeldTemporary(folder == "/" ? "/" : folder, made);
  if (file.fd < 0) return MapPathError(errno, file.path);
  file.newPath = made;
  mode_t permissions = 0;
  if (target.kind == PathKind::Regular) {
    if (target.owner == ::geteuid() && target.group != ::getegid()) {
      if (::fchown(file.fd, static_cast<uid_t>(-1), target.group) != 0) {
        // Not a group of the user's: the new file keeps the user's own.
      }
    }
    permissions = target.permissions & 0777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    permissions = 0666 & ~mask;
  }
  ::fchmod(file.fd, permissions);
  file.regular = true;
  return 0;
}

// Whether the regular file `target` may be replaced by the user: it is
// opened for writing (never emptied) under its resolved name without
// following a link, so the system itself judges the permission, and it
// must still be the file that was examined.
ErrorCode CheckReplaceable(const PathFacts& target) {
  const int fd =
      ::open(target.resolved.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES || errno == ELOOP || errno == ETXTBSY) return Error::PathFileAccessError;
    return MapSystemError(errno);
  }
  struct stat info {};
  const bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    info.st_dev == target.device && info.st_ino == target.inode;
  ::close(fd);
  return same ? 0 : Error::PathFileAccessError;
}

ErrorCode OpenOutput(FileState& file) {
  const std::string& path = file.path;
  if (path.back() == '/') {
    if (IsDirectory(path)) return Error::PathFileAccessError;
    return IsDirectory(ParentOf(path)) ? Error::BadFileName : Error::PathNotFound;
  }
  const PathFacts target = ExaminePath(path);
  if (target.resolved.empty()) return ResolveFailure(target.resolveError);
  switch (target.kind) {
    case PathKind::CharacterDevice: return OpenInPlace(file, target.resolved, false);
    case PathKind::Fifo: return OpenInPlace(file, target.resolved, true);
    case PathKind::Directory:
    case PathKind::Other: return Error::PathFileAccessError;
    case PathKind::Regular:
      // A file the user may not write is not replaced behind its back, nor
      // is one that nobody may write (which root could otherwise replace).
      if ((target.permissions & 0222) == 0) return Error::PathFileAccessError;
      if (ErrorCode code = CheckReplaceable(target)) return code;
      // Its replacement would be a new file where devices live.
      if (InDeviceFolder(target.resolved)) return Error::PathFileAccessError;
      break;
    case PathKind::Missing:
      if (InDeviceFolder(target.resolved)) return Error::DeviceUnavailable;
      break;
  }
  // What is replaced is the file the name leads to; a link stays a link.
  file.path = target.resolved;
  return CreateReplacement(file, target);
}

// Opens an Output file that only comes to be where nothing has the name:
// the final name is looked at without following a link, the folders of
// the path resolved as for Output; the new file goes beside it and Close
// puts it in place with RenameNoReplace.
ErrorCode OpenNewOutput(FileState& file) {
  const std::string& path = file.path;
  if (path.back() == '/') return IsDirectory(path) ? Error::FileAlreadyExists : Error::BadFileName;
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return Error::FileAlreadyExists;
  if (errno != ENOENT) return MapPathError(errno, path);
  const PathFacts target = ExaminePath(path);
  if (target.resolved.empty()) return ResolveFailure(target.resolveError);
  // Made meanwhile.
  if (target.kind != PathKind::Missing) return Error::FileAlreadyExists;
  if (InDeviceFolder(target.resolved)) return Error::DeviceUnavailable;
  file.path = target.resolved;
  file.newOnly = true;
  return CreateReplacement(file, target);
}

// Opens a data file of the program's own (Append, Random) under its very
// name: a link is never followed and a file that is absent is created
// exclusively, so neither a link nor a file planted meanwhile is written
// through; only a regular file is taken (75 for a link, a directory, a pipe
// or a device, whose opening never waits).
ErrorCode OpenDataFile(FileState& file, int access) {
  constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  for (int attempt = 0; file.fd < 0; ++attempt) {
    file.fd = ::open(file.path.c_str(), access | Flags);
    if (file.fd < 0 && errno == ENOENT) {
      file.fd = ::open(file.path.c_str(), access | Flags | O_CREAT | O_EXCL, 0644);
      // Made by this opening: its folder is flushed with it (Finish).
      file.created = file.fd >= 0;
      if (file.fd < 0 && errno == EEXIST && attempt < 3) continue;
    }
    if (file.fd < 0) {
      if (errno == ELOOP || errno == EISDIR || errno == ENXIO) return Error::PathFileAccessError;
      return MapPathError(errno, file.path);
    }
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return MapSystemError(errno);
  if (!S_ISREG(info.st_mode)) return Error::PathFileAccessError;
  ClearNonBlocking(file.fd);
  Classify(file);
  return 0;
}

ErrorCode OpenAppend(FileState& file) { return OpenDataFile(file, O_WRONLY | O_APPEND); }

ErrorCode OpenRandom(FileState& file) {
  if (ErrorCode code = OpenDataFile(file, O_RDWR)) return code;
  while (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Error::PermissionDenied;  // in use by another program
    break;  // a file system without locks: work on unlocked
  }
  return 0;
}

ErrorCode OpenDevice(FileState& file) {
  const std::string& path = file.path;
  if (path.rfind("lp:", 0) == 0) return OpenPrintQueue(file);
  const PathFacts target = ExaminePath(path);
  if (target.resolved.empty()) {
    if (path.rfind("/dev/", 0) == 0 && target.resolveError == ENOENT)
      return Error::DeviceUnavailable;
    return ResolveFailure(target.resolveError);
  }
  switch (target.kind) {
    case PathKind::CharacterDevice: return OpenInPlace(file, target.resolved, false);
    case PathKind::Fifo: return OpenInPlace(file, target.resolved, true);
    case PathKind::Directory:
    case PathKind::Other: return Error::PathFileAccessError;
    case PathKind::Missing:
      // Nothing is created where devices live: a missing device is missing.
      if (InDeviceFolder(target.resolved)) return Error::DeviceUnavailable;
      file.fd = ::open(target.resolved.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
      break;
    case PathKind::Regular:
      file.fd = ::open(target.resolved.c_str(),
                       O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      break;
  }
  if (file.fd < 0) return MapPathError(errno, target.resolved);
  Classify(file);
  if (!file.regular) {
    // Changed under our hands from a regular file: not ours to write.
    return Error::PathFileAccessError;
  }
  ClearNonBlocking(file.fd);
  return 0;
}

// A file this opening made has its name flushed to disk with its folder,
// once its bytes are: after a power cut the file is there with what it was
// flushed with, never a flushed file under a name that is lost.
ErrorCode FlushNewName(FileState& file) {
  if (!file.created) return 0;
  file.created = false;
  SyncDirectory(ParentOf(file.path));
  return 0;
}

// Waits for the flush to disk begun by BeginFlushToDisk, if any: 0 when it
// ended well (nothing written since), else the system's error, after which
// the file is flushed again by whoever retries.
int AwaitEarlyFlush(FileState& file) {
  if (!file.flushing.valid()) return 0;
  const int failed = file.flushing.get();
  if (failed != 0) {
    file.written = true;
    file.flushedEarly = false;
  }
  return failed;
}

// What closing does before the descriptor is let go: flush, put in place,
// print. Safe to repeat after a failure. Returns 0 or the code.
ErrorCode Finish(FileState& file, bool mayAsk) {
  if (int failed = AwaitEarlyFlush(file)) return MapSystemError(failed);
  if (ErrorCode code = FlushBuffer(file)) return code;
  if (!file.printCommand.empty()) return PrintQueued(file, mayAsk);
  if (file.mode == OpenMode::Output) {
    if (file.fd >= 0) {
      if (!file.flushedEarly) {
        if (int failed = SyncFile(file.fd)) return MapSystemError(failed);
      }
      int fd = std::exchange(file.fd, -1);
      if (::close(fd) != 0 && errno != EINTR) return MapSystemError(errno);
    }
    if (!file.newPath.empty()) {
      if (file.newOnly) {
        if (int failed = RenameNoReplace(file.newPath, file.path)) {
          return failed == EEXIST ? Error::FileAlreadyExists : MapPathError(failed, file.path);
        }
      } else if (::rename(file.newPath.c_str(), file.path.c_str()) != 0) {
        return MapPathError(errno, file.path);
      }
      file.newPath.clear();
      SyncDirectory(ParentOf(file.path));
    }
    return 0;
  }
  // A file that was only read (also one opened for writing) needs no flush
  // to disk, nor one flushed early with nothing written since.
  if (file.fd >= 0 && (file.written || file.created) && !file.flushedEarly &&
      (file.regular || file.mode == OpenMode::Random)) {
    if (int failed = SyncFile(file.fd)) return MapSystemError(failed);
    file.written = false;
  }
  return FlushNewName(file);
}

// Lets go of everything the file still holds; an Output file's new file that
// was not put in place is removed.
void Release(FileState& file) {
  // A flush begun early ends before its descriptor is let go.
  if (file.flushing.valid()) file.flushing.wait();
  if (file.fd >= 0) ::close(std::exchange(file.fd, -1));
  if (!file.newPath.empty()) ::unlink(file.newPath.c_str());
  file.newPath.clear();
}

}  // namespace

struct FileTable::OpenFile : FileState {};

FileTable::FileTable(FailureHandler handler) : handler_(std::move(handler)) {}

FileTable::~FileTable() { CloseAll(); }

FailureHandler FileTable::SetFailureHandler(FailureHandler handler) {
  return std::exchange(handler_, std::move(handler));
}

ErrorAction FileTable::Fail(ErrorCode code) {
  if (!handler_) return ErrorAction::ContinueNext;
  struct Depth {
    explicit Depth(int& depth) : depth(++depth) {}
    ~Depth() { --depth; }
    int& depth;
  } inHandler(handling_);
  return handler_(code);
}

template <typename Operation>
bool FileTable::Perform(const Operation& operation) {
  for (;;) {
    ErrorCode code = operation();
    if (code == 0) return true;
    if (Fail(code) != ErrorAction::RetryAfterPrompt) return false;
  }
}

FileTable::OpenFile* FileTable::Find(int number) {
  for (auto& file : files_) {
    if (file->number == number) return file.get();
  }
  return nullptr;
}

int FileTable::FreeNumber(std::initializer_list<int> besides) const {
  for (int number = 1; number <= HighestFileNumber; ++number) {
    if (!IsOpen(number) && std::find(besides.begin(), besides.end(), number) == besides.end())
      return number;
  }
  return HighestFileNumber;
}

bool FileTable::IsOpen(int number) const {
  return std::any_of(files_.begin(), files_.end(),
                     [number](const auto& file) { return file->number == number; });
}

int FileTable::OpenCount() const { return static_cast<int>(files_.size()); }

bool FileTable::Open(int number, const std::string& path, OpenMode mode) {
  return OpenAs(number, path, mode, false);
}

bool FileTable::OpenNew(int number, const std::string& path) {
  return OpenAs(number, path, OpenMode::Output, true);
}

bool FileTable::OpenAs(int number, const std::string& path, OpenMode mode, bool newOnly) {
  struct Naming {
    Naming(std::string& name, const std::string& path)
        : name(name), before(std::exchange(name, path)) {}
    ~Naming() { name = std::move(before); }
    std::string& name;
    std::string before;
  } naming(failingName_, path);
  return Perform([&]() -> ErrorCode {
    if (number < 1 || number > HighestFileNumber) return Error::BadFileNumber;
    if (IsOpen(number)) return Error::FileAlreadyOpen;
    if (OpenCount() >= MaxOpenFiles) return Error::TooManyFiles;
    if (path.empty() || path.find('\0') != std::string::npos) return Error::BadFileName;

    auto file = std::make_unique<OpenFile>();
    file->number = number;
    file->mode = mode;
    file->path = path;
    file->deviceMilliseconds = deviceMilliseconds_;
    file->printMilliseconds = printMilliseconds_;
    file->unprintedName = unprintedName_;
    file->printAgain = printAgain_;
    ErrorCode code = 0;
    switch (mode) {
      case OpenMode::Input: code = OpenInput(*file); break;
      case OpenMode::Output: code = newOnly ? OpenNewOutput(*file) : OpenOutput(*file); break;
      case OpenMode::Append: code = OpenAppend(*file); break;
      case OpenMode::Random: code = OpenRandom(*file); break;
      case OpenMode::Device: code = OpenDevice(*file); break;
    }
    if (code != 0) {
      Release(*file);
      return code;
    }
    file->tracked = mode == OpenMode::Output || mode == OpenMode::Device;
    files_.push_back(std::move(file));
    return 0;
  });
}

bool FileTable::Close(int number) {
  bool notPutInPlace = false;
  bool done = Perform([&]() -> ErrorCode {
    OpenFile* file = Find(number);
    if (file == nullptr) return Error::BadFileNumber;
    if (file->mode == OpenMode::Output && file->writeFailed) {
      // Already reported when the write failed; the old file stays.
      notPutInPlace = true;
      return 0;
    }
    const ErrorCode code = Finish(*file, true);
    // Bytes kept for a print that may yet be asked again count only once
    // the print is done.
    if (!file->keptPath.empty() && (file->printDone || !file->printTakenWhole))
      unprintedKept_ = file->keptPath;
    if (file->writesLost) notPutInPlace = true;
    return code;
  });
  // The handler may have closed every file meanwhile: look the number up again.
  if (OpenFile* file = Find(number)) {
    Release(*file);
    files_.erase(std::find_if(files_.begin(), files_.end(),
                              [file](const auto& held) { return held.get() == file; }));
  }
  return done && !notPutInPlace;
}

bool FileTable::FlushToDisk(int number) {
  return Perform([&]() -> ErrorCode {
    OpenFile* file = Find(number);
    if (file == nullptr) return Error::BadFileNumber;
    if (file->mode != OpenMode::Random) return Error::BadFileMode;
    if (file->fd < 0 || (!file->written && !file->created)) return 0;
    if (int failed = SyncFile(file->fd)) return MapSystemError(failed);
    file->written = false;
    return FlushNewName(*file);
  });
}

void FileTable::BeginFlushToDisk(int number) {
  OpenFile* file = Find(number);
  if (file == nullptr || file->fd < 0 || !file->regular || file->flushing.valid() ||
      (file->mode != OpenMode::Output && file->mode != OpenMode::Device) ||
      !file->printCommand.empty() || file->writeFailed) {
    return;
  }
  // Its buffer first, as its Close would write it out (the handler may
  // close every file meanwhile: the number is looked up again).
  const bool written = Perform([&]() -> ErrorCode {
    OpenFile* open = Find(number);
    return open == nullptr ? Error::BadFileNumber : FlushBuffer(*open);
  });
  file = Find(number);
  if (!written || file == nullptr || file->fd < 0 || file->writeFailed) return;
  // The thread takes no signal: the program's go to this one.
  sigset_t all;
  sigset_t before;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  try {
    const int fd = file->fd;
    file->flushing = std::async(std::launch::async, [fd] { return SyncFile(fd); });
    // What it flushes is all that was written: Close need not flush again.
    file->written = false;
    file->flushedEarly = true;
  } catch (const std::system_error&) {
    // No thread now: Close flushes it.
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool FileTable::Remove(const std::string& path) {
  return Perform([&]() -> ErrorCode {
    if (path.empty() || path.find('\0') != std::string::npos) return Error::BadFileName;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return MapPathError(errno, path);
    return 0;
  });
}

bool FileTable::Truncate(int number, int64_t length) {
  return Perform([&]() -> ErrorCode {
    OpenFile* file = Find(number);
    if (file == nullptr) return Error::BadFileNumber;
    if (file->mode != OpenMode::Random && file->mode != OpenMode::Append) return Error::BadFileMode;
    if (length < 0) return Error::IllegalFunctionCall;
    struct stat info {};
    if (::fstat(file->fd, &info) != 0) return MapSystemError(errno);
    if (info.st_size <= length) return 0;
    if (::ftruncate(file->fd, static_cast<off_t>(length)) != 0) return MapSystemError(errno);
    file->written = true;
    return 0;
  });
}

void FileTable::CloseAll() {
  // Taken out of the table first, so that nothing below can reach them twice.
  std::vector<std::unique_ptr<OpenFile>> closing = std::move(files_);
  files_.clear();
  for (auto& file : closing) {
    if (!file->wholeOnly && !(file->mode == OpenMode::Output && file->writeFailed)) {
      Finish(*file, false);
      if (!file->keptPath.empty()) unprintedKept_ = file->keptPath;
    }
    Release(*file);
  }
}

void FileTable::SetTimeLimits(int deviceMilliseconds, int printMilliseconds) {
  deviceMilliseconds_ = deviceMilliseconds;
  printMilliseconds_ = printMilliseconds;
}

void FileTable::SetUnprintedName(std::string path) {
  unprintedName_ = std::move(path);
  unprintedKept_.clear();
}

void FileTable::KeepOnlyWhenClosed(int number) {
  if (OpenFile* file = Find(number)) file->wholeOnly = file->mode == OpenMode::Output;
}

void FileTable::Discard(int number) {
  OpenFile* file = Find(number);
  if (file == nullptr) return;
  Release(*file);
  files_.erase(std::find_if(files_.begin(), files_.end(),
                            [file](const auto& held) { return held.get() == file; }));
}

bool FileTable::Length(int number, int64_t& length) {
  int64_t found = 0;
  bool done = Perform([&]() -> ErrorCode {
    OpenFile* file = Find(number);
    if (file == nullptr) return Error::BadFileNumber;
    struct stat info {};
    if (::fstat(file->fd, &info) != 0) return MapSystemError(errno);
    found = static_cast<int64_t>(info.st_size);
    // What is written but still buffered counts as written.
    if (file->tracked && file->regular) {
      found = std::max(
          found, static_cast<int64_t>(file->position) + static_cast<int64_t>(file->buffer.Size()));
    }
    return 0;
  });
  if (done) length = found;
  return done;
}

bool FileTable::ReadAt(int number, int64_t offset, std::span<uint8_t> buffer) {
  // A record is read on the stack; a longer read (an index file) in memory
  // of its own. The target changes only when the read succeeded.
  constexpr std::size_t Small = 1024;
  uint8_t small[Small];
  std::vector<uint8_t> large(buffer.size() > Small ? buffer.size() : 0);
  const std::span<uint8_t> read =
      buffer.size() > Small ? std::span<uint8_t>(large) : std::span<uint8_t>(small, buffer.size());
  const bool done = ReadAtInto(number, offset, read);
  if (done) std::copy(read.begin(), read.end(), buffer.begin());
  return done;
}

bool FileTable::ReadAtInto(int number, int64_t offset, std::span<uint8_t> read) {
  return Perform([&]() -> ErrorCode {
    OpenFile* file = Find(number);
    if (file == nullptr) return Error::BadFileNumber;
    if (file->mode != OpenMode::Input && file->mode != OpenMode::Random) return Error::BadFileMode;
    if (offset < 0) return Error::BadRecordNumber;
    std::size_t got = 0;
    while (got < read.size()) {
      ssize_t count = ::pread(file->fd, read.data() + got, read.size() - got,
                              static_cast<off_t>(offset + static_cast<int64_t>(got)));
      if (count < 0) {
        if (errno == EINTR) continue;
        return MapSystemError(errno);
      }
      if (count == 0) {
        // The end of the file: the rest reads as 0.
        std::fill(read.begin() + static_cast<std::ptrdiff_t>(got), read.end(), uint8_t{0});
        break;
      }
      got += static_cast<std::size_t>(count);
    }
    return 0;
  });
}

bool FileTable::WriteAt(int number, int64_t offset, std::span<const uint8_t> bytes) {
  return WriteReplacing(number, offset, bytes, nullptr);
}

bool FileTable::WriteAt(int number, int64_t offset, std::span<const uint8_t> bytes,
                        std::span<const uint8_t> replaced) {
  return WriteReplacing(number, offset, bytes, &replaced);
}

bool FileTable::WriteReplacing(int number, int64_t offset, std::span<const uint8_t> bytes,
                               const std::span<const uint8_t>* replaced) {
  return Perform([&]() -> ErrorCode {
    OpenFile* file = Find(number);
    if (file == nullptr) return Error::BadFileNumber;
    if (file->mode != OpenMode::Random) return Error::BadFileMode;
    if (offset < 0) return Error::BadRecordNumber;
    file->written = true;
    // What the write replaces, so that a write that fails part way (a full
    // disk) leaves the file as it was: never half a record.
    struct stat info {};
    const off_t oldLength = ::fstat(file->fd, &info) == 0 ? info.st_size : -1;
    std::vector<uint8_t> readBack;
    std::span<const uint8_t> old;
    if (oldLength > offset) {
      const auto inFile = static_cast<std::size_t>(
          std::min<off_t>(oldLength - offset, static_cast<off_t>(bytes.size())));
      if (replaced != nullptr) {
        old = replaced->first(std::min(inFile, replaced->size()));
      } else {
        readBack.resize(inFile);
        ssize_t got =
            ::pread(file->fd, readBack.data(), readBack.size(), static_cast<off_t>(offset));
        readBack.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        old = readBack;
      }
    }
    if (int failed = WriteFully(file->fd, bytes.data(), bytes.size(), static_cast<off_t>(offset))) {
      if (oldLength >= 0) {
        if (!old.empty()) WriteFully(file->fd, old.data(), old.size(), static_cast<off_t>(offset));
        struct stat now {};
        if (::fstat(file->fd, &now) == 0 && now.st_size > oldLength) {
          if (::ftruncate(file->fd, oldLength) != 0) {
            // Nothing more can be done here; the failure is reported below.
          }
        }
      }
      return WriteError(*file, failed);
    }
    return 0;
  });
}

void FileTable::Buffer(int number) {
  if (OpenFile* file = Find(number)) file->buffered = file->tracked;
}

void FileTable::FlushBuffers() {
  // Not from within the failure handler: a second failure there would be
  // reported in the middle of the first.
  if (handling_ > 0) return;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const int number = files_[i]->number;
    bool done = Perform([&]() -> ErrorCode {
      OpenFile* file = Find(number);
      return file == nullptr ? 0 : FlushBuffer(*file);
    });
    // What could not be written is let go, as the bytes of a failed write are.
    if (!done) {
      if (OpenFile* file = Find(number)) {
        file->writesLost = file->writesLost || !file->buffer.Empty();
        file->buffer.Clear();
      }
    }
  }
}

bool FileTable::Write(int number, std::span<const uint8_t> bytes) {
  if (OpenFile* file = Find(number); file != nullptr && file->tracked)
    return WriteTracked(*file, bytes);
  bool firstAttempt = true;
  off_t start = -1;
  bool failedBefore = false;
  return Perform([&]() -> ErrorCode {
    OpenFile* file = Find(number);
    if (file == nullptr) return Error::BadFileNumber;
    if (file->mode == OpenMode::Input || file->mode == OpenMode::Random) return Error::BadFileMode;
    if (firstAttempt) {
      firstAttempt = false;
      failedBefore = file->writeFailed;
      // Where this write begins in a regular file (Append: Output and
      // Device files are written through their buffer), so that a retry
      // cuts off what the failed attempt left and writes the bytes once, whole.
      if (file->regular) {
        struct stat info {};
        start = ::fstat(file->fd, &info) == 0 ? info.st_size : -1;
      }
    } else if (start >= 0) {
      if (::ftruncate(file->fd, start) == 0) ::lseek(file->fd, start, SEEK_SET);
    }
    const int failed = file->regular ? WriteFully(file->fd, bytes.data(), bytes.size())
                                     : WriteToDevice(file->fd, bytes.data(), bytes.size(),
                                                     file->deviceMilliseconds);
    if (failed != 0) {
      file->writeFailed = true;
      // A write that failed part way is taken back at once, so that a file
      // left by the failure (an index file on a full disk) holds only whole
      // writes.
      if (start >= 0 && ::ftruncate(file->fd, start) == 0) ::lseek(file->fd, start, SEEK_SET);
      return WriteError(*file, failed);
    }
    file->writeFailed = failedBefore;
    return 0;
  });
}

bool FileTable::WriteTracked(OpenFile& opened, std::span<const uint8_t> bytes) {
  const int number = opened.number;
  const bool failedBefore = opened.writeFailed;
  // A device or pipe takes its pieces whole, each at most DeviceCapacity
  // (what a pipe holds in one page): what is held goes out before a write
  // that would not fit beside it.
  const bool makesRoom = opened.buffered && !opened.regular && !opened.buffer.Empty() &&
                         opened.buffer.Size() + bytes.size() > WriteBuffer::DeviceCapacity;
  if (!makesRoom) opened.buffer.Append(bytes);
  bool done = Perform([&]() -> ErrorCode {
    OpenFile* file = Find(number);
    if (file == nullptr) return Error::BadFileNumber;
    if (makesRoom) return FlushBuffer(*file);
    const std::size_t limit = file->regular ? WriteBuffer::Capacity : WriteBuffer::DeviceCapacity;
    if (file->buffered && file->buffer.Size() < limit) return 0;
    return FlushBuffer(*file);
  });
  OpenFile* file = Find(number);
  if (file == nullptr) return false;
  if (done) {
    file->writeFailed = failedBefore;
    if (makesRoom) file->buffer.Append(bytes);
  } else {
    // Writes before this one that were still buffered are lost with it.
    file->writesLost =
        file->writesLost || (file->buffered && (makesRoom || file->buffer.Size() > bytes.size()));
    file->buffer.Clear();
  }
  return done;
}

bool FileTable::Write(int number, std::string_view bytes) {
  return Write(number, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                bytes.size()));
}

bool FileTable::ReadAll(int number, std::vector<uint8_t>& contents) {
  std::vector<uint8_t> read;
  bool done = Perform([&]() -> ErrorCode {
    OpenFile* file = Find(number);
    if (file == nullptr) return Error::BadFileNumber;
    if (file->mode != OpenMode::Input && file->mode != OpenMode::Random) return Error::BadFileMode;
    read.clear();
    uint8_t chunk[65536];
    off_t offset = 0;
    for (;;) {
      ssize_t count = ::pread(file->fd, chunk, sizeof chunk, offset);
      if (count < 0) {
        if (errno == EINTR) continue;
        return MapSystemError(errno);
      }
      if (count == 0) return 0;
      read.insert(read.end(), chunk, chunk + count);
      offset += count;
    }
  });
  if (done) contents = std::move(read);
  return done;
}

bool WriteWholeFile(FileTable& files, const std::string& path, std::string_view text,
                    bool onlyWhereNone) {
  const int number = files.FreeNumber();
  if (!(onlyWhereNone ? files.OpenNew(number, path) : files.Open(number, path, OpenMode::Output)))
    return false;
  files.KeepOnlyWhenClosed(number);
  if (!files.Write(number, text)) {
    files.Discard(number);
    return false;
  }
  return files.Close(number);
}

}  // namespace platform
