// SPDX-License-Identifier: MIT
// The system's error numbers as error codes (see ErrorCodes.h).
#include "platform/ErrorCodes.h"

#include <cerrno>

#include "platform/PathFacts.h"

namespace platform {

// Maps errno values to error codes in one switch, many to one, so the result no longer tells, for
// example, EROFS from EBUSY. ENOENT always gives FileNotFound here; MapPathError settles the
// missing-directory case first and passes everything else on.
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
    // On Linux ENOTSUP equals EOPNOTSUPP, so a separate case for it would not compile.
    case ENOSYS:
    case EOPNOTSUPP: return Error::AdvancedFeatureUnavailable;
    // Zero lands here too, so call this only after a real failure.
    default: return Error::DeviceIoError;
  }
}

ErrorCode MapPathError(int systemError, const std::string& path) {
  // The directory is looked up only for ENOENT, and after the failure, so a directory created
  // meanwhile yields FileNotFound.
  if (systemError == ENOENT && !IsDirectory(ParentOf(path))) return Error::PathNotFound;
  return MapSystemError(systemError);
}

}  // namespace platform
