#include "base/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/break_flag.h"
#include "base/error_numbers.h"
#include "base/file_status.h"
#include "base/letter_case.h"

namespace {

// Runs a system call again while a signal cuts it short (the break handlers are installed
// without SA_RESTART, so that a wait for a key returns at once); a noted break still ends the
// run at the next poll.
template <typename Call>
auto retryingInterrupted(Call&& call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// A name the system can take whole: not cut short, no NUL byte inside.
bool systemTakes(const PathText& path) {
  return !path.tooLong() && !path.holdsNul();
}

// The part of `path` up to and including its last '/', empty when it has none.
std::string_view directoryPart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

PathText directoryOf(const PathText& path) {
  std::string_view directory = directoryPart(path.view());
  return PathText(directory.empty() ? std::string_view(".") : directory);
}

// A failure found before asking the system, with the reason the system would have given.
FileStatus refused(int errnoValue, int errorNumber) {
  return FileStatus{errorNumber, errnoValue};
}

// A name the system cannot take (see systemTakes) or the empty name where a file is needed.
FileStatus unusableName(const PathText& path) {
  return refused(path.tooLong() ? ENAMETOOLONG : ENOENT, dos::kPathNotFound);
}

FileStatus readOnlyFile() {
  return refused(EACCES, dos::kAccessDenied);
}

// DOS tells a missing file (2) from a missing directory on the way (3).
FileStatus openError(const PathText& path, int errnoValue) {
  if (errnoValue == ENOENT) {
    struct stat info;
    PathText directory = directoryOf(path);
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return FileStatus{dos::kPathNotFound, errnoValue};
    }
  }
  return statusFromErrno(errnoValue, IoDirection::kOpen);
}

// Read-only is the owner-write bit, whoever runs the program (root passes every permission
// check).
bool ownerMayNotWrite(const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

// A removal looks at the entry itself, not at what a link there names.
bool ownerMayNotWrite(const PathText& path, bool followLink = true) {
  struct stat info;
  int result = followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  return result == 0 && ownerMayNotWrite(info);
}

void describe(const struct stat& info, uid_t user, FileSystem::Identity& identity) {
  identity.exists = true;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  identity.regular = S_ISREG(info.st_mode);
  identity.directory = S_ISDIR(info.st_mode);
  identity.size = static_cast<std::uint64_t>(info.st_size);
  identity.permissions = info.st_mode & 0777;
  identity.ownedByUser = info.st_uid == user;
  identity.links = info.st_nlink;
}

FileStatus openWith(const PathText& path, int flags, FileSystem::Handle& handle,
                    mode_t mode = 0666) {
  for (;;) {
    int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (descriptor >= 0) {
      handle = descriptor;
      return dos::kOk;
    }
    if (errno != EINTR) return openError(path, errno);
    pollBreak();
  }
}

// Whether a link found in `directory` may be followed: the user's own, the directory owner's
// or root's, in any directory; anyone else's only where they could not have put it (no group
// or other write bit: its owner alone changes the directory, and the run trusts its files).
bool linkTrusted(const struct stat& directory, const struct stat& link, uid_t user) {
  if ((directory.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  return link.st_uid == user || link.st_uid == directory.st_uid || link.st_uid == 0;
}

// The system itself gives up on a name after 40 links.
constexpr int kMostLinks = 40;

// The directory that holds the last part of a name, reached one part at a time from a handle
// held all the way, so that every link on the way is judged where it lies and no part is
// looked up by name again afterwards.
class HeldDirectory {
 public:
  enum class Reach { kReached, kUntrusted, kFailed };

  explicit HeldDirectory(uid_t user) : user_(user) {}
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  ~HeldDirectory() { hold(-1); }

  // `links` counts the links followed so far, across calls for one walk.
  Reach reach(const PathText& path, int& links) {
    PathText rest(path.view());
    hold(openRoot(!rest.empty() && rest.view().front() == '/'));
    if (handle_ < 0) return failed(errno);
    for (;;) {
      std::string_view view = rest.view();
      while (!view.empty() && view.front() == '/') view.remove_prefix(1);
      std::size_t slash = view.find('/');
      if (slash == std::string_view::npos) {
        name_.assign(view);
        return Reach::kReached;
      }
      PathText part(view.substr(0, slash));
      PathText after(view.substr(slash + 1));
      if (part.view() == ".") {
        rest.assign(after.view());
        continue;
      }
      Reach step = enter(part, after, links, rest);
      if (step != Reach::kReached) return step;
    }
  }

  int handle() const { return handle_; }
  const PathText& name() const { return name_; }
  int error() const { return error_; }

 private:
  static int openRoot(bool absolute) {
    return ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  }

  void hold(int handle) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = handle;
  }

  Reach failed(int errnoValue) {
    error_ = errnoValue;
    return Reach::kFailed;
  }

  // One part: a directory becomes the held one; a trusted link puts its target before `after`.
  Reach enter(const PathText& part, const PathText& after, int& links, PathText& rest) {
    // A directory, as the kernel finds the entry itself (no link followed), is taken at once;
    // anything else is looked at as itself.
    int entry = retryingInterrupted([&] {
      return ::openat(handle_, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    });
    if (entry >= 0) {
      hold(entry);
      rest.assign(after.view());
      return Reach::kReached;
    }
    if (errno != ENOTDIR) return failed(errno);
    entry = retryingInterrupted(
        [&] { return ::openat(handle_, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); });
    if (entry < 0) return failed(errno);
    // The held directory is looked at only for a link, whose trust depends on it.
    struct stat info;
    struct stat held {};
    if (::fstat(entry, &info) != 0 || (S_ISLNK(info.st_mode) && ::fstat(handle_, &held) != 0)) {
      int error = errno;
      ::close(entry);
      return failed(error);
    }
    if (S_ISDIR(info.st_mode)) {
      hold(entry);
      rest.assign(after.view());
      return Reach::kReached;
    }
    Reach result = Reach::kReached;
    char text[PathText::kCapacity];
    ssize_t length = 0;
    if (!S_ISLNK(info.st_mode)) {
      result = failed(ENOTDIR);
    } else if (!linkTrusted(held, info, user_)) {
      result = Reach::kUntrusted;
    } else if (++links > kMostLinks) {
      result = failed(ELOOP);
    } else {
      length = ::readlinkat(entry, "", text, sizeof text);
      if (length <= 0 || static_cast<std::size_t>(length) == sizeof text)
        result = failed(length < 0 ? errno : ENAMETOOLONG);
    }
    ::close(entry);
    if (result != Reach::kReached) return result;
    std::string_view target(text, static_cast<std::size_t>(length));
    // A relative link goes on from the directory that holds it, an absolute one from the top.
    if (target.front() == '/') hold(openRoot(true));
    if (handle_ < 0) return failed(errno);
    rest.assign(target);
    rest.append("/");
    rest.append(after.view());
    return rest.tooLong() ? failed(ENAMETOOLONG) : Reach::kReached;
  }

  uid_t user_;
  int handle_ = -1;
  int error_ = 0;
  PathText name_;
};

// The directory of a side file's `path`, held, or why it cannot be: a link on the way that is
// not trusted counts as a link where no link is followed (ELOOP).
FileStatus holdDirectoryOf(const PathText& path, HeldDirectory& directory) {
  if (!systemTakes(path) || path.empty()) return unusableName(path);
  int links = 0;
  HeldDirectory::Reach reach = directory.reach(path, links);
  if (reach == HeldDirectory::Reach::kUntrusted) return openError(path, ELOOP);
  if (reach == HeldDirectory::Reach::kFailed) return openError(path, directory.error());
  return dos::kOk;
}

// The last part of `path`, opened in its held directory, a link there never followed.
FileStatus openEntryWith(const HeldDirectory& directory, const PathText& path, int flags,
                         FileSystem::Handle& handle) {
  for (;;) {
    int descriptor =
        ::openat(directory.handle(), directory.name().c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor >= 0) {
      handle = descriptor;
      return dos::kOk;
    }
    if (errno != EINTR) return openError(path, errno);
    pollBreak();
  }
}

// The kernel says that it cannot share or copy between these two files, not that the copy
// failed: another file system, a pipe or device, a file system without the call, an old
// kernel, a filter that refuses the call. Moving the bytes by read and write still works, or
// meets the real failure itself.
bool kernelCannot(int errnoValue) {
  switch (errnoValue) {
    case EXDEV:
    case EOPNOTSUPP:
    case EINVAL:
    case ENOSYS:
    case ENOTTY:
    case EBADF:
    case EPERM:
    case ETXTBSY:
      return true;
    default:
      return false;
  }
}

FileStatus kernelCopyError(int errnoValue) {
  return kernelCannot(errnoValue) ? FileSystem::kKernelCannot
                                  : statusFromErrno(errnoValue, IoDirection::kWrite);
}

// Every name in `directory` ("." and ".." included) marked afresh in `listings` and handed to
// `visit`, a block of entries at a time; false, errno set, when it cannot be read whole (then
// no listing is kept).
template <class Visit>
bool readDirectory(const PathText& directory, DirectoryListings& listings, Visit visit) {
  int handle = retryingInterrupted(
      [&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (handle < 0) return false;
  struct stat info {};
  bool whole = ::fstat(handle, &info) == 0;
  DirectoryListings::NameMarks& marks =
      listings.start(directory.view(), DirectoryListings::DirectoryId{info.st_dev, info.st_ino});
  alignas(struct dirent64) char block[8192];
  while (whole) {
    ssize_t got = retryingInterrupted([&] { return ::getdents64(handle, block, sizeof block); });
    if (got <= 0) {
      whole = got == 0;
      break;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(block + at);
      std::string_view name(entry->d_name);
      marks.mark(name);
      visit(name);
      at += entry->d_reclen;
    }
  }
  int error = errno;
  ::close(handle);
  if (!whole) listings.forget();
  errno = error;
  return whole;
}

}  // namespace

PosixFileSystem::PosixFileSystem() : user_(::geteuid()) {}

// A FIFO or a device may have kept the open waiting for its writer, and may keep each read
// waiting: meanwhile anyone may change a directory.
void PosixFileSystem::noteMayWait(Handle handle) {
  listings_.forget();
  waitingHandles_.add(handle);
}

void PosixFileSystem::noteIfMayWait(Handle handle) {
  struct stat info;
  if (::fstat(handle, &info) == 0 && !S_ISREG(info.st_mode)) noteMayWait(handle);
}

void PosixFileSystem::WaitingHandles::add(Handle handle) {
  for (Handle& slot : handles_) {
    if (slot == kNoHandle) {
      slot = handle;
      return;
    }
  }
  overflowed_ = true;
}

bool PosixFileSystem::WaitingHandles::holds(Handle handle) const {
  if (overflowed_) return true;
  for (Handle slot : handles_) {
    if (slot == handle) return true;
  }
  return false;
}

void PosixFileSystem::WaitingHandles::remove(Handle handle) {
  for (Handle& slot : handles_) {
    if (slot == handle) slot = kNoHandle;
  }
}

FileStatus PosixFileSystem::openForReading(const PathText& path, Handle& handle) {
  handle = kNoHandle;
  if (path.empty()) {
    handle = kStandardInput;
    return dos::kOk;
  }
  if (!systemTakes(path)) return unusableName(path);
  FileStatus error = openWith(path, O_RDONLY, handle);
  // A directory opens on Linux but not on DOS, where it is no file to read.
  struct stat info;
  bool looked = error == dos::kOk && ::fstat(handle, &info) == 0;
  if (looked && S_ISDIR(info.st_mode)) {
    ::close(handle);
    handle = kNoHandle;
    return refused(EISDIR, dos::kAccessDenied);
  }
  if (looked && !S_ISREG(info.st_mode)) noteMayWait(handle);
  return error;
}

namespace {

// How a side file is opened: without waiting, since without O_NONBLOCK a FIFO would hold the
// open until some writer came.
constexpr int kSideFileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;

// The file just opened, kept only when it is a regular file (it may have been swapped in since
// it was looked at), and its no-wait flag cleared.
FileStatus keepIfRegular(FileSystem::Handle& handle) {
  struct stat info;
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle);
    handle = FileSystem::kNoHandle;
    return FileSystem::kNotRegularFile;
  }
  // The open set no other flag that F_SETFL changes (append, direct, no-atime).
  ::fcntl(handle, F_SETFL, 0);
  return dos::kOk;
}

// The last part of `path` opened in its held directory as a side file, a link there refused;
// `looked` is the entry as it was looked at before the open (null when it could not be), since
// opening a device can already do something.
FileStatus openRegularIn(const HeldDirectory& directory, const PathText& path,
                         const struct stat* looked, FileSystem::Handle& handle) {
  if (looked != nullptr && !S_ISREG(looked->st_mode)) return FileSystem::kNotRegularFile;
  FileStatus error = openEntryWith(directory, path, kSideFileFlags, handle);
  if (error.reason == ELOOP) return FileSystem::kNotRegularFile;
  if (error != dos::kOk) return error;
  return keepIfRegular(handle);
}

// Only a regular file, never a blocking open; `followLast` false: a link at the last component
// is refused as no regular file, not followed.
FileStatus openRegular(const PathText& path, bool followLast, uid_t user,
                       FileSystem::Handle& handle) {
  handle = FileSystem::kNoHandle;
  if (path.empty()) {
    handle = FileSystem::kStandardInput;
    return dos::kOk;
  }
  if (!systemTakes(path)) return dos::kPathNotFound;
  struct stat info;
  if (followLast) {
    // Looked at before the open, and again on the open file.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      return FileSystem::kNotRegularFile;
    }
    FileStatus error = openWith(path, kSideFileFlags, handle);
    if (error != dos::kOk) return error;
    return keepIfRegular(handle);
  }
  // The entry itself is opened in its held directory, so no link on the way is followed
  // unjudged (HeldDirectory).
  HeldDirectory directory(user);
  FileStatus error = holdDirectoryOf(path, directory);
  if (error.reason == ELOOP) return FileSystem::kNotRegularFile;
  if (error != dos::kOk) return error;
  bool looked =
      ::fstatat(directory.handle(), directory.name().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  return openRegularIn(directory, path, looked ? &info : nullptr, handle);
}

// The name by which the kernel opens the file that `handle` is open on, whatever its names are.
PathText openFileName(FileSystem::Handle handle) {
  char name[40];
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", handle);
  return PathText(name);
}

}  // namespace

FileStatus PosixFileSystem::openRegularForReading(const PathText& path, Handle& handle) {
  return openRegular(path, true, user_, handle);
}

FileStatus PosixFileSystem::openRegularEntryForReading(const PathText& path, Handle& handle) {
  return openRegular(path, false, user_, handle);
}

FileStatus PosixFileSystem::reopenForReading(Handle source, Handle& handle) {
  handle = kNoHandle;
  return openWith(openFileName(source), O_RDONLY, handle);
}

FileStatus PosixFileSystem::openForUpdate(const PathText& path, Handle& handle) {
  handle = kNoHandle;
  if (!systemTakes(path) || path.empty()) return unusableName(path);
  struct stat info;
  bool found = ::stat(path.c_str(), &info) == 0;
  if (found && ownerMayNotWrite(info)) return readOnlyFile();
  // A pipe opened for writing too would be its own writer and never reach its end.
  bool pipeLike =
      found && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode));
  FileStatus error = openWith(path, pipeLike ? O_RDONLY : O_RDWR, handle);
  // A regular file seen by the stat needs no second look; anything else is looked at as opened.
  if (error.ok() && !(found && S_ISREG(info.st_mode))) noteIfMayWait(handle);
  return error;
}

FileStatus PosixFileSystem::openEntryForReading(const PathText& path, Handle& handle) {
  handle = kNoHandle;
  HeldDirectory directory(user_);
  FileStatus error = holdDirectoryOf(path, directory);
  if (error != dos::kOk) return error;
  return openEntryWith(directory, path, O_RDONLY | O_NONBLOCK | O_NOCTTY, handle);
}

FileStatus PosixFileSystem::openEntryForUpdate(const PathText& path, Handle& handle) {
  handle = kNoHandle;
  HeldDirectory directory(user_);
  FileStatus error = holdDirectoryOf(path, directory);
  if (error != dos::kOk) return error;
  struct stat info;
  if (::fstatat(directory.handle(), directory.name().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      ownerMayNotWrite(info))
    return readOnlyFile();
  return openEntryWith(directory, path, O_RDWR | O_NONBLOCK | O_NOCTTY, handle);
}

namespace {

// A file to be written, made when missing; "" is standard output. One open with O_CREAT, so
// that the kernel's guard of shared sticky directories (fs.protected_regular and
// protected_fifos) judges a file or FIFO another user put at the name.
FileStatus openToWrite(const PathText& path, int flags, FileSystem::Handle& handle) {
  handle = FileSystem::kNoHandle;
  if (path.empty()) {
    handle = FileSystem::kStandardOutput;
    return dos::kOk;
  }
  if (!systemTakes(path)) return unusableName(path);
  if (ownerMayNotWrite(path)) return readOnlyFile();
  return openWith(path, O_WRONLY | O_CREAT | flags, handle);
}

}  // namespace

// A removal needs no note: a mark left over only sends a lookup to the disk.
void PosixFileSystem::noteAdded(const PathText& path) {
  std::string_view name = path.view().substr(directoryPart(path.view()).size());
  if (!listings_.added(directoryOf(path).view(), name)) listings_.forget();
}

// A file opened to be written may have been made, and where a link at the name leads: every
// listing goes.
FileStatus PosixFileSystem::create(const PathText& path, Handle& handle) {
  FileStatus status = openToWrite(path, O_TRUNC, handle);
  if (status.ok()) listings_.forget();
  return status;
}

FileStatus PosixFileSystem::openToWriteOver(const PathText& path, Handle& handle) {
  FileStatus status = openToWrite(path, 0, handle);
  if (status.ok()) listings_.forget();
  return status;
}

FileStatus PosixFileSystem::cutAtPosition(Handle handle) {
  struct stat info;
  if (::fstat(handle, &info) != 0) return statusFromErrno(errno, IoDirection::kWrite);
  if (!S_ISREG(info.st_mode)) return dos::kOk;
  off_t end = ::lseek(handle, 0, SEEK_CUR);
  if (end < 0) return statusFromErrno(errno, IoDirection::kWrite);
  // Nothing lies beyond, so the call is saved: a cut to the same length still costs XFS a
  // millisecond.
  if (end == info.st_size) return dos::kOk;
  if (retryingInterrupted([&] { return ::ftruncate(handle, end); }) == 0) return dos::kOk;
  return statusFromErrno(errno, IoDirection::kWrite);
}

FileStatus PosixFileSystem::cutTo(Handle handle, std::uint64_t length) {
  struct stat info;
  if (::fstat(handle, &info) != 0) return statusFromErrno(errno, IoDirection::kWrite);
  if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) <= length) {
    return dos::kOk;
  }
  if (retryingInterrupted([&] { return ::ftruncate(handle, static_cast<off_t>(length)); }) == 0) {
    return dos::kOk;
  }
  return statusFromErrno(errno, IoDirection::kWrite);
}

