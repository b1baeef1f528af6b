#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/path_text.h"

// The program's one door to files. Every result is 0 or an error number (error_numbers.h).
// One POSIX implementation; an in-memory fake serves the unit tests.
class FileSystem {
 public:
  using Handle = int;
  static constexpr Handle kNoHandle = -1;
  static constexpr Handle kStandardInput = 0;
  static constexpr Handle kStandardOutput = 1;

  struct Identity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool regular = false;  // a plain file, not a pipe, device, socket or directory
    bool directory = false;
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
  virtual int close(Handle handle) = 0;
  virtual int syncToDisk(Handle handle) = 0;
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

  // An exclusive lock on the open file, not waited for: 0, or kLockViolation while another open
  // of the same file (by any name, in any process) holds one. It goes with the handle's close.
  virtual int tryLock(Handle handle) = 0;
  // Opens `path` only to hold a lock on it (never blocking); `createMissing` makes an empty file.
  virtual int openToLock(const PathText& path, bool createMissing, Handle& handle) = 0;
  // A second name `to` for the file `from`; fails when `to` exists.
  virtual int link(const PathText& from, const PathText& to) = 0;
  // Calls `visit` with the name of each entry of the directory of `path` but "." and "..".
  using EntryVisitor = void (*)(std::string_view name, void* context);
  virtual int listDirectoryOf(const PathText& path, EntryVisitor visit, void* context) = 0;
  // The working directory, to name a file in a way that holds from anywhere.
  virtual int currentDirectory(PathText& path) = 0;
};

// The file system of the run, set once at start.
FileSystem& fileSystem();
void useFileSystem(FileSystem& system);
