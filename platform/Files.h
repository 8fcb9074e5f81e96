// SPDX-License-Identifier: MIT
// The file table: every file and device this program uses is opened under a
// file number (1..255, at most MaxOpenFiles open at once) and every operation
// on it goes through here. A failure of the system becomes an ErrorCode by
// its meaning (MapSystemError) and is handed to the failure handler installed
// at start-up, like a language run-time does:
//   ContinueNext      the operation returns false and stores nothing (its
//                     target keeps its old value); the caller goes on;
//   RetryAfterPrompt  the operation is performed again from its start;
//   EndProgram        the handler does not return (it unwinds to main); a
//                     handler that does return makes the operation return false.
// Bytes are written and read exactly as given: no translation, no header, no
// end-of-file mark; the byte 26 is ordinary data.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ErrorCodes.h"

namespace platform {

enum class OpenMode {
  Input,   // reading an existing regular file from its start (53 when it is
           // missing, 75 for a directory, a pipe or a device)
  Output,  // a file created afresh: written to a new file of our own beside
           // it (made with exclusive creation, given the old file's
           // permissions), which is flushed to disk and renamed over the old
           // one when it is closed. A link is followed: the file it leads to
           // is replaced and the link stays; in a shared folder (sticky,
           // writable by all) only the user's or the folder owner's link
           // (70 for another's). Only a regular file is replaced:
           // a character device or FIFO is written in place, a directory or
           // any other kind of file is 75; nothing is created where devices
           // live (68)
  Append,  // appending at the true end; created when absent
  Random,  // reading and writing at any position; created when absent; held
           // under an exclusive lock (70 when another program holds it).
           // Append and Random take only a regular file under the name
           // itself (75 for a link, a directory, a pipe or a device, found
           // without waiting) and create it exclusively.
           // An Append or Random file the opening made has its folder
           // flushed to disk after the file itself, at its first flush or
           // its Close, so that its name is as durable as its bytes
  Device,  // a file or device named by the user, written in place: a regular
           // file is created or emptied; a name that resolves to /dev/ or a
           // device file system is never created (68 when missing); a
           // directory or a block device is 75; "lp:" and "lp:NAME" name a
           // print queue (68 when the print system does not know NAME),
           // which receives the bytes unchanged when the file is closed
};

class FileTable {
 public:
  static constexpr int MaxOpenFiles = 4;
  static constexpr int HighestFileNumber = 255;

  explicit FileTable(FailureHandler handler = {});
  ~FileTable();
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  // Puts `handler` in place and returns the one it replaces.
  FailureHandler SetFailureHandler(FailureHandler handler);

  // The time a device, pipe or FIFO may take no byte (or find no reader)
  // before it is given up as not answering (24), and the time the print
  // command may take; 10 s and 60 s unless set.
  void SetTimeLimits(int deviceMilliseconds, int printMilliseconds);
  // The time the print command may take, which the mail command is given too.
  int PrintMilliseconds() const { return printMilliseconds_; }

  // Where the bytes of a print queue whose print command failed are kept
  // (an existing file is never replaced: "-2", "-3", ... go before the last
  // "."); "" keeps nothing. Applies to queues opened afterwards, and
  // forgets the file kept before.
  void SetUnprintedName(std::string path);
  // The file that received the last stream that could not be printed, or "".
  const std::string& UnprintedKept() const { return unprintedKept_; }

  // Asked, with the file its bytes are kept in, when a print command that
  // did not answer in time had read the whole stream and the user has asked
  // to try again: true runs the command again (the labels may come out
  // twice), false counts the print as done. Without it, such a print is
  // not run again and its bytes stay kept. Applies to queues opened
  // afterwards.
  void SetPrintAgainQuestion(std::function<bool(const std::string& kept)> question) {
    printAgain_ = std::move(question);
  }

  // Marks an open Output file as complete or nothing: only Close puts it in
  // place; CloseAll (the end of the program part way) removes its new file
  // and the old file stays.
  void KeepOnlyWhenClosed(int number);

  // Closes a file without putting it in place or printing it: an Output
  // file's new file is removed, a print queue's bytes are dropped. Reports
  // nothing; a number that is not open is passed over.
  void Discard(int number);

  // Hands a failure found above this layer (a read past the end of a text, a
  // bad record number, ...) to the handler and returns its action.
  ErrorAction Fail(ErrorCode code);

  // The lowest file number not in use and none of `besides` (numbers kept
  // for files opened later under a number of their own).
  int FreeNumber(std::initializer_list<int> besides = {}) const;
  bool IsOpen(int number) const;
  // How many files are open now.
  int OpenCount() const;

  // Opens `path` under `number`. Fails with 52 (number outside 1..255), 55
  // (number in use), 67 (MaxOpenFiles already open), 64 (unusable name), and
  // the mapped system errors.
  bool Open(int number, const std::string& path, OpenMode mode);

  // Opens `path` under `number` as an Output file that only ever comes to
  // be where nothing has its name: 58 when something is there (a file, a
  // folder, a link, even one that leads nowhere: a link is never followed),
  // and its Close puts it in place with a rename that never replaces
  // anything, so a file made under the name meanwhile is kept (58 then, and
  // the new file is removed). Otherwise as Output.
  bool OpenNew(int number, const std::string& path);

