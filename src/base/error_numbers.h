#pragma once

// The error numbers that the run-time error line and the exit code show.
namespace dos {
constexpr int kOk = 0;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kLockViolation = 33;  // another open of the file holds its lock
constexpr int kDiskFull = 101;
constexpr int kWriteProtected = 150;
constexpr int kDriveNotReady = 152;
constexpr int kWriteFault = 160;
constexpr int kReadFault = 161;
constexpr int kGeneralFailure = 162;
}  // namespace dos

enum class IoDirection { kOpen, kRead, kWrite, kClose };

// Maps a system errno onto the numbers above. ENOENT is 2 here; telling a missing directory
// (3) apart needs the path and is done by the caller that has it.
int errorNumberFromErrno(int errnoValue, IoDirection direction);

// True when the errno can be the cause of the error number, in any direction of operation.
bool errnoGivesErrorNumber(int errnoValue, int errorNumber);
