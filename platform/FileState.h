// SPDX-License-Identifier: MIT
// What the file table knows of one open file: shared by the table
// (Files.cpp) and the parts it hands a file to, the printer devices
// (PrinterDevice) and the print queues (PrintQueue). Not for use outside
// platform/.
#pragma once

#include <sys/types.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/Files.h"
#include "platform/WriteBuffer.h"

namespace platform {

// What the table knows of one open file.
struct FileState {
  int number = 0;
  OpenMode mode = OpenMode::Input;
  int fd = -1;
  std::string path;
  // Output: the new file that replaces `path` on Close ("" once renamed).
  std::string newPath;
  // Output: made only where nothing has the name (FileTable::OpenNew); the
  // new file never replaces anything.
  bool newOnly = false;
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
  // Something was written to the file since it was last flushed to disk.
  bool written = false;
  // Output, Device: the flush to disk begun by FileTable::BeginFlushToDisk
  // (its result: 0 or the system's error) and the thread that makes it, not
  // yet waited for; and whether it ended well with nothing written since.
  std::future<int> flushing;
  std::thread flusher;
  bool flushedEarly = false;
  // Append, Random: the opening made the file; its folder is flushed when
  // the file first is.
  bool created = false;
  // Buffered writes were let go after a failure: Close reports it.
  bool writesLost = false;
  // Print queue: the print command's path ("" when not a queue), whether it
  // is lpr (else lp), and the queue name ("" for the default queue).
  std::string printCommand;
  bool useLpr = false;
  std::string queue;
  // Print queue: the print command ran to its end or was given up, so it is
  // never run again for these bytes.
  bool printDone = false;
  // Print queue: the print command read the whole stream before it was
  // ended for not answering, so it may have printed it: a retry asks
  // `printAgain` (with the file the bytes are kept in) before it runs the
  // command again.
  bool printTakenWhole = false;
  std::function<bool(const std::string&)> printAgain;
  // Print queue: where bytes that could not be printed are copied ("" not
  // at all), and the file that received them.
  std::string unprintedName;
  std::string keptPath;
  // Output: only Close puts it in place (see KeepOnlyWhenClosed).
  bool wholeOnly = false;
  int deviceMilliseconds = 10000;
  int printMilliseconds = 60000;
};

}  // namespace platform