FileStatus PosixFileSystem::createPrivate(const PathText& path, Handle& handle) {
  handle = kNoHandle;
  if (!systemTakes(path) || path.empty()) return unusableName(path);
  FileStatus made = openWith(path, O_WRONLY | O_CREAT | O_EXCL, handle, 0600);
  if (made.ok()) noteAdded(path);
  return made;
}

FileStatus PosixFileSystem::createPrivateBeside(const PathText& beside, PathText& createdName,
                                                Handle& handle) {
  handle = kNoHandle;
  if (!systemTakes(beside) || beside.empty()) return unusableName(beside);
  createdName.assign(beside.view());
  createdName.append(".XXXXXX");
  if (createdName.tooLong()) return unusableName(createdName);
  // mkostemp fills in the X's of the name in place, even when it fails, so every try starts
  // from a fresh copy of the pattern.
  char name[PathText::kCapacity];
  for (;;) {
    std::memcpy(name, createdName.c_str(), createdName.size() + 1);
    int descriptor = ::mkostemp(name, O_CLOEXEC);
    if (descriptor >= 0) {
      createdName.assign(name);
      handle = descriptor;
      noteAdded(createdName);
      return dos::kOk;
    }
    if (errno != EINTR) return openError(createdName, errno);
    pollBreak();
  }
}

