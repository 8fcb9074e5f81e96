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

}  // namespace platform
