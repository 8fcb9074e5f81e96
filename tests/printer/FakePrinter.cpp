// SPDX-License-Identifier: MIT
// A printer that runs out of paper, for the tests that drive the real
// program: a library preloaded into it (LD_PRELOAD) that stands in for the
// printer driver behind one character device. This system has no printer
// and no driver for the printers' device numbers, so the test makes a node
// of its own under /dev with the parallel printers' major number and names
// it in FERLINT_FAKE_PRINTER; here
//   opening that node opens FERLINT_FAKE_PRINTER_OUTPUT instead (created,
//     appended to), and the descriptor is seen by fstat as the node;
//   its writes reach the output until FERLINT_FAKE_PRINTER_PAPER bytes are
//     printed: then, as the parallel printer driver in its abort mode does
//     when the paper runs out, a write takes what still fits and the next
//     one fails with ENOSPC, for as long as the file "<output>.loaded" does
//     not exist (the test makes it when it puts paper in);
//   its ioctls: LPABORT is taken, any other (the status request) is not
//     known (ENOTTY), so the program goes by the write's error.
// Every other file and call goes to the C library untouched.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#if __has_include(<linux/lp.h>)
#include <linux/lp.h>
#endif

namespace {

int printerFd = -1;
long long printed = 0;

const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool IsPrinter(const char* path) {
  const char* printer = Setting("FERLINT_FAKE_PRINTER");
  return printer != nullptr && path != nullptr && std::strcmp(path, printer) == 0;
}

// Opens the output in place of the printer.
int OpenPrinter() {
  using OpenFunction = int (*)(const char*, int, ...);
  static const OpenFunction open = Next<OpenFunction>("open");
  const char* output = Setting("FERLINT_FAKE_PRINTER_OUTPUT");
  if (output == nullptr) {
    errno = ENXIO;
    return -1;
  }
  printerFd = open(output, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  return printerFd;
}

bool PaperLoaded() {
  const char* output = Setting("FERLINT_FAKE_PRINTER_OUTPUT");
  if (output == nullptr) return false;
  struct stat info {};
  using StatFunction = int (*)(const char*, struct stat*);
  static const StatFunction stat = Next<StatFunction>("stat");
  const std::size_t length = std::strlen(output);
  char* loaded = static_cast<char*>(std::malloc(length + sizeof ".loaded"));
  if (loaded == nullptr) return false;
  std::memcpy(loaded, output, length);
  std::memcpy(loaded + length, ".loaded", sizeof ".loaded");
  const bool there = stat(loaded, &info) == 0;
  std::free(loaded);
  return there;
}

mode_t ModeOf(va_list arguments, int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
             ? static_cast<mode_t>(va_arg(arguments, int))
             : 0;
}

// The C library's `name` (open or open64), or the printer for its node.
int OpenOrPrinter(const char* name, const char* path, int flags, mode_t mode) {
  if (IsPrinter(path)) return OpenPrinter();
  using OpenFunction = int (*)(const char*, int, ...);
  const OpenFunction next = Next<OpenFunction>(name);
  return next(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(arguments, flags);
  va_end(arguments);
  return OpenOrPrinter("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(arguments, flags);
  va_end(arguments);
  return OpenOrPrinter("open64", path, flags, mode);
}

int __open_2(const char* path, int flags) {
  if (IsPrinter(path)) return OpenPrinter();
  using OpenFunction = int (*)(const char*, int);
  static const OpenFunction next = Next<OpenFunction>("__open_2");
  return next(path, flags);
}

int __open64_2(const char* path, int flags) {
  if (IsPrinter(path)) return OpenPrinter();
  using OpenFunction = int (*)(const char*, int);
  static const OpenFunction next = Next<OpenFunction>("__open64_2");
  return next(path, flags);
}

int fstat(int fd, struct stat* info) {
  using StatFunction = int (*)(const char*, struct stat*);
  static const StatFunction stat = Next<StatFunction>("stat");
  if (fd >= 0 && fd == printerFd) return stat(Setting("FERLINT_FAKE_PRINTER"), info);
  using FstatFunction = int (*)(int, struct stat*);
  static const FstatFunction next = Next<FstatFunction>("fstat");
  return next(fd, info);
}

int close(int fd) {
  if (fd >= 0 && fd == printerFd) printerFd = -1;
  using CloseFunction = int (*)(int);
  static const CloseFunction next = Next<CloseFunction>("close");
  return next(fd);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  using WriteFunction = ssize_t (*)(int, const void*, size_t);
  static const WriteFunction next = Next<WriteFunction>("write");
  if (fd < 0 || fd != printerFd) return next(fd, bytes, size);
  const char* paper = Setting("FERLINT_FAKE_PRINTER_PAPER");
  const long long sheet = paper != nullptr ? std::atoll(paper) : -1;
  if (sheet >= 0 && !PaperLoaded()) {
    const long long left = sheet - printed;
    if (left <= 0) {
      errno = ENOSPC;
      return -1;
    }
    if (static_cast<long long>(size) > left) size = static_cast<size_t>(left);
  }
  const ssize_t written = next(fd, bytes, size);
  if (written > 0) printed += written;
  return written;
}

int ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (fd >= 0 && fd == printerFd) {
#ifdef LPABORT
    if (request == LPABORT) return 0;
#endif
    errno = ENOTTY;
    return -1;
  }
  using IoctlFunction = int (*)(int, unsigned long, ...);
  static const IoctlFunction next = Next<IoctlFunction>("ioctl");
  return next(fd, request, argument);
}

}  // extern "C"