  // Closes one file: an Output file is put in place, a print queue receives
  // its bytes (the print command runs once: 57 when it fails, its bytes then
  // kept, see SetUnprintedName; 24 when it does not end within the print
  // limit, and a retry runs it again when it had not read the whole stream,
  // else asks SetPrintAgainQuestion's question), a Random file is flushed to
  // disk. 52 when it is not open.
  bool Close(int number);

  // Flushes what was written to a Random file to disk now, as its Close
  // would; the file stays open, and a Close with nothing written since
  // needs no flush of its own. 52 when it is not open.
  bool FlushToDisk(int number);

  // Begins the flush to disk of an Output or Device file that is a regular
  // file, which its Close would do: its buffer is written out now (a
  // failure reported as at its Close), and its bytes are flushed on a
  // thread of their own while this thread goes on (flushing another file,
  // say). Its Close waits for that flush and reports its failure; only a
  // write after it makes Close flush again. Nothing is begun for another
  // file (a device, a FIFO, a print queue, one whose write failed), nor
  // where no thread can be started: Close then flushes it itself.
  void BeginFlushToDisk(int number);

  // Cuts a Random or Append file back to `length` bytes (a file no longer
  // than that stays as it is). 52 when it is not open, 54 for another mode.
  bool Truncate(int number, int64_t length);

  // Removes the file `path` (not open here). A file that is not there is
  // no failure; others are mapped as usual.
  bool Remove(const std::string& path);

  // Closes every open file without reporting anything: what the files hold
  // is written out; an Output file is put in place only when every write to
  // it succeeded (otherwise the old file stays as it was).
  void CloseAll();

  // The length in bytes of an open file.
  bool Length(int number, int64_t& length);

  // Reads buffer.size() bytes at `offset`; bytes beyond the end of the file
  // read as 0. (Random and Input files.)
  bool ReadAt(int number, int64_t offset, std::span<uint8_t> buffer);
  // The same straight into `buffer`, for a long read whose bytes the caller
  // drops when it fails: they are then undefined (ReadAt leaves them as
  // they were, at the cost of a copy).
  bool ReadAtInto(int number, int64_t offset, std::span<uint8_t> buffer);

  // Writes `bytes` at `offset` with one positioned write. (Random files.)
  // A write that fails part way is taken back: the bytes it replaces are
  // read first and written back, and a file it made longer is cut back.
  bool WriteAt(int number, int64_t offset, std::span<const uint8_t> bytes);
  // The same for a caller that has just read what the write replaces:
  // `replaced` (as ReadAt gave it, bytes.size() long) is what is written
  // back after a failure, and nothing is read first.
  bool WriteAt(int number, int64_t offset, std::span<const uint8_t> bytes,
               std::span<const uint8_t> replaced);

  // Writes `bytes` after what was written before (Output, Device) or at the
  // true end of the file (Append), in one operation: a retry after a printer
  // fault writes the whole of `bytes` again.
  bool Write(int number, std::span<const uint8_t> bytes);
  bool Write(int number, std::string_view bytes);

  // From now on the writes to `number` (an Output or Device file) collect
  // in a buffer that is written out when it is full (16 KiB for a regular
  // file; a device or pipe gets pieces of whole writes of at most 4 KiB,
  // what is held going out before a write that would not fit beside it), by
  // FlushBuffers and when the file is closed. A failure of that writing is
  // met at the Write that filled the buffer or found it full (or at the
  // flush or Close): a regular file keeps the whole writes
  // that reached it; a device keeps what it took, and a retry writes again,
  // from its first byte, the write it stopped in (a label is printed again
  // whole), then the rest. Writes let go after a failure that was not
  // retried make Close return false. Does nothing for other files.
  void Buffer(int number);

  // Writes out what every buffered file holds (before the program waits for
  // the user). Failures go to the handler; what could not be written is let
  // go. Does nothing while the handler is at work.
  void FlushBuffers();

  // The whole content of an Input file.
  bool ReadAll(int number, std::vector<uint8_t>& contents);

  // While the failure handler is at work on a failure of Open: the name
  // that was to be opened (so that the message can name it); "" otherwise.
  const std::string& FailingName() const { return failingName_; }

 private:
  struct OpenFile;
  // Runs `operation` until it succeeds or the handler says otherwise.
  // `operation` returns 0 on success or the ErrorCode of its failure.
  template <typename Operation>
  bool Perform(const Operation& operation);
  OpenFile* Find(int number);
  bool OpenAs(int number, const std::string& path, OpenMode mode, bool newOnly);
  bool WriteTracked(OpenFile& file, std::span<const uint8_t> bytes);
  // WriteAt; `replaced` is null when the old bytes are to be read first.
  bool WriteReplacing(int number, int64_t offset, std::span<const uint8_t> bytes,
                      const std::span<const uint8_t>* replaced);

  FailureHandler handler_;
  int deviceMilliseconds_ = 10000;
  int printMilliseconds_ = 60000;
  std::string unprintedName_;
  std::string unprintedKept_;
  std::function<bool(const std::string&)> printAgain_;
  std::vector<std::unique_ptr<OpenFile>> files_;
  // How deep the failure handler is at work.
  int handling_ = 0;
  std::string failingName_;
};

// Writes `text` as the whole of a file afresh, complete or not at all:
// `path` opened as Output (what is there is replaced), or with
// `onlyWhereNone` by OpenNew (nothing is ever replaced). False when it was
// not put in place; failures go to the table's handler.
bool WriteWholeFile(FileTable& files, const std::string& path, std::string_view text,
                    bool onlyWhereNone = false);

}  // namespace platform
