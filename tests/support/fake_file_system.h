#pragma once

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/directory_listings.h"
#include "base/file_system.h"
#include "base/pending_output.h"

// Files in memory, for unit tests and fuzzing: standard output is collected, standard input is
// given, and a chosen operation can be made to fail or the disk to fill.
class FakeFileSystem final : public FileSystem {
 public:
  struct File {
    std::string bytes;
    bool readOnly = false;
    std::uint64_t inode = 0;
    bool regular = true;      // false stands for a pipe or a device
    bool ownedByUser = true;  // false: another user's file
    std::uint32_t permissions = 0600;
    // The ranges handed to startWriteback, (offset, length), in order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> writebacks;
  };
  enum class Operation {
    kOpen,
    kCreate,
    kRead,
    kWrite,
    kClose,
    kRemove,
    kRename,
    kSync,
    kClone,
    kCopyRange,
    kCut,
    kLink,
    kList,
    kLock,  // a lock waited for (lock), where another run may act meanwhile
    kCount
  };

  // Adds or replaces a file.
  void addFile(const std::string& path, const std::string& bytes, bool readOnly = false);
  // A directory, named without a trailing '/'; files inside it need not exist.
  void addDirectory(const std::string& path) { directories_.insert(path); }
  // A directory, device or FIFO by that name: it exists, but is no regular file.
  void addSpecial(const std::string& path) { specials_.insert(path); }
  // A symbolic link at `path` naming `target` as written; `foreign`: another user's link in a
  // directory that others may change, which is not to be followed.
  void addLink(const std::string& path, const std::string& target, bool foreign = false) {
    links_[path] = target;
    if (foreign) {
      foreignLinks_.insert(path);
    } else {
      foreignLinks_.erase(path);
    }
  }
  // Clears `path`, a file or a link, whatever is there: a table's next case starts without it.
  void forget(const std::string& path);
  // The file at `path` belongs to another user, or has these permission bits.
  void setForeign(const std::string& path) { files_.at(path)->ownedByUser = false; }
  void setPermissions(const std::string& path, std::uint32_t bits) {
    files_.at(path)->permissions = bits;
  }
  bool exists(const std::string& path) const { return files_.count(path) != 0; }
  bool linkExists(const std::string& path) const { return links_.count(path) != 0; }
  const std::string& contents(const std::string& path) const { return files_.at(path)->bytes; }
  const File& file(const std::string& path) const { return *files_.at(path); }
  // What the console has gathered is let out first, as a later read or the run's end would.
  std::string& standardOutput() {
    writePendingOutput();
    return standardOutput_;
  }
  // The writes that reached standard output.
  std::size_t standardOutputWrites() const { return standardOutputWrites_; }
  // Diagnostics; writes there never fail and are not counted by failOperation.
  std::string& standardError() { return standardError_; }
  std::string& standardInput() { return standardInput_; }
  // The next `operation` (after `skip` that succeed) fails with `error`, which may be
  // kKernelCannot for a clone or a kernel copy. Unarmed, both work as on a file system that
  // shares blocks. Each operation has one failure armed at a time.
  void failOperation(Operation operation, FileStatus error, int skip = 0);
  // `move` is made once, just before the next `operation`: another user's move in the instant
  // between two of the run's steps.
  void beforeNext(Operation operation, std::function<void()> move) {
    moves_[static_cast<int>(operation)] = std::move(move);
  }
  // Whether the failure armed for `operation` has been given.
  bool failureGiven(Operation operation) const {
    return failures_[static_cast<int>(operation)].given;
  }
  // Writes beyond this many bytes in all files are cut short, as on a full disk, and fail with
  // `reason` (no room, a quota, the file-size limit).
  void setDiskRoom(std::size_t bytes, int reason = ENOSPC) {
    diskRoom_ = bytes;
    diskFullReason_ = reason;
  }
  int openHandles() const { return static_cast<int>(open_.size()); }
  // Files open for writing (or for reading and writing) now.
  int openForWriting() const;
  // How often `path` was created (cut to nothing, opened to be written over, or made new).
  int creations(const std::string& path) const;
  // How often a directory was read, for findIgnoringCase or by listDirectoryOf. Every entry
  // the run adds or removes drops the listings; what a test adds itself (addFile,
  // swapEntry...) stands for another process and drops none.
  int listingsMade() const { return listingsMade_; }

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
  FileStatus rename(const PathText& from, const PathText& to) override;
  LinkWalk followLinks(PathText& path) override;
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
  // The fake raises no signals.
  void failWritesInsteadOfSignals() override {}

