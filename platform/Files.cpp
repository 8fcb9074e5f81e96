// The file table over POSIX file descriptors. Each open file keeps its mode
// and descriptor:
//   Input   a descriptor opened for reading;
//   Output  the bytes go to "<path>.new" in the same directory, which Close
//           flushes to disk and renames over <path> (then the directory is
//           flushed), so a reader sees the old file or the new one, never a
//           part; a new file whose writing failed never replaces the old one;
//   Append  O_APPEND, so every Write lands at the true end;
//   Random  read and write at any position, held under an exclusive flock so
//           that a second copy of the program cannot work on the same file;
//   Device  a regular file emptied in place, a device under /dev/ (never
//           created), or a print queue "lp:" / "lp:NAME": its bytes collect
//           in an unlinked temporary file and on Close are handed unchanged
//           to the system's print command, `lp -o raw [-d NAME]` or else
//           `lpr -o raw [-P NAME]`, started without a shell.
// Output and Device files pass their writes through a WriteBuffer: each
// Write is written out at once, or, after Buffer, when the buffer is full,
// by FlushBuffers and when the file is closed. A regular file is written at
// the position the table keeps for it, never where the descriptor's offset
// stands. When writing fails part way, a regular file is cut back to the
// last whole write that reached it, a device keeps what it took; the writes
// not done whole are written again from their first byte by a retry.
// Printers reached as character devices (parallel printers, major 6; USB
// printers, major 180) have their write errors mapped by what the printer
// driver means by them: ENOSPC out of paper (27), EIO a fault (25), EAGAIN,
// ETIMEDOUT or EBUSY no answer (24); where the LPGETSTATUS ioctl answers, the
// printer's status lines decide. A parallel printer is put in LPABORT mode so
// that the driver reports these conditions instead of waiting for ever.
#include "platform/Files.h"
#include "platform/Stop.h"
#include "platform/WriteBuffer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

#if defined(__linux__) && __has_include(<linux/lp.h>)
#include <linux/lp.h>
#define FERLINT_HAVE_LP_IOCTLS 1
#endif

extern char** environ;