FileStatus PosixFileSystem::createReplacement(const PathText& target, PathText& createdName,
                                              Handle& handle) {
  handle = kNoHandle;
  if (!systemTakes(target) || target.empty()) return dos::kPathNotFound;
  struct stat info;
  bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists && ownerMayNotWrite(info)) return dos::kAccessDenied;
  FileStatus error = createPrivateBeside(target, createdName, handle);
  if (error != dos::kOk) return error;
  // Whoever shares the file keeps the access they had; a new one gets what creat would give.
  mode_t mode = 0;
  if (exists) {
    mode = info.st_mode & 0777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(handle, mode) != 0) {
    error = statusFromErrno(errno, IoDirection::kOpen);
    ::close(handle);
    ::unlink(createdName.c_str());
    handle = kNoHandle;
    return error;
  }
  return dos::kOk;
}

FileStatus PosixFileSystem::checkWritable(const PathText& path) {
  if (!systemTakes(path) || path.empty()) return dos::kOk;
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return dos::kOk;
  if ((info.st_mode & S_IWUSR) == 0) return readOnlyFile();
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return statusFromErrno(errno, IoDirection::kOpen);
  }
  return dos::kOk;
}

FileStatus PosixFileSystem::checkCanCreateBeside(const PathText& beside) {
  if (!systemTakes(beside)) return unusableName(beside);
  PathText directory = directoryOf(beside);
  if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return statusFromErrno(errno, IoDirection::kOpen);
  }
  return dos::kOk;
}