  // What openClosedStandardStreams reports: the streams a test has the program start without.
  StandardStreams startingStreams;

  // Marks `path` as a pipe or device rather than a plain file.
  void makeSpecial(const std::string& path) { files_.at(path)->regular = false; }
  // Another user's move in a shared directory: the entry `from` is renamed to `to` (its open
  // files stay with it) and `from` becomes a name of the file at `victim`.
  void swapEntry(const std::string& from, const std::string& to, const std::string& victim) {
    files_[to] = files_.at(from);
    files_[from] = files_.at(victim);
  }
  // Opens `path` and locks it, as another run on that file would; the lock goes with close.
  Handle lockAsAnotherRun(const std::string& path);

 private:
  // An open file keeps its bytes, as on a real disk, even once its name is renamed or removed.
  struct OpenFile {
    std::shared_ptr<File> file;
    std::size_t position = 0;
    bool writable = false;
  };
  bool shouldFail(Operation operation, FileStatus& error);
  OpenFile* openFile(Handle handle);
  Identity describe(const std::shared_ptr<File>& file) const;
  // How many of `count` bytes written at the position of `target` the disk takes.
  std::size_t roomFor(const OpenFile& target, std::size_t count) const;
  void put(OpenFile& target, const char* bytes, std::size_t count);
  // Puts what fits of `count` bytes at the position of `target`: a full disk when not all did.
  FileStatus putWhatFits(OpenFile& target, const void* bytes, std::size_t count, std::size_t& put);
  FileStatus openExisting(const PathText& path, bool forWriting, Handle& handle);
  FileStatus openEntry(const PathText& path, bool forWriting, Handle& handle);
  FileStatus openToWrite(const PathText& path, bool cut, Handle& handle);
  Handle newHandle(const std::shared_ptr<File>& file, bool writable);
  // The names of the files directly in `prefix` ("" or ending in '/'), each followed by a NUL.
  std::string namesIn(const std::string& prefix) const;
  static DirectoryListings::DirectoryId idOf(const std::string& prefix);

  std::map<std::string, std::shared_ptr<File>> files_;
  std::set<std::string> directories_;
  std::map<Handle, OpenFile> open_;
  std::map<std::string, int> creations_;
  std::set<std::string> specials_;
  std::map<std::string, std::string> links_;
  std::set<std::string> foreignLinks_;
  std::map<std::uint64_t, Handle> locks_;  // inode to the handle that holds its lock
  int privateCopies_ = 0;
  DirectoryListings listings_;
  int listingsMade_ = 0;
  std::string standardOutput_;
  std::size_t standardOutputWrites_ = 0;
  std::string standardError_;
  std::string standardInput_;
  std::size_t inputPosition_ = 0;
  Handle nextHandle_ = 10;
  std::uint64_t nextInode_ = 1;
  std::size_t diskRoom_ = static_cast<std::size_t>(-1);
  std::size_t diskUsed_ = 0;
  int diskFullReason_ = ENOSPC;
  struct ArmedFailure {
    bool armed = false;
    bool given = false;
    FileStatus error;
    int skip = 0;
  };
  ArmedFailure failures_[static_cast<int>(Operation::kCount)];
  std::function<void()> moves_[static_cast<int>(Operation::kCount)];
};