namespace platform {

namespace {

constexpr unsigned ParallelPrinterMajor = 6;
constexpr unsigned UsbPrinterMajor = 180;

// What the table knows of one open file.
struct FileState {
  int number = 0;
  OpenMode mode = OpenMode::Input;
  int fd = -1;
  std::string path;
  // Output: the new file that replaces `path` on Close ("" once renamed).
  std::string newPath;
  // Output: a write failed, so the new file must not replace the old one.
  bool writeFailed = false;
  // A regular file: a retried write first cuts it back to where it began.
  bool regular = false;
  // A printer character device.
  bool printer = false;
  // Output, Device: the bytes of its writes pass through `buffer`, which is
  // written out after each write unless `buffered`; a regular file is
  // written at `position`.
  bool tracked = false;
  bool buffered = false;
  off_t position = 0;
  WriteBuffer buffer;
  // Something was written to the file since it was opened.
  bool written = false;
  // Print queue: the print command's path ("" when not a queue), whether it
  // is lpr (else lp), and the queue name ("" for the default queue).
  std::string printCommand;
  bool useLpr = false;
  std::string queue;
};

// The directory that holds `path` ("." when the path has none).
std::string ParentOf(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Writes all of `bytes`: interrupted calls are repeated and a short write
// goes on with the rest. Returns 0 or the errno of the failure.
int WriteFully(int fd, const uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// How long a device may take no byte at all before its write is given up
// as a device that does not answer.
constexpr int DeviceTimeoutMilliseconds = 10000;

// Writes all of `bytes` to a device or pipe opened without blocking: waits
// for it to take more, at most DeviceTimeoutMilliseconds without progress,
// and gives up at once when the program is asked to end. Returns 0 or the
// errno of the failure (ETIMEDOUT when the device stopped taking bytes).
// `done`, when given, receives how many bytes the device took.
int WriteToDevice(int fd, const uint8_t* bytes, std::size_t size, std::size_t* done = nullptr) {
  int waited = 0;
  if (done != nullptr) *done = 0;
  while (size > 0) {
    ssize_t written = ::write(fd, bytes, size);
    if (written > 0) {
      bytes += written;
      size -= static_cast<std::size_t>(written);
      if (done != nullptr) *done += static_cast<std::size_t>(written);
      waited = 0;
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return errno;
    if (stopRequested || waited >= DeviceTimeoutMilliseconds) return ETIMEDOUT;
    constexpr int Slice = 100;
    pollfd ready{fd, POLLOUT, 0};
    int polled = ::poll(&ready, 1, Slice);
    if (polled < 0 && errno != EINTR) return errno;
    if (polled > 0 && (ready.revents & (POLLERR | POLLHUP)) && !(ready.revents & POLLOUT)) {
      return EPIPE;
    }
    if (polled == 0) waited += Slice;
  }
  return 0;
}

// `done`, when given, receives how many bytes reached the file.
int WriteFullyAt(int fd, const uint8_t* bytes, std::size_t size, off_t offset,
                 std::size_t* done = nullptr) {
  std::size_t count = 0;
  int failed = 0;
  while (count < size) {
    ssize_t written = ::pwrite(fd, bytes + count, size - count, offset + static_cast<off_t>(count));
    if (written < 0) {
      if (errno == EINTR) continue;
      failed = errno;
      break;
    }
    if (written == 0) {
      failed = EIO;
      break;
    }
    count += static_cast<std::size_t>(written);
  }
  if (done != nullptr) *done = count;
  return failed;
}

// Flushes a file to disk; a descriptor that cannot be flushed (a device, a
// pipe) is no failure. Returns 0 or the errno.
int SyncFile(int fd) {
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == EROFS || errno == ENOTSUP) return 0;
    return errno;
  }
  return 0;
}

void SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  SyncFile(fd);
  ::close(fd);
}

void ClearNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// A plain print queue name: letters, digits, ".", "_" and "-", not starting
// with "-" (so it can never be taken for an option of the print command).
bool IsQueueName(const std::string& name) {
  if (name.empty() || name.front() == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-';
  });
}

// The path of the program `name` found on PATH, or "".
std::string FindOnPath(const std::string& name) {
  const char* variable = std::getenv("PATH");
  if (variable == nullptr) return "";
  const std::string list = variable;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = list.find(':', start);
    std::string candidate = list.substr(start, end == std::string::npos ? end : end - start);
    if (candidate.empty()) candidate.push_back('.');  // an empty entry is the working directory
    candidate += "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (end == std::string::npos) return "";
    start = end + 1;
  }
}

// Notes what kind of file an open descriptor is.
void Classify(FileState& file) {
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return;
  file.regular = S_ISREG(info.st_mode);
  if (S_ISCHR(info.st_mode)) {
    unsigned deviceMajor = major(info.st_rdev);
    file.printer = deviceMajor == ParallelPrinterMajor || deviceMajor == UsbPrinterMajor;
#ifdef FERLINT_HAVE_LP_IOCTLS
    if (deviceMajor == ParallelPrinterMajor) ::ioctl(file.fd, LPABORT, 1);
#endif
  }
}

