// SPDX-License-Identifier: MIT
// The writing loops under the file table: all of a write to a file or a
// device, and the flushes to disk. They speak in errno values; the table
// turns them into error codes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Writes all of `bytes`: at `offset` with positioned writes, or, without
// one, where the descriptor stands. Interrupted calls are
// repeated and a short write goes on with the rest. Returns 0 or the errno
// of the failure; `done`, when given, receives how many bytes reached the
// file.
int WriteFully(int fd, const uint8_t* bytes, std::size_t size,
               std::optional<off_t> offset = std::nullopt, std::size_t* done = nullptr);

// Writes all of `bytes` to a device or pipe opened without blocking: waits
// for it to take more, at most `limit` milliseconds without progress, and
// gives up at once when the program is asked to end. Returns 0 or the errno
// of the failure (ETIMEDOUT when the device stopped taking bytes). `done`,
// when given, receives how many bytes the device took.
int WriteToDevice(int fd, const uint8_t* bytes, std::size_t size, int limit,
                  std::size_t* done = nullptr);

// Flushes a file to disk; a descriptor that cannot be flushed (a device, a
// pipe) is no failure. Returns 0 or the errno.
int SyncFile(int fd);

// Flushes a directory (after a rename in it); failures are passed over.
void SyncDirectory(const std::string& directory);

// Renames `from` to `to` only when nothing has the name `to` (a file, a
// folder, a link, even one that leads nowhere): one call of the system
// (renameat2 with RENAME_NOREPLACE), so a file made under that name a moment
// before is never replaced. A file system that cannot rename so is given
// LinkNoReplace. Returns 0 or the errno (EEXIST when `to` is there).
int RenameNoReplace(const std::string& from, const std::string& to);

// The same with a hard link to `to`, then `from` removed (never replacing
// either); a file system without hard links has `to` looked for and then
// `from` renamed to it, the best it allows.
int LinkNoReplace(const std::string& from, const std::string& to);

}  // namespace platform