FileStatus PosixFileSystem::read(Handle handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  // While a read waits for a pipe, a terminal or a device, anyone may change a directory.
  if (handle == kStandardInput || waitingHandles_.holds(handle)) listings_.forget();
  for (;;) {
    pollBreak();
    ssize_t result = ::read(handle, buffer, count);
    if (result >= 0) {
      got = static_cast<std::size_t>(result);
      return dos::kOk;
    }
    if (errno != EINTR) return statusFromErrno(errno, IoDirection::kRead);
  }
}

namespace {

// Writes all `count` bytes through `writePiece(bytes, count, done)`, one system call a piece. A
// full disk (no room, a quota, the file-size limit) takes part of the write or none of it: 101
// with the system's reason, `put` saying how much went.
template <typename WritePiece>
FileStatus writeWhole(const void* buffer, std::size_t count, std::size_t& put,
                      WritePiece&& writePiece) {
  put = 0;
  const char* bytes = static_cast<const char*>(buffer);
  while (put < count) {
    pollBreak();
    ssize_t result = writePiece(bytes + put, count - put, put);
    if (result > 0) {
      put += static_cast<std::size_t>(result);
      continue;
    }
    if (result < 0 && errno == EINTR) continue;
    // A write that takes nothing without saying why is a disk with no room left.
    if (result == 0) return dos::kDiskFull;
    return statusFromErrno(errno, IoDirection::kWrite);
  }
  return dos::kOk;
}

}  // namespace