// The code for a failed write, by what the file is.
ErrorCode WriteError(const FileState& file, int systemError) {
  // A device or pipe that stopped taking bytes does not answer.
  if (!file.regular && systemError == ETIMEDOUT) return Error::DeviceTimeout;
  if (!file.printer) return MapSystemError(systemError);
  ErrorCode code = MapSystemError(systemError);
  switch (systemError) {
    case ENOSPC: code = Error::OutOfPaper; break;
    case EIO: code = Error::DeviceFault; break;
    case EAGAIN:
    case ETIMEDOUT:
    case EBUSY: code = Error::DeviceTimeout; break;
    default: break;
  }
#ifdef FERLINT_HAVE_LP_IOCTLS
  int status = 0;
  if (::ioctl(file.fd, LPGETSTATUS, &status) == 0) {
    if (status & LP_POUTPA) return Error::OutOfPaper;
    if (!(status & LP_PSELECD)) return Error::DeviceTimeout;
    if (!(status & LP_PERRORP)) return Error::DeviceFault;  // the error line is active low
  }
#endif
  return code;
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
  const int failed =
      file.regular ? WriteFullyAt(file.fd, pending.data(), pending.size(), file.position, &done)
                   : WriteToDevice(file.fd, pending.data(), pending.size(), &done);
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
  file.fd = ::open(file.path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (file.fd < 0) return MapPathError(errno, file.path);
  struct stat info {};
  if (::fstat(file.fd, &info) == 0 && S_ISDIR(info.st_mode)) return Error::PathFileAccessError;
  file.regular = S_ISREG(info.st_mode);
  return 0;
}

ErrorCode OpenOutput(FileState& file) {
  const std::string& path = file.path;
  if (path.back() == '/') {
    if (IsDirectory(path)) return Error::PathFileAccessError;
    return IsDirectory(ParentOf(path)) ? Error::BadFileName : Error::PathNotFound;
  }
  struct stat old {};
  bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return Error::PathFileAccessError;
    // A file the user may not write is not replaced behind its back.
    if (::access(path.c_str(), W_OK) != 0) {
      return errno == EACCES ? Error::PathFileAccessError : MapSystemError(errno);
    }
  } else if (errno == ENOTDIR) {
    return Error::PathNotFound;
  }
  file.newPath = path + ".new";
  file.fd = ::open(file.newPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644);
  if (file.fd < 0) {
    file.newPath.clear();  // nothing of ours to remove
    return MapPathError(errno, path);
  }
  // The new file keeps the permissions of the one it replaces.
  if (exists && S_ISREG(old.st_mode)) ::fchmod(file.fd, old.st_mode & 07777);
  file.regular = true;
  return 0;
}

ErrorCode OpenAppend(FileState& file) {
  file.fd = ::open(file.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0644);
  if (file.fd < 0) return MapPathError(errno, file.path);
  Classify(file);
  return 0;
}

ErrorCode OpenRandom(FileState& file) {
  file.fd = ::open(file.path.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_CLOEXEC, 0644);
  if (file.fd < 0) return MapPathError(errno, file.path);
  while (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Error::PermissionDenied;  // in use by another program
    break;  // a file system without locks: work on unlocked
  }
  Classify(file);
  return 0;
}

ErrorCode OpenPrintQueue(FileState& file) {
  file.queue = file.path.substr(3);
  if (!file.queue.empty() && !IsQueueName(file.queue)) return Error::BadFileName;
  file.printCommand = FindOnPath("lp");
  if (file.printCommand.empty()) {
    file.printCommand = FindOnPath("lpr");
    file.useLpr = true;
  }
  if (file.printCommand.empty()) return Error::DeviceUnavailable;
  std::error_code ignored;
  std::string pattern = (std::filesystem::temp_directory_path(ignored) / "ferlint-print-XXXXXX").string();
  file.fd = ::mkstemp(pattern.data());
  if (file.fd < 0) return MapSystemError(errno);
  ::fcntl(file.fd, F_SETFD, FD_CLOEXEC);
  ::unlink(pattern.c_str());  // it lives only as long as the descriptor
  file.regular = true;
  return 0;
}

ErrorCode OpenDevice(FileState& file) {
  const std::string& path = file.path;
  if (path.rfind("lp:", 0) == 0) return OpenPrintQueue(file);
  // O_NONBLOCK only for the opening: a device or pipe that waits for its
  // other side answers at once instead of hanging the program.
  if (path.rfind("/dev/", 0) == 0) {
    file.fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0) return errno == ENOENT ? Error::DeviceUnavailable : MapSystemError(errno);
  } else {
    file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                     0644);
    if (file.fd < 0) return MapPathError(errno, path);
  }
  Classify(file);
  // A regular file is written plainly; a device or pipe stays without
  // blocking, so that one which stops taking bytes can be given up
  // (WriteToDevice). A reader that goes away is a failed write, never the
  // end of the program by a signal.
  if (file.regular) {
    ClearNonBlocking(file.fd);
  } else {
    std::signal(SIGPIPE, SIG_IGN);
  }
  return 0;
}

