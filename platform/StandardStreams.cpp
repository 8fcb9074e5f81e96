// SPDX-License-Identifier: MIT
// Standard output and error before the screen starts, with the C library's
// streams, and the locale's character set by nl_langinfo(CODESET).
#include "platform/StandardStreams.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace platform {

bool LocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool WriteStandardOutput(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return std::fflush(stdout) == 0 && written && std::ferror(stdout) == 0;
}

void WriteStandardError(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace platform
