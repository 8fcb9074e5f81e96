// SPDX-License-Identifier: MIT
// Printer devices under the file table (see PrinterDevice.h).
#include "platform/PrinterDevice.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#if defined(__linux__) && __has_include(<linux/lp.h>)
#include <linux/lp.h>
#define FERLINT_HAVE_LP_IOCTLS 1
#endif

namespace platform {

namespace {

constexpr unsigned ParallelPrinterMajor = 6;
constexpr unsigned UsbPrinterMajor = 180;

}  // namespace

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

}  // namespace platform