// Hands the collected bytes of a print queue to the print command.
ErrorCode PrintQueued(FileState& file) {
  if (::lseek(file.fd, 0, SEEK_SET) < 0) return MapSystemError(errno);
  std::vector<std::string> words = {file.printCommand, "-o", "raw"};
  if (!file.queue.empty()) {
    words.push_back(file.useLpr ? "-P" : "-d");
    words.push_back(file.queue);
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, file.fd, 0);
  // The command's own messages ("request id is ...") must not reach the screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  int started = ::posix_spawnp(&child, file.printCommand.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return started == ENOENT ? Error::DeviceUnavailable : MapSystemError(started);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return Error::DeviceIoError;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Error::DeviceIoError;
  return 0;
}

// What closing does before the descriptor is let go: flush, put in place,
// print. Safe to repeat after a failure. Returns 0 or the code.
ErrorCode Finish(FileState& file) {
  if (ErrorCode code = FlushBuffer(file)) return code;
  if (!file.printCommand.empty()) return PrintQueued(file);
  if (file.mode == OpenMode::Output) {
    if (file.fd >= 0) {
      if (int failed = SyncFile(file.fd)) return MapSystemError(failed);
      int fd = std::exchange(file.fd, -1);
      if (::close(fd) != 0 && errno != EINTR) return MapSystemError(errno);
    }
    if (!file.newPath.empty()) {
      if (::rename(file.newPath.c_str(), file.path.c_str()) != 0) return MapPathError(errno, file.path);
      file.newPath.clear();
      SyncDirectory(ParentOf(file.path));
    }
    return 0;
  }
  // A file that was only read (also one opened for writing) needs no flush to disk.
  if (file.fd >= 0 && file.written && (file.regular || file.mode == OpenMode::Random)) {
    if (int failed = SyncFile(file.fd)) return MapSystemError(failed);
  }
  return 0;
}

// Lets go of everything the file still holds; an Output file's new file that
// was not put in place is removed.
void Release(FileState& file) {
  if (file.fd >= 0) ::close(std::exchange(file.fd, -1));
  if (!file.newPath.empty()) ::unlink(file.newPath.c_str());
  file.newPath.clear();
}

}  // namespace

struct FileTable::OpenFile : FileState {};

ErrorCode MapSystemError(int systemError) {
  switch (systemError) {
    case ENOENT: return Error::FileNotFound;
    case ENOTDIR: return Error::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EWOULDBLOCK:
    case EBUSY: return Error::PermissionDenied;
    case EISDIR: return Error::PathFileAccessError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Error::DiskFull;
    case EMFILE:
    case ENFILE: return Error::TooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
    case ELOOP: return Error::BadFileName;
    case EIO: return Error::DeviceIoError;
    case ENXIO:
    case ENODEV: return Error::DeviceUnavailable;
    case EBADF: return Error::BadFileNumber;
    case ENOMEM: return Error::OutOfMemory;
    case EEXIST: return Error::FileAlreadyExists;
    case EXDEV: return Error::RenameAcrossDisks;
#ifdef ENOMEDIUM
    case ENOMEDIUM: return Error::DiskNotReady;
#endif
    case ENOSYS:
    case EOPNOTSUPP: return Error::AdvancedFeatureUnavailable;
    default: return Error::DeviceIoError;
  }
}

ErrorCode MapPathError(int systemError, const std::string& path) {
  if (systemError == ENOENT && !IsDirectory(ParentOf(path))) return Error::PathNotFound;
  return MapSystemError(systemError);
}

FileTable::FileTable(FailureHandler handler) : handler_(std::move(handler)) {}

FileTable::~FileTable() { CloseAll(); }

void FileTable::SetFailureHandler(FailureHandler handler) { handler_ = std::move(handler); }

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

int FileTable::FreeNumber() const {
  for (int number = 1; number <= HighestFileNumber; ++number) {
    if (!IsOpen(number)) return number;
  }
  return HighestFileNumber;
}

bool FileTable::IsOpen(int number) const {
  return std::any_of(files_.begin(), files_.end(),
                     [number](const auto& file) { return file->number == number; });
}

int FileTable::OpenCount() const { return static_cast<int>(files_.size()); }

