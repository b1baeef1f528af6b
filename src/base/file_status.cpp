/*
 * Joins an errno to its number; errno 0 gives 162.
 */
#include "base/file_status.h"

FileStatus statusFromErrno(int errnoValue, IoDirection direction) {
  return FileStatus{errorNumberFromErrno(errnoValue, direction), errnoValue};
}
