#pragma once

#include "base/error_numbers.h"

// How a file or console operation ended: 0 or an error number (error_numbers.h), with the
// system's reason for a failure (an errno value), so that whoever reports it can say why
// without asking anyone else. The reason is 0 where the program found the failure itself, and
// always 0 for success. A status dropped unread is a failure lost, so the compiler asks for
// every one to be looked at or cast away with a reason.
struct [[nodiscard]] FileStatus {
  int error = dos::kOk;
  int reason = 0;

  constexpr FileStatus() = default;
  // An error number alone converts, so `return dos::kOk;` and `return dos::kDiskFull;` read as
  // they always did.
  constexpr FileStatus(int errorNumber,
                       int systemReason = 0)  // NOLINT(google-explicit-constructor)
      : error(errorNumber), reason(systemReason) {}

  constexpr bool ok() const { return error == dos::kOk; }
  // The file, or a directory on its way, is not there.
  constexpr bool missing() const {
    return error == dos::kFileNotFound || error == dos::kPathNotFound;
  }
  friend constexpr bool operator==(const FileStatus& status, int errorNumber) {
    return status.error == errorNumber;
  }
};

// The status of a failed system call: the error number for the errno, which it keeps as the
// reason.
FileStatus statusFromErrno(int errnoValue, IoDirection direction);
