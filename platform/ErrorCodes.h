// SPDX-License-Identifier: MIT
// The error codes of every failure the program meets (a file, a device, a
// conversion), the actions a failure handler chooses among, and the map
// from the system's error numbers to codes by their meaning. Every layer
// names codes through this header without the file table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

using ErrorCode = int16_t;

// The codes this layer raises, and those the layers above raise through Fail.
namespace Error {
constexpr ErrorCode IllegalFunctionCall = 5;
constexpr ErrorCode Overflow = 6;
constexpr ErrorCode OutOfMemory = 7;
constexpr ErrorCode SubscriptOutOfRange = 9;
constexpr ErrorCode DeviceTimeout = 24;
constexpr ErrorCode DeviceFault = 25;
constexpr ErrorCode OutOfPaper = 27;
constexpr ErrorCode InternalError = 51;
constexpr ErrorCode BadFileNumber = 52;
constexpr ErrorCode FileNotFound = 53;
constexpr ErrorCode BadFileMode = 54;
constexpr ErrorCode FileAlreadyOpen = 55;
constexpr ErrorCode DeviceIoError = 57;
constexpr ErrorCode FileAlreadyExists = 58;
constexpr ErrorCode DiskFull = 61;
constexpr ErrorCode InputPastEnd = 62;
constexpr ErrorCode BadRecordNumber = 63;
constexpr ErrorCode BadFileName = 64;
constexpr ErrorCode TooManyFiles = 67;
constexpr ErrorCode DeviceUnavailable = 68;
constexpr ErrorCode PermissionDenied = 70;
constexpr ErrorCode DiskNotReady = 71;
constexpr ErrorCode DiskMediaError = 72;
constexpr ErrorCode AdvancedFeatureUnavailable = 73;
constexpr ErrorCode RenameAcrossDisks = 74;
constexpr ErrorCode PathFileAccessError = 75;
constexpr ErrorCode PathNotFound = 76;
}  // namespace Error

enum class ErrorAction { ContinueNext, RetryAfterPrompt, EndProgram };

using FailureHandler = std::function<ErrorAction(ErrorCode)>;

// The code for a system error number (errno) met while opening, reading or
// writing a file, by its meaning: ENOENT 53 (76 when a directory of the path
// is missing; the caller tells which), ENOSPC 61, EMFILE 67, EACCES 70, ...
ErrorCode MapSystemError(int systemError);

// MapSystemError for a failure on `path`: ENOENT is 76 when the directory
// that should hold `path` does not exist, 53 when only the file is missing.
ErrorCode MapPathError(int systemError, const std::string& path);

}  // namespace platform
