// SPDX-License-Identifier: MIT
// FileKindOf over stat(2) (see FileKind.h).
#include "platform/FileKind.h"

#include <sys/stat.h>

namespace platform {

FileKind FileKindOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FileKind::Missing;
  return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::Other;
}

}  // namespace platform