FileStatus PosixFileSystem::write(Handle handle, const void* buffer, std::size_t count,
                                  std::size_t& put) {
  return writeWhole(buffer, count, put, [&](const char* bytes, std::size_t left, std::size_t) {
    return ::write(handle, bytes, left);
  });
}

FileStatus PosixFileSystem::writeAt(Handle handle, std::uint64_t offset, const void* buffer,
                                    std::size_t count, std::size_t& put) {
  return writeWhole(buffer, count, put, [&](const char* bytes, std::size_t left, std::size_t done) {
    return ::pwrite(handle, bytes, left, static_cast<off_t>(offset + done));
  });
}

FileStatus PosixFileSystem::readAt(Handle handle, std::uint64_t offset, void* buffer,
                                   std::size_t count, std::size_t& got) {
  got = 0;
  for (;;) {
    pollBreak();
    ssize_t result = ::pread(handle, buffer, count, static_cast<off_t>(offset));
    if (result >= 0) {
      got = static_cast<std::size_t>(result);
      return dos::kOk;
    }
    if (errno != EINTR) return statusFromErrno(errno, IoDirection::kRead);
  }
}

FileStatus PosixFileSystem::cloneFile(Handle source, Handle target) {
  for (;;) {
    pollBreak();
    if (::ioctl(target, FICLONE, source) == 0) return dos::kOk;
    if (errno != EINTR) return kernelCopyError(errno);
  }
}