bool FileTable::Open(int number, const std::string& path, OpenMode mode) {
  return Perform([&]() -> ErrorCode {
    if (number < 1 || number > HighestFileNumber) return Error::BadFileNumber;
    if (IsOpen(number)) return Error::FileAlreadyOpen;
    if (OpenCount() >= MaxOpenFiles) return Error::TooManyFiles;
    if (path.empty() || path.find('\0') != std::string::npos) return Error::BadFileName;

    auto file = std::make_unique<OpenFile>();
    file->number = number;
    file->mode = mode;
    file->path = path;
    ErrorCode code = 0;
    switch (mode) {
      case OpenMode::Input: code = OpenInput(*file); break;
      case OpenMode::Output: code = OpenOutput(*file); break;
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
    return Finish(*file);
  });
  // The handler may have closed every file meanwhile: look the number up again.
  if (OpenFile* file = Find(number)) {
    Release(*file);
    files_.erase(std::find_if(files_.begin(), files_.end(),
                              [file](const auto& held) { return held.get() == file; }));
  }
  return done && !notPutInPlace;
}

void FileTable::CloseAll() {
  // Taken out of the table first, so that nothing below can reach them twice.
  std::vector<std::unique_ptr<OpenFile>> closing = std::move(files_);
  files_.clear();
  for (auto& file : closing) {
    if (!(file->mode == OpenMode::Output && file->writeFailed)) Finish(*file);
    Release(*file);
  }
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
      found = std::max(found, static_cast<int64_t>(file->position) + static_cast<int64_t>(file->buffer.Size()));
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
  const std::span<uint8_t> read = buffer.size() > Small ? std::span<uint8_t>(large)
                                                         : std::span<uint8_t>(small, buffer.size());
  bool done = Perform([&]() -> ErrorCode {
    OpenFile* file = Find(number);
    if (file == nullptr) return Error::BadFileNumber;
    if (file->mode != OpenMode::Input && file->mode != OpenMode::Random) return Error::BadFileMode;
    if (offset < 0) return Error::BadRecordNumber;
    std::fill(read.begin(), read.end(), uint8_t{0});
    std::size_t got = 0;
    while (got < read.size()) {
      ssize_t count = ::pread(file->fd, read.data() + got, read.size() - got,
                              static_cast<off_t>(offset + static_cast<int64_t>(got)));
      if (count < 0) {
        if (errno == EINTR) continue;
        return MapSystemError(errno);
      }
      if (count == 0) break;  // the end of the file: the rest stays 0
      got += static_cast<std::size_t>(count);
    }
    return 0;
  });
  if (done) std::copy(read.begin(), read.end(), buffer.begin());
  return done;
}

bool FileTable::WriteAt(int number, int64_t offset, std::span<const uint8_t> bytes) {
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
    std::vector<uint8_t> old;
    if (oldLength > offset) {
      old.resize(static_cast<std::size_t>(
          std::min<off_t>(oldLength - offset, static_cast<off_t>(bytes.size()))));
      ssize_t got = ::pread(file->fd, old.data(), old.size(), static_cast<off_t>(offset));
      old.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    if (int failed = WriteFullyAt(file->fd, bytes.data(), bytes.size(), static_cast<off_t>(offset))) {
      if (oldLength >= 0) {
        if (!old.empty()) WriteFullyAt(file->fd, old.data(), old.size(), static_cast<off_t>(offset));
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
      if (OpenFile* file = Find(number)) file->buffer.Clear();
    }
  }
}

bool FileTable::Write(int number, std::span<const uint8_t> bytes) {
  if (OpenFile* file = Find(number); file != nullptr && file->tracked) return WriteTracked(*file, bytes);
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
                                     : WriteToDevice(file->fd, bytes.data(), bytes.size());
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
  opened.buffer.Append(bytes);
  bool done = Perform([&]() -> ErrorCode {
    OpenFile* file = Find(number);
    if (file == nullptr) return Error::BadFileNumber;
    const std::size_t limit = file->regular ? WriteBuffer::Capacity : WriteBuffer::DeviceCapacity;
    if (file->buffered && file->buffer.Size() < limit) return 0;
    return FlushBuffer(*file);
  });
  OpenFile* file = Find(number);
  if (file == nullptr) return false;
  if (done) {
    file->writeFailed = failedBefore;
  } else {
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

}  // namespace platform
