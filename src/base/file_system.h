#pragma once

#include <cstddef>
#include <cstdint>

#include "base/path_text.h"

// The program's one door to files. Every result is 0 or an error number (error_numbers.h).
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

  struct Identity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool sameAs(const Identity& other) const {
      return exists && other.exists && device == other.device && inode == other.inode;
    }
  };

  virtual ~FileSystem() = default;

  // Read only, so a file that may not be written can still be read. "" is standard input.
  virtual int openForReading(const PathText& path, Handle& handle) = 0;
  // Reading and writing together; a file whose owner-write bit is clear gives 5.
  virtual int openForUpdate(const PathText& path, Handle& handle) = 0;
  // Cuts an existing file to length 0 in place (inode, mode and links stay) or makes a new one.
  // "" is standard output.
  virtual int create(const PathText& path, Handle& handle) = 0;
  // A new file that did not exist, mode 0600, in the directory of `beside`; its name is returned.
  virtual int createPrivateBeside(const PathText& beside, PathText& createdName,
                                  Handle& handle) = 0;
  // Up to `count` bytes; `got` 0 only at the end.
  virtual int read(Handle handle, void* buffer, std::size_t count, std::size_t& got) = 0;
  // `put` below `count` with result 0 means the disk is full.
  virtual int write(Handle handle, const void* buffer, std::size_t count, std::size_t& put) = 0;
  // Up to `count` bytes from `offset`, leaving the position where it is.
  virtual int readAt(Handle handle, std::uint64_t offset, void* buffer, std::size_t count,
                     std::size_t& got) = 0;
  // The empty `target` becomes the whole of `source` by sharing its blocks; neither position
  // moves. kKernelCannot, having changed nothing, where the file system shares no blocks.
  virtual int cloneFile(Handle source, Handle target) = 0;
  // Up to `count` bytes copied by the kernel from `source` (at `*sourceOffset`, which moves, or
  // at its position when null) to the position of `target`; `copied` 0 at the source's end. A
  // full disk is 101 once nothing more fits. kKernelCannot keeps what was copied before.
  virtual int copyRange(Handle source, std::uint64_t* sourceOffset, Handle target,
                        std::size_t count, std::size_t& copied) = 0;
  virtual int close(Handle handle) = 0;
  virtual int syncToDisk(Handle handle) = 0;
  // Starts writing `length` bytes from `offset` to the disk and returns without waiting, so that
  // a syncToDisk soon after has less to wait for. Only a hint: a failure shows at that sync.
  virtual void startWriteback(Handle handle, std::uint64_t offset, std::uint64_t length) = 0;
  virtual int syncDirectoryOf(const PathText& path) = 0;
  virtual int remove(const PathText& path) = 0;
  // Replaces `to` (a symlink there is replaced, not followed).
  virtual int rename(const PathText& from, const PathText& to) = 0;
  virtual Identity identify(const PathText& path) = 0;
  virtual Identity identify(Handle handle) = 0;
  // When `path` names nothing, looks in its directory for an entry whose last component equals
  // it ignoring the case of a-z, and puts that spelling into `path`. True when something exists.
  virtual bool findIgnoringCase(PathText& path) = 0;
  // An exclusive lock held until unlock, creating no file: the directory of `path` is locked.
  virtual int lockDirectoryOf(const PathText& path, Handle& handle) = 0;
  virtual void unlock(Handle handle) = 0;
};

// The file system of the run, set once at start.
FileSystem& fileSystem();
void useFileSystem(FileSystem& system);