FileStatus PosixFileSystem::copyRange(Handle source, std::uint64_t* sourceOffset, Handle target,
                                      std::size_t count, std::size_t& copied) {
  copied = 0;
  for (;;) {
    pollBreak();
    off64_t offset = sourceOffset != nullptr ? static_cast<off64_t>(*sourceOffset) : 0;
    ssize_t result = ::copy_file_range(source, sourceOffset != nullptr ? &offset : nullptr, target,
                                       nullptr, count, 0);
    if (result >= 0) {
      copied = static_cast<std::size_t>(result);
      if (sourceOffset != nullptr) *sourceOffset = static_cast<std::uint64_t>(offset);
      return dos::kOk;
    }
    if (errno != EINTR) return kernelCopyError(errno);
  }
}

FileStatus PosixFileSystem::close(Handle handle) {
  if (handle == kStandardInput || handle == kStandardOutput || handle == kNoHandle) return dos::kOk;
  waitingHandles_.remove(handle);
  // Linux releases the descriptor even when close reports EINTR; it must not be retried.
  if (::close(handle) == 0 || errno == EINTR) return dos::kOk;
  return statusFromErrno(errno, IoDirection::kClose);
}

FileStatus PosixFileSystem::syncToDisk(Handle handle) {
  // The data and what is needed to read it back (the size); the times may follow later.
  if (retryingInterrupted([&] { return ::fdatasync(handle); }) == 0 || errno == EINVAL ||
      errno == EROFS)
    return dos::kOk;
  return statusFromErrno(errno, IoDirection::kWrite);
}

void PosixFileSystem::startWriteback(Handle handle, std::uint64_t offset, std::uint64_t length) {
  ::sync_file_range(handle, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                    SYNC_FILE_RANGE_WRITE);
}

