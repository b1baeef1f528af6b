/*
 * Translates errno values into the program's error numbers, and checks the reverse: whether an
 * errno could lie behind a given number. Both go through one switch, so they agree on each case.
 */
#include "base/error_numbers.h"

#include <cerrno>
#include <initializer_list>

namespace {

int mapped(int errnoValue, IoDirection direction) {
  switch (errnoValue) {
    case ENOENT:
      return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return dos::kAccessDenied;
    case EBADF:
      return dos::kInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // Close counts like write because a system may report a failed delayed write only then.
      // ENOSPC on open gives 162 instead.
      return direction == IoDirection::kWrite || direction == IoDirection::kClose
                 ? dos::kDiskFull
                 : dos::kGeneralFailure;
    case EROFS:
      return dos::kWriteProtected;
    case ENXIO:
    case ENODEV:
      return dos::kDriveNotReady;
    case EIO:
      // Any direction but read counts as a write fault, open included.
      return direction == IoDirection::kRead ? dos::kReadFault : dos::kWriteFault;
    default:
      // Errno 0 also ends here, as 162, so call this only after a failure.
      return dos::kGeneralFailure;
  }
}

}  // namespace

int errorNumberFromErrno(int errnoValue, IoDirection direction) {
  return mapped(errnoValue, direction);
}

bool errnoGivesErrorNumber(int errnoValue, int errorNumber) {
  // A missing file on a path whose directory is missing too is error 3.
  if (errnoValue == ENOENT && errorNumber == dos::kPathNotFound) return true;
  // The caller has no direction to give, so one match is enough: EIO fits both 161 and 160.
  for (IoDirection direction :
       {IoDirection::kOpen, IoDirection::kRead, IoDirection::kWrite, IoDirection::kClose}) {
    if (mapped(errnoValue, direction) == errorNumber) return true;
  }
  return false;
}
