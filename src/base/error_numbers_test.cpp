/*
 * Checks the errno mapping through a table of errno, direction and expected number. The numbers
 * are written out rather than taken from the dos constants, so a changed constant shows up as a
 * failure too.
 */
#include "base/error_numbers.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ErrorNumbers, ErrnoMapsOntoTheDosNumbers) {
  using D = IoDirection;
  struct Case {
    int errnoValue;
    IoDirection direction;
    int number;
  } cases[] = {
      {ENOENT, D::kOpen, 2},    {ENOTDIR, D::kOpen, 3},   {ENAMETOOLONG, D::kOpen, 3},
      {ELOOP, D::kOpen, 3},     {EMFILE, D::kOpen, 4},    {ENFILE, D::kOpen, 4},
      {EACCES, D::kOpen, 5},    {EPERM, D::kOpen, 5},     {EISDIR, D::kOpen, 5},
      {ETXTBSY, D::kOpen, 5},   {EBADF, D::kRead, 6},     {EBADF, D::kClose, 6},
      {ENOSPC, D::kWrite, 101}, {ENOSPC, D::kClose, 101}, {EDQUOT, D::kWrite, 101},
      {EDQUOT, D::kClose, 101}, {EROFS, D::kOpen, 150},   {EROFS, D::kWrite, 150},
      {ENXIO, D::kOpen, 152},   {ENODEV, D::kOpen, 152},  {EIO, D::kRead, 161},
      {EIO, D::kWrite, 160},    {EIO, D::kClose, 160},    {EINVAL, D::kOpen, 162},
      {EAGAIN, D::kRead, 162},  {EFBIG, D::kWrite, 162},  {EEXIST, D::kOpen, 162},
      {ENOSPC, D::kOpen, 162},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the message names the row. The
  // direction is cast because a scoped enum does not print by itself.
  for (const Case& c : cases) {
    EXPECT_EQ(errorNumberFromErrno(c.errnoValue, c.direction), c.number)
        << "errno " << c.errnoValue << ", direction " << static_cast<int>(c.direction);
  }
}

}  // namespace
