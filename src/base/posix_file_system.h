#pragma once

#include <sys/types.h>

#include <string>

#include "base/directory_listings.h"
#include "base/file_system.h"

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem();
  FileStatus openForReading(const PathText& path, Handle& handle) override;
  FileStatus openRegularForReading(const PathText& path, Handle& handle) override;
  FileStatus openForUpdate(const PathText& path, Handle& handle) override;
  FileStatus openEntryForReading(const PathText& path, Handle& handle) override;
  FileStatus openEntryForUpdate(const PathText& path, Handle& handle) override;
  FileStatus openRegularEntryForReading(const PathText& path, Handle& handle) override;
  FileStatus reopenForReading(Handle source, Handle& handle) override;
  FileStatus create(const PathText& path, Handle& handle) override;
  FileStatus openToWriteOver(const PathText& path, Handle& handle) override;
  FileStatus cutAtPosition(Handle handle) override;
  FileStatus cutTo(Handle handle, std::uint64_t length) override;
  FileStatus createPrivate(const PathText& path, Handle& handle) override;
  FileStatus createPrivateBeside(const PathText& beside, PathText& createdName,
                                 Handle& handle) override;
  FileStatus createReplacement(const PathText& target, PathText& createdName,
                               Handle& handle) override;
  FileStatus checkWritable(const PathText& path) override;
  FileStatus checkCanCreateBeside(const PathText& beside) override;
  FileStatus read(Handle handle, void* buffer, std::size_t count, std::size_t& got) override;
  FileStatus write(Handle handle, const void* buffer, std::size_t count, std::size_t& put) override;
  FileStatus writeAt(Handle handle, std::uint64_t offset, const void* buffer, std::size_t count,
                     std::size_t& put) override;
  FileStatus readAt(Handle handle, std::uint64_t offset, void* buffer, std::size_t count,
                    std::size_t& got) override;
  FileStatus cloneFile(Handle source, Handle target) override;
  FileStatus copyRange(Handle source, std::uint64_t* sourceOffset, Handle target, std::size_t count,
                       std::size_t& copied) override;
  FileStatus close(Handle handle) override;
  FileStatus syncToDisk(Handle handle) override;
  void startWriteback(Handle handle, std::uint64_t offset, std::uint64_t length) override;
  FileStatus syncDirectoryOf(const PathText& path) override;
  FileStatus remove(const PathText& path) override;
  FileStatus removeIfSame(const PathText& path, const Identity& expected, bool& same) override;
  FileStatus rename(const PathText& from, const PathText& to) override;
  LinkWalk followLinks(PathText& path) override;
  FileStatus openRegularAtLinksEnd(PathText& path, LinkWalk& walk, Handle& handle) override;
  Identity identify(const PathText& path) override;
  Identity identify(Handle handle) override;
  Identity identifyEntry(const PathText& path) override;
  bool isDirectory(const PathText& path) override;
  bool findIgnoringCase(PathText& path) override;
  void forgetListings() override { listings_.forget(); }
  FileStatus lockDirectoryOf(const PathText& path, Handle& handle) override;
  void unlock(Handle handle) override;
  FileStatus tryLock(Handle handle) override;
  FileStatus lock(Handle handle) override;
  FileStatus openToLock(const PathText& path, bool createMissing, Handle& handle) override;
  FileStatus link(const PathText& from, const PathText& to) override;
  FileStatus linkOpenFile(Handle source, const PathText& to) override;
  FileStatus listDirectoryOf(const PathText& path, EntryVisitor visit, void* context) override;
  FileStatus currentDirectory(PathText& path) override;
  StandardStreams openClosedStandardStreams() override;
  void failWritesInsteadOfSignals() override;

 private:
  // The run added the entry `path`: the listings of its directory, under any name, mark it,
  // or all of them are dropped where its directory has none.
  void noteAdded(const PathText& path);
  // `handle`, just opened for reading, is no regular file: its open and its reads may wait.
  void noteMayWait(Handle handle);
  void noteIfMayWait(Handle handle);

  // The handles opened for reading that are no regular file (a FIFO, a device): a read of
  // one may wait, while anyone may change a directory.
  class WaitingHandles {
   public:
    void add(Handle handle);
    bool holds(Handle handle) const;
    void remove(Handle handle);

   private:
    static constexpr int kMost = 8;
    Handle handles_[kMost] = {kNoHandle, kNoHandle, kNoHandle, kNoHandle,
                              kNoHandle, kNoHandle, kNoHandle, kNoHandle};
    bool overflowed_ = false;  // more than kMost: every read is taken to wait
  };

  // The user the program runs as, read once: it does not change during a run.
  uid_t user_;
  DirectoryListings listings_;
  WaitingHandles waitingHandles_;
};
