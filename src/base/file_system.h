#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/file_status.h"
#include "base/path_text.h"

// The program's one door to files. Every result is 0 or an error number (error_numbers.h),
// with the system's reason for a failure (file_status.h).
// One POSIX implementation; an in-memory fake serves the unit tests.
class FileSystem {
 public:
  using Handle = int;
  static constexpr Handle kNoHandle = -1;
  static constexpr Handle kStandardInput = 0;
  static constexpr Handle kStandardOutput = 1;
  // Not an error number: the kernel cannot share or copy between these two files (other file
  // systems, a pipe, an old kernel, a filter), and the caller moves the bytes itself.
  static constexpr int kKernelCannot = -1;
  // The most that one kernel copy is asked for: few calls, and a break is seen between them.
  static constexpr std::size_t kKernelCopyStep = std::size_t{64} << 20;
  static constexpr Handle kStandardError = 2;  // diagnostics only (diagnostic.h)
  // openRegularForReading's answer for a directory, device, FIFO or socket. It is no error
  // number: the caller refuses the file by name and never shows it as one.
  static constexpr int kNotRegularFile = 0x1000;

  struct Identity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool regular = false;  // a plain file, not a pipe, device, socket or directory
    bool directory = false;
    std::uint64_t size = 0;         // in bytes, for a regular file
    std::uint32_t permissions = 0;  // the mode's permission bits (0777)
    bool ownedByUser = false;       // owned by the user the program runs as
    std::uint64_t links = 0;        // its hard links
    // Only its owner may change it: owned by this user, and no write bit for group or others.
    bool trustworthy() const { return exists && ownedByUser && (permissions & 022) == 0; }
    bool sameAs(const Identity& other) const {
      return exists && other.exists && device == other.device && inode == other.inode;
    }
  };

  virtual ~FileSystem() = default;

  // Read only, so a file that may not be written can still be read. "" is standard input.
  virtual FileStatus openForReading(const PathText& path, Handle& handle) = 0;
  // For a side file: only a regular file opens, and the open never waits (a FIFO or a device
  // is refused, not opened for a blocking read). "" is standard input, which is let through.
  virtual FileStatus openRegularForReading(const PathText& path, Handle& handle) = 0;
  // Reading and writing together; a file whose owner-write bit is clear gives 5.
  virtual FileStatus openForUpdate(const PathText& path, Handle& handle) = 0;
  // The entry `path` itself, never what a symbolic link there names (a link gives 3), and
  // without waiting on a FIFO or a device: for a file someone else may have put there, which
  // the caller then looks at through identify(handle). The directories on the way are walked
  // one at a time from a held handle, a link among them followed only as followLinks would
  // (one it would not follow counts as a link there), and the entry is opened in the last one.
  virtual FileStatus openEntryForReading(const PathText& path, Handle& handle) = 0;
  virtual FileStatus openEntryForUpdate(const PathText& path, Handle& handle) = 0;
  // The same as openRegularForReading for the entry `path` itself: a symbolic link there (one
  // put in place of what followLinks walked to) is refused as kNotRegularFile, never followed.
  virtual FileStatus openRegularEntryForReading(const PathText& path, Handle& handle) = 0;
  // A second open of the file that `source` is open on, for reading, with a position of its
  // own: the file the run holds, never what its name may name by now.
  virtual FileStatus reopenForReading(Handle source, Handle& handle) = 0;
  // Cuts an existing file to length 0 in place (inode, mode and links stay) or makes a new one.
  // "" is standard output.
  virtual FileStatus create(const PathText& path, Handle& handle) = 0;
  // Like create, but an existing file keeps its bytes until they are written over, and
  // cutAtPosition then ends it where the writing stopped: its blocks are used again in place
  // rather than freed and taken anew. On a disk that discards freed blocks the cut alone costs
  // as much as the writing, and ext4 flushes a file cut to nothing when it is closed.
  virtual FileStatus openToWriteOver(const PathText& path, Handle& handle) = 0;
  // Ends a regular file at its position, dropping what lay beyond; anything else (standard
  // output, a pipe, a device) is left as it is.
  virtual FileStatus cutAtPosition(Handle handle) = 0;
  // Ends a regular file after `length` bytes when it is longer.
  virtual FileStatus cutTo(Handle handle, std::uint64_t length) = 0;
  // A new file by that name that did not exist (a link there is not followed), mode 0600.
  virtual FileStatus createPrivate(const PathText& path, Handle& handle) = 0;
  // A new file that did not exist, mode 0600, in the directory of `beside`; its name is returned.
  virtual FileStatus createPrivateBeside(const PathText& beside, PathText& createdName,
                                         Handle& handle) = 0;
  // Up to `count` bytes; `got` 0 only at the end.
  // A new file beside `target` (which need not exist) that is to be renamed over it: the
  // permission bits of `target`, or those of a new file; 5 when `target` is a regular file whose
  // owner-write bit is clear, as it may not be replaced.
  virtual FileStatus createReplacement(const PathText& target, PathText& createdName,
                                       Handle& handle) = 0;
  // 5 when `path` is a regular file whose owner-write bit is clear or that this user may not
  // open to write, as DOS would refuse to write it; else 0 (missing, or something else).
  virtual FileStatus checkWritable(const PathText& path) = 0;
  // 0 when this user may make a new entry in the directory of `beside` (which need not exist),
  // asked of the system's access rules without making anything; else the reason.
  virtual FileStatus checkCanCreateBeside(const PathText& beside) = 0;
  virtual FileStatus read(Handle handle, void* buffer, std::size_t count, std::size_t& got) = 0;
  // 0 once all `count` bytes went. A disk that took less (`put` says how much) is 101, with the
  // system's reason when it gave one: no room, a quota, the file-size limit.
  virtual FileStatus write(Handle handle, const void* buffer, std::size_t count,
                           std::size_t& put) = 0;
  // The same at `offset`, leaving the position where it is.
  virtual FileStatus writeAt(Handle handle, std::uint64_t offset, const void* buffer,
                             std::size_t count, std::size_t& put) = 0;
  // Up to `count` bytes from `offset`, leaving the position where it is.
  virtual FileStatus readAt(Handle handle, std::uint64_t offset, void* buffer, std::size_t count,
                            std::size_t& got) = 0;
  // The empty `target` becomes the whole of `source` by sharing its blocks; neither position
  // moves. kKernelCannot, having changed nothing, where the file system shares no blocks.
  virtual FileStatus cloneFile(Handle source, Handle target) = 0;
  // Up to `count` bytes copied by the kernel from `source` (at `*sourceOffset`, which moves, or
  // at its position when null) to the position of `target`; `copied` 0 at the source's end. A
  // full disk is 101 once nothing more fits. kKernelCannot keeps what was copied before.
  virtual FileStatus copyRange(Handle source, std::uint64_t* sourceOffset, Handle target,
                               std::size_t count, std::size_t& copied) = 0;
  virtual FileStatus close(Handle handle) = 0;
  // Returns once the file's bytes and its size are on the disk (standard output, a pipe or a
  // device: at once).
  virtual FileStatus syncToDisk(Handle handle) = 0;
  // Starts writing `length` bytes from `offset` to the disk and returns without waiting, so that
  // a syncToDisk soon after has less to wait for. Only a hint: a failure shows at that sync.
  virtual void startWriteback(Handle handle, std::uint64_t offset, std::uint64_t length) = 0;
  virtual FileStatus syncDirectoryOf(const PathText& path) = 0;
  virtual FileStatus remove(const PathText& path) = 0;
  // remove, only while the entry `path` itself (identifyEntry) is `expected`: one look at it
  // decides both. `same` says whether it was; when it was not, nothing is removed and the
  // status is 0.
  virtual FileStatus removeIfSame(const PathText& path, const Identity& expected, bool& same);
  // Replaces `to` (a symlink there is replaced, not followed).
  virtual FileStatus rename(const PathText& from, const PathText& to) = 0;
  // Follows symbolic links at the last component of `path`, one hop at a time, until it names
  // something that is no link or nothing at all, so a file shared through a link is read and
  // replaced where it lives. Each link, at the last component or in a directory on the way, is
  // looked at as itself, in the directory that holds it: it is followed when it is this
  // user's, the directory owner's or root's, and anyone else's only in a directory with no
  // group or other write bit (which its owner alone changes). `path` is left as far as it got:
  // at the end, at the link not followed (kUntrusted), or where the links went round in a
  // circle or got too long (kTooLong).
  enum class LinkWalk { kEnd, kUntrusted, kTooLong };
  virtual LinkWalk followLinks(PathText& path) = 0;
  // followLinks, then openRegularEntryForReading of where the links end, as one step: the end is
  // opened in the directory its last hop was judged in, without walking to it again. `walk` is
  // the links' walk; a link not followed (kUntrusted) gives kNotRegularFile and links that go
  // round or are too many (kTooLong) path-not-found for ELOOP, nothing opened.
  virtual FileStatus openRegularAtLinksEnd(PathText& path, LinkWalk& walk, Handle& handle);
  virtual Identity identify(const PathText& path) = 0;
  virtual Identity identify(Handle handle) = 0;
  // The entry `path` itself: a symbolic link there is described as a link (no regular file),
  // never as what it names.
  virtual Identity identifyEntry(const PathText& path) = 0;
  // True when `path` names a directory (a symlink to one included).
  virtual bool isDirectory(const PathText& path) = 0;
  // When `path` names nothing, looks in its directory for an entry whose last component equals
  // it ignoring the case of a-z, and puts that spelling into `path`. True when something exists.
  // Answered from one listing of the directory per run (base/directory_listings.h): the
  // entries the run adds or removes itself are kept up to date in it, and it is read again
  // after a lock that may have been waited for (lockDirectoryOf, lock), where the run made a
  // file it cannot place, and by listDirectoryOf. A name it lacks is asked of the system.
  virtual bool findIgnoringCase(PathText& path) = 0;
  // Drops the listings findIgnoringCase answers from, so that the next lookup sees the
  // directory as it is now: a new run starts without the last one's (wireRun).
  virtual void forgetListings() = 0;
  // An exclusive lock held until unlock, creating no file: the directory of `path` is locked.
  virtual FileStatus lockDirectoryOf(const PathText& path, Handle& handle) = 0;
  virtual void unlock(Handle handle) = 0;

  // An exclusive lock on the open file, not waited for: 0, or kLockViolation while another open
  // of the same file (by any name, in any process) holds one. It goes with the handle's close.
  virtual FileStatus tryLock(Handle handle) = 0;
  // The same lock, waited for as long as another holds it.
  virtual FileStatus lock(Handle handle) = 0;
  // Opens `path` only to hold a lock on it (never blocking); `createMissing` makes an empty file.
  virtual FileStatus openToLock(const PathText& path, bool createMissing, Handle& handle) = 0;
  // A second name `to` for the file `from`; fails when `to` exists.
  virtual FileStatus link(const PathText& from, const PathText& to) = 0;
  // A second name `to` for the file that `source` is open on, whatever its names are by now;
  // fails when `to` exists or where the file system makes no links.
  virtual FileStatus linkOpenFile(Handle source, const PathText& to) = 0;
  // Calls `visit` with the name of each entry of the directory of `path` but "." and "..".
  using EntryVisitor = void (*)(std::string_view name, void* context);
  virtual FileStatus listDirectoryOf(const PathText& path, EntryVisitor visit, void* context) = 0;
  // The working directory, to name a file in a way that holds from anywhere.
  virtual FileStatus currentDirectory(PathText& path) = 0;

  // Standard input, output and error as the program found them. Each one that was closed has
  // /dev/null opened onto its number (for reading or writing as the stream is used), so that
  // no file the run opens later takes that number and receives console or error text, and a
  // closed standard input reads as an empty one. Called once, before anything else is opened.
  struct StandardStreams {
    bool inputWasClosed = false;
    bool outputWasClosed = false;
    bool errorWasClosed = false;
    // Not ok when /dev/null could not be opened onto one of them: that number is still free.
    FileStatus nullDevice;
  };
  virtual StandardStreams openClosedStandardStreams() = 0;
  // A write to a closed pipe or past the file-size limit fails from now on with its reason
  // (EPIPE, EFBIG), as any failed write does, where the signal it raises would end the process
  // on the spot: a closed console is then reported like any other failed write, and a body
  // too large for the limit goes back as on a full disk.
  virtual void failWritesInsteadOfSignals() = 0;
};

// The file system of the run, set once at start.
FileSystem& fileSystem();
void useFileSystem(FileSystem& system);