FileStatus PosixFileSystem::syncDirectoryOf(const PathText& path) {
  PathText directory = directoryOf(path);
  int descriptor = retryingInterrupted(
      [&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (descriptor < 0) return statusFromErrno(errno, IoDirection::kOpen);
  FileStatus result = dos::kOk;
  if (retryingInterrupted([&] { return ::fsync(descriptor); }) != 0 && errno != EINVAL) {
    result = statusFromErrno(errno, IoDirection::kWrite);
  }
  ::close(descriptor);
  return result;
}

FileStatus PosixFileSystem::remove(const PathText& path) {
  if (!systemTakes(path) || path.empty()) return unusableName(path);
  if (ownerMayNotWrite(path, false)) return readOnlyFile();
  if (retryingInterrupted([&] { return ::unlink(path.c_str()); }) == 0) {
    return dos::kOk;
  }
  return openError(path, errno);
}

FileStatus PosixFileSystem::removeIfSame(const PathText& path, const Identity& expected,
                                         bool& same) {
  same = false;
  struct stat info;
  if (!systemTakes(path) || path.empty() || ::lstat(path.c_str(), &info) != 0) return dos::kOk;
  Identity entry;
  describe(info, user_, entry);
  same = entry.sameAs(expected);
  if (!same) return dos::kOk;
  // Read-only, as remove says (ownerMayNotWrite), from the same look.
  if (ownerMayNotWrite(info)) return readOnlyFile();
  if (retryingInterrupted([&] { return ::unlink(path.c_str()); }) == 0) {
    return dos::kOk;
  }
  return openError(path, errno);
}

FileStatus PosixFileSystem::rename(const PathText& from, const PathText& to) {
  if (!systemTakes(from)) return unusableName(from);
  if (!systemTakes(to)) return unusableName(to);
  if (retryingInterrupted([&] { return ::rename(from.c_str(), to.c_str()); }) == 0) {
    noteAdded(to);
    return dos::kOk;
  }
  return openError(to, errno);
}

namespace {

enum class Hop { kNoLink, kUntrusted, kUnreadable, kFollowed };

// Where a walk of links ended: `held` when its directory is the one held and the end was looked
// at in it (`seen`: it exists, and `info` is the entry itself).
struct LinksEnd {
  bool held = false;
  bool seen = false;
  struct stat info {};
};

// One hop: the last part of a name, looked at as itself through a handle of its own in its
// held directory, so that the link whose owner is checked is the one whose target is read.
Hop lookAtEntry(const HeldDirectory& directory, uid_t user, PathText& target, LinksEnd& end) {
  struct stat link;
  // No link there (or nothing at all): there is no target to read, and the walk ends.
  end.seen =
      ::fstatat(directory.handle(), directory.name().c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0;
  if (!end.seen || !S_ISLNK(link.st_mode)) {
    end.held = true;
    end.info = link;
    return Hop::kNoLink;
  }
  int entry =
      ::openat(directory.handle(), directory.name().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  struct stat held;
  Hop hop = Hop::kNoLink;
  if (entry >= 0 && ::fstat(entry, &link) == 0 && S_ISLNK(link.st_mode) &&
      ::fstat(directory.handle(), &held) == 0) {
    bool trusted = linkTrusted(held, link, user);
    char text[PathText::kCapacity];
    ssize_t length = trusted ? ::readlinkat(entry, "", text, sizeof text) : 0;
    if (!trusted) {
      hop = Hop::kUntrusted;
    } else if (length <= 0 || static_cast<std::size_t>(length) == sizeof text) {
      hop = Hop::kUnreadable;
    } else {
      target.assign(std::string_view(text, static_cast<std::size_t>(length)));
      hop = Hop::kFollowed;
    }
  }
  if (entry >= 0) ::close(entry);
  return hop;
}

// FileSystem::followLinks, one HeldDirectory reused for every hop, so that where the walk ends
// at an entry (`end.held`) the directory that holds it is still held.
FileSystem::LinkWalk walkLinks(PathText& path, uid_t user, HeldDirectory& directory,
                               LinksEnd& end) {
  using LinkWalk = FileSystem::LinkWalk;
  int links = 0;
  for (int hops = 0; hops < kMostLinks; ++hops) {
    end.held = false;
    if (path.empty()) return LinkWalk::kEnd;  // standard input
    if (!systemTakes(path)) return LinkWalk::kTooLong;
    std::string_view directoryName = directoryPart(path.view());
    if (path.view().size() == directoryName.size()) return LinkWalk::kEnd;
    // The links in the directory parts are judged as the last part's are, each where it lies.
    HeldDirectory::Reach reach = directory.reach(path, links);
    if (reach == HeldDirectory::Reach::kUntrusted) return LinkWalk::kUntrusted;
    if (reach == HeldDirectory::Reach::kFailed) {
      int error = directory.error();
      return error == ELOOP || error == ENAMETOOLONG ? LinkWalk::kTooLong : LinkWalk::kEnd;
    }
    PathText target;
    Hop hop = lookAtEntry(directory, user, target, end);
    if (hop == Hop::kNoLink) return LinkWalk::kEnd;
    end.held = false;
    if (hop == Hop::kUntrusted) return LinkWalk::kUntrusted;
    if (hop == Hop::kUnreadable) return LinkWalk::kTooLong;
    PathText next;
    // A relative link is read from the directory that holds it.
    if (target.view().front() != '/') next.assign(directoryName);
    next.append(target.view());
    path = next;
  }
  return LinkWalk::kTooLong;
}

}  // namespace

FileSystem::LinkWalk PosixFileSystem::followLinks(PathText& path) {
  HeldDirectory directory(user_);
  LinksEnd end;
  return walkLinks(path, user_, directory, end);
}

FileStatus PosixFileSystem::openRegularAtLinksEnd(PathText& path, LinkWalk& walk, Handle& handle) {
  handle = kNoHandle;
  HeldDirectory directory(user_);
  LinksEnd end;
  walk = walkLinks(path, user_, directory, end);
  if (walk == LinkWalk::kUntrusted) return kNotRegularFile;
  if (walk == LinkWalk::kTooLong) return FileStatus{dos::kPathNotFound, ELOOP};
  // A walk that ended short of an entry (standard input, a directory on the way that is not
  // there) opens as the name would alone, and fails the same way.
  if (!end.held) return openRegular(path, false, user_, handle);
  return openRegularIn(directory, path, end.seen ? &end.info : nullptr, handle);
}

FileSystem::Identity PosixFileSystem::identify(const PathText& path) {
  Identity identity;
  struct stat info;
  if (systemTakes(path) && !path.empty() &&
      retryingInterrupted([&] { return ::stat(path.c_str(), &info); }) == 0) {
    describe(info, user_, identity);
  }
  return identity;
}

FileSystem::Identity PosixFileSystem::identifyEntry(const PathText& path) {
  Identity identity;
  struct stat info;
  if (systemTakes(path) && !path.empty() && ::lstat(path.c_str(), &info) == 0) {
    describe(info, user_, identity);
  }
  return identity;
}

FileSystem::Identity PosixFileSystem::identify(Handle handle) {
  Identity identity;
  struct stat info;
  if (::fstat(handle, &info) == 0) {
    describe(info, user_, identity);
  }
  return identity;
}

bool PosixFileSystem::isDirectory(const PathText& path) {
  struct stat info;
  return systemTakes(path) && !path.empty() && ::stat(path.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode);
}

bool PosixFileSystem::findIgnoringCase(PathText& path) {
  if (!systemTakes(path) || path.empty()) return false;
  std::string_view prefix = directoryPart(path.view());
  std::string_view name = path.view().substr(prefix.size());
  PathText directory = directoryOf(path);
  // The smallest matching spelling wins, so the choice does not depend on directory order.
  PathText found;
  bool matched = false;
  auto match = [&](std::string_view candidate) {
    if (!equalIgnoringLetterCase(candidate, name)) return;
    std::string_view current = found.view().substr(std::min(found.size(), prefix.size()));
    if (!matched || candidate < current) {
      found.assign(prefix);
      found.append(candidate);
      matched = true;
    }
  };
  // A directory not yet looked in is listed once, whatever the lookup finds, so that a run
  // looks at it as often whichever of its files are there.
  const DirectoryListings::NameMarks* marks = listings_.find(directory.view());
  bool listedNow = false;
  if (marks == nullptr && !name.empty()) {
    listedNow = readDirectory(directory, listings_, match);
    marks = listings_.find(directory.view());
  }
  // The name itself, as asked, is always looked at on the disk as it is now.
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0) return true;
  if (name.empty() || (marks != nullptr && !marks->mayHold(name))) return false;
  // Another spelling may be there: the directory as it is now says which.
  if (!listedNow && !readDirectory(directory, listings_, match)) return false;
  if (matched) path.assign(found.view());
  return matched;
}

FileStatus PosixFileSystem::lockDirectoryOf(const PathText& path, Handle& handle) {
  handle = kNoHandle;
  PathText directory = directoryOf(path);
  int descriptor = retryingInterrupted(
      [&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (descriptor < 0) return openError(directory, errno);
  while (::flock(descriptor, LOCK_EX) != 0) {
    if (errno != EINTR) {
      FileStatus error = statusFromErrno(errno, IoDirection::kOpen);
      ::close(descriptor);
      return error;
    }
    pollBreak();
  }
  // The run that held the lock before may have changed the directory meanwhile.
  listings_.forget();
  handle = descriptor;
  return dos::kOk;
}

void PosixFileSystem::unlock(Handle handle) {
  if (handle == kNoHandle) return;
  ::flock(handle, LOCK_UN);
  ::close(handle);
}

FileStatus PosixFileSystem::tryLock(Handle handle) {
  if (retryingInterrupted([&] { return ::flock(handle, LOCK_EX | LOCK_NB); }) == 0) {
    return dos::kOk;
  }
  if (errno == EWOULDBLOCK) return dos::kLockViolation;
  return statusFromErrno(errno, IoDirection::kOpen);
}

FileStatus PosixFileSystem::lock(Handle handle) {
  while (::flock(handle, LOCK_EX) != 0) {
    if (errno != EINTR) return statusFromErrno(errno, IoDirection::kOpen);
    pollBreak();
  }
  listings_.forget();
  return dos::kOk;
}

FileStatus PosixFileSystem::openToLock(const PathText& path, bool createMissing, Handle& handle) {
  handle = kNoHandle;
  if (!systemTakes(path) || path.empty()) return dos::kPathNotFound;
  if (createMissing) listings_.forget();  // as create
  // Not blocking: a FIFO put there meanwhile must not hold the run up.
  return openWith(path, O_RDONLY | O_NONBLOCK | (createMissing ? O_CREAT : 0), handle);
}

FileStatus PosixFileSystem::link(const PathText& from, const PathText& to) {
  if (!systemTakes(from) || !systemTakes(to)) return dos::kPathNotFound;
  if (retryingInterrupted([&] { return ::link(from.c_str(), to.c_str()); }) == 0) {
    noteAdded(to);
    return dos::kOk;
  }
  return openError(to, errno);
}

FileStatus PosixFileSystem::linkOpenFile(Handle source, const PathText& to) {
  if (!systemTakes(to)) return dos::kPathNotFound;
  PathText from = openFileName(source);
  if (retryingInterrupted([&] {
        return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW);
      }) == 0) {
    noteAdded(to);
    return dos::kOk;
  }
  return openError(to, errno);
}

FileStatus PosixFileSystem::listDirectoryOf(const PathText& path, EntryVisitor visit,
                                            void* context) {
  if (!systemTakes(path)) return dos::kPathNotFound;
  PathText directory = directoryOf(path);
  // Read afresh, its marks serve the lookups after it too.
  bool read = readDirectory(directory, listings_, [&](std::string_view name) {
    if (name != "." && name != "..") visit(name, context);
  });
  if (!read) return openError(directory, errno);
  return dos::kOk;
}

FileStatus PosixFileSystem::currentDirectory(PathText& path) {
  char name[PathText::kCapacity];
  if (::getcwd(name, sizeof name) == nullptr) return statusFromErrno(errno, IoDirection::kOpen);
  path.assign(name);
  return dos::kOk;
}

FileSystem::StandardStreams PosixFileSystem::openClosedStandardStreams() {
  bool closed[3];
  for (int stream = 0; stream < 3; ++stream) {
    closed[stream] = ::fcntl(stream, F_GETFD) == -1 && errno == EBADF;
  }
  StandardStreams found{closed[0], closed[1], closed[2], FileStatus{}};
  // In order from 0, so that the lowest free number, which open takes, is the one filled.
  for (int stream = 0; stream < 3; ++stream) {
    if (!closed[stream]) continue;
    int opened = ::open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) {
      found.nullDevice = statusFromErrno(errno, IoDirection::kOpen);
      return found;
    }
    if (opened == stream) continue;
    bool moved = ::dup2(opened, stream) == stream;
    int reason = errno;
    ::close(opened);
    if (!moved) {
      found.nullDevice = statusFromErrno(reason, IoDirection::kOpen);
      return found;
    }
  }
  return found;
}

void PosixFileSystem::failWritesInsteadOfSignals() {
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  sigaction(SIGPIPE, &ignored, nullptr);
  sigaction(SIGXFSZ, &ignored, nullptr);
}
