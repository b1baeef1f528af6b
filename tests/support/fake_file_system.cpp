/*
 * Models a disk as names that map to shared File objects, with open handles that point at the same
 * objects and carry their own positions. An operation that a test can disturb asks shouldFail,
 * which first makes a queued move and then gives an armed failure; close is the one that does its
 * work before asking. Written bytes pass through roomFor and put, which weigh diskUsed_ against
 * diskRoom_, while cutting and removing give room back. Lookups that ignore letter case lean on
 * listings_, so the operations that add, remove or rename entries for the program drop those
 * listings, and the test's own helpers leave them stale.
 */
#include "support/fake_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "base/error_numbers.h"
#include "base/letter_case.h"

// A name already there keeps its File object and inode, so open handles and other hard links see
// the new bytes at once. The bytes are not added to diskUsed_: what a test lays down takes no disk
// room.
void FakeFileSystem::addFile(const std::string& path, const std::string& bytes, bool readOnly) {
  std::shared_ptr<File>& file = files_[path];
  if (!file) {
    file = std::make_shared<File>();
    file->inode = nextInode_++;
  }
  file->bytes = bytes;
  file->readOnly = readOnly;
}

// Replaces the whole record, so an earlier failure not yet given is dropped and failureGiven
// answers false again until this one is used.
void FakeFileSystem::failOperation(Operation operation, FileStatus error, int skip) {
  failures_[static_cast<int>(operation)] = ArmedFailure{true, false, error, skip};
}

// Returns true, with `error` set, when the operation is to fail now; otherwise `error` is left
// alone. Each call counts as one operation, so callers must ask exactly once. With skip 2, two
// calls return false, the third returns true and disarms the failure, and the fourth returns false
// again.
bool FakeFileSystem::shouldFail(Operation operation, FileStatus& error) {
  // The move is taken out of its slot before it runs, so a move that does the same operation
  // itself does not start itself again. It runs ahead of the failure check, even when no failure
  // is armed.
  if (std::function<void()> move = std::exchange(moves_[static_cast<int>(operation)], nullptr)) {
    move();
  }
  ArmedFailure& failure = failures_[static_cast<int>(operation)];
  if (!failure.armed) return false;
  if (failure.skip-- > 0) return false;
  failure.armed = false;
  failure.given = true;
  error = failure.error;
  return true;
}

// Handles count up from 10 and are not used again after close, so a stale handle is found to be
// invalid rather than naming another file.
FileSystem::Handle FakeFileSystem::newHandle(const std::shared_ptr<File>& file, bool writable) {
  Handle handle = nextHandle_++;
  open_[handle] = OpenFile{file, 0, writable};
  return handle;
}

int FakeFileSystem::openForWriting() const {
  int count = 0;
  for (const auto& entry : open_) count += entry.second.writable ? 1 : 0;
  return count;
}

int FakeFileSystem::creations(const std::string& path) const {
  auto found = creations_.find(path);
  return found == creations_.end() ? 0 : found->second;
}

// The shared end of the open calls that need a file to be there. An armed kOpen failure comes
// before the lookup, so it is given even for a missing file. Links are not followed here: a name
// that is only in links_ is not found.
FileStatus FakeFileSystem::openExisting(const PathText& path, bool forWriting, Handle& handle) {
  handle = kNoHandle;
  FileStatus error;
  if (shouldFail(Operation::kOpen, error)) return error;
  auto found = files_.find(std::string(path.view()));
  if (found == files_.end()) return dos::kFileNotFound;
  if (forWriting && found->second->readOnly) return dos::kAccessDenied;
  handle = newHandle(found->second, forWriting);
  return dos::kOk;
}

FileStatus FakeFileSystem::openForReading(const PathText& path, Handle& handle) {
  // An empty path means standard input, which opens without asking shouldFail, so it does not use
  // up an armed kOpen failure.
  if (path.empty()) {
    handle = kStandardInput;
    return dos::kOk;
  }
  return openExisting(path, false, handle);
}

FileStatus FakeFileSystem::openRegularForReading(const PathText& path, Handle& handle) {
  handle = kNoHandle;
  if (specials_.count(std::string(path.view())) != 0) return kNotRegularFile;
  return openForReading(path, handle);
}

FileStatus FakeFileSystem::openForUpdate(const PathText& path, Handle& handle) {
  return openExisting(path, true, handle);
}

// A link there gives what O_NOFOLLOW gives; a FIFO or a device is refused.
FileStatus FakeFileSystem::openEntry(const PathText& path, bool forWriting, Handle& handle) {
  handle = kNoHandle;
  std::string name(path.view());
  // ELOOP is the errno that O_NOFOLLOW gives for a link as the last part of a path. It travels
  // beside the DOS code, so a caller can tell a link from a path that is really missing.
  if (links_.count(name) != 0) return FileStatus{dos::kPathNotFound, ELOOP};
  if (specials_.count(name) != 0) return FileStatus{dos::kAccessDenied, ENXIO};
  return openExisting(path, forWriting, handle);
}

FileStatus FakeFileSystem::openEntryForReading(const PathText& path, Handle& handle) {
  return openEntry(path, false, handle);
}

FileStatus FakeFileSystem::openEntryForUpdate(const PathText& path, Handle& handle) {
  return openEntry(path, true, handle);
}

// Looks for a link first, since openRegularForReading refuses only special names and would report
// a bare link as a missing file.
FileStatus FakeFileSystem::openRegularEntryForReading(const PathText& path, Handle& handle) {
  handle = kNoHandle;
  if (links_.count(std::string(path.view())) != 0) return kNotRegularFile;
  return openRegularForReading(path, handle);
}

// The new handle shares the File but starts at position 0, and it works even when the file no
// longer has a name.
FileStatus FakeFileSystem::reopenForReading(Handle source, Handle& handle) {
  handle = kNoHandle;
  FileStatus error;
  if (shouldFail(Operation::kOpen, error)) return error;
  OpenFile* file = openFile(source);
  if (file == nullptr) return dos::kInvalidHandle;
  handle = newHandle(file->file, false);
  return dos::kOk;
}

// Serves both create and openToWriteOver; `cut` decides whether old contents go at once or stay to
// be overwritten. An existing file keeps its object and inode either way, so its other names and
// open handles see the change.
FileStatus FakeFileSystem::openToWrite(const PathText& path, bool cut, Handle& handle) {
  handle = kNoHandle;
  if (path.empty()) {
    handle = kStandardOutput;
    return dos::kOk;
  }
  FileStatus error;
  if (shouldFail(Operation::kCreate, error)) return error;
  std::string name(path.view());
  auto found = files_.find(name);
  if (found != files_.end() && found->second->readOnly) return dos::kAccessDenied;
  if (found == files_.end()) {
    // Only a new name makes the directory listings stale; opening a file already there leaves them
    // valid.
    listings_.forget();
    addFile(name, "");
  } else if (cut) {
    // The subtraction is capped because bytes from addFile were never counted. With diskUsed_ at 3
    // and a 10-byte file from a test, 3 is taken off and the result is 0, where a plain
    // subtraction would wrap round to a huge number.
    diskUsed_ -= std::min(diskUsed_, found->second->bytes.size());
    found->second->bytes.clear();
  }
  // Counted after the refusals above, so a failed or denied call is not a creation.
  ++creations_[name];
  handle = newHandle(files_[name], true);
  return dos::kOk;
}

FileStatus FakeFileSystem::create(const PathText& path, Handle& handle) {
  return openToWrite(path, true, handle);
}

FileStatus FakeFileSystem::openToWriteOver(const PathText& path, Handle& handle) {
  return openToWrite(path, false, handle);
}

// Drops what lies past the handle's position and never lengthens a file: at position 3 of 10
// bytes, 3 stay and 7 go back to the disk. A handle that is not in open_, such as standard output,
// and a pipe or device succeed with nothing done.
FileStatus FakeFileSystem::cutAtPosition(Handle handle) {
  FileStatus error;
  if (shouldFail(Operation::kCut, error)) return error;
  OpenFile* file = openFile(handle);
  if (file == nullptr || !file->file->regular) return dos::kOk;
  std::string& bytes = file->file->bytes;
  if (bytes.size() > file->position) {
    diskUsed_ -= std::min(diskUsed_, bytes.size() - file->position);
    bytes.resize(file->position);
  }
  return dos::kOk;
}

FileStatus FakeFileSystem::cutTo(Handle handle, std::uint64_t length) {
  FileStatus error;
  if (shouldFail(Operation::kCut, error)) return error;
  OpenFile* file = openFile(handle);
  if (file == nullptr || !file->file->regular) return dos::kOk;
  std::string& bytes = file->file->bytes;
  if (bytes.size() > length) {
    // The type is spelled out because the length is a 64-bit number and diskUsed_ a size_t, and
    // std::min needs both arguments alike.
    diskUsed_ -= std::min<std::size_t>(diskUsed_, bytes.size() - length);
    bytes.resize(length);
  }
  return dos::kOk;
}

// Acts as O_CREAT with O_EXCL does: a link in the way counts as existing, even when it points
// nowhere.
FileStatus FakeFileSystem::createPrivate(const PathText& path, Handle& handle) {
  handle = kNoHandle;
  if (exists(std::string(path.view())) || links_.count(std::string(path.view())) != 0) {
    return FileStatus{dos::kAccessDenied, EEXIST};
  }
  return create(path, handle);
}

FileStatus FakeFileSystem::createPrivateBeside(const PathText& beside, PathText& createdName,
                                               Handle& handle) {
  // Unique names of six letters and digits after the dot, as mkostemp makes them: never the
  // name of a file that is there.
  for (int tries = 0; tries < 100; ++tries) {
    char suffix[16];
    // The counter lives on between calls, so for "a.txt" the first name tried is "a.txt.fake01"
    // and the next call goes on with 02. It is taken modulo 100, so the hundred tries go through
    // each two-digit ending once before giving up.
    std::snprintf(suffix, sizeof suffix, ".fake%02d", ++privateCopies_ % 100);
    createdName.assign(beside.view());
    createdName.append(suffix);
    if (!exists(std::string(createdName.view()))) return create(createdName, handle);
  }
  handle = kNoHandle;
  return dos::kAccessDenied;
}

// A read-only target is refused here although only a new name would be written, because the later
// rename does not look at the read-only mark. A missing target is no obstacle.
FileStatus FakeFileSystem::createReplacement(const PathText& target, PathText& createdName,
                                             Handle& handle) {
  handle = kNoHandle;
  auto found = files_.find(std::string(target.view()));
  if (found != files_.end() && found->second->readOnly) return dos::kAccessDenied;
  return createPrivateBeside(target, createdName, handle);
}

// A missing file counts as writable, since nothing there forbids creating it.
FileStatus FakeFileSystem::checkWritable(const PathText& path) {
  auto found = files_.find(std::string(path.view()));
  return found != files_.end() && found->second->readOnly ? dos::kAccessDenied : dos::kOk;
}

FileStatus FakeFileSystem::checkCanCreateBeside(const PathText&) {
  return dos::kOk;
}

FileStatus FakeFileSystem::read(Handle handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  FileStatus error;
  if (shouldFail(Operation::kRead, error)) return error;
  const std::string* source = nullptr;
  std::size_t* position = nullptr;
  // Standard input has one position for the whole fake, so reading goes on where the last read
  // stopped, even after it was closed and opened again.
  if (handle == kStandardInput) {
    source = &standardInput_;
    position = &inputPosition_;
  } else {
    auto found = open_.find(handle);
    if (found == open_.end()) return dos::kInvalidHandle;
    source = &found->second.file->bytes;
    position = &found->second.position;
  }
  // The inner min keeps a position past the end, possible after another handle cut the file, from
  // wrapping the subtraction. With 10 bytes, position 8 and count 5, 2 bytes are given; at the end
  // the result is kOk with 0.
  got = std::min(count, source->size() - std::min(*position, source->size()));
  if (got > 0) std::memcpy(buffer, source->data() + *position, got);
  *position += got;
  return dos::kOk;
}

// The pointer leads into a std::map, so opening or closing other handles leaves it valid; closing
// this handle ends it.
FakeFileSystem::OpenFile* FakeFileSystem::openFile(Handle handle) {
  auto found = open_.find(handle);
  return found == open_.end() ? nullptr : &found->second;
}

std::size_t FakeFileSystem::roomFor(const OpenFile& target, std::size_t count) const {
  // Bytes that go over ones already there need no new room.
  std::size_t size = target.file->bytes.size();
  // With a file of 10 bytes, position 6 and count 8, 4 bytes go over old ones and 4 are new. If 3
  // bytes are free, the answer is 7.
  std::size_t over = size > target.position ? size - target.position : 0;
  // A test may set the room below what is already used; the min makes that 0 free bytes instead of
  // a wrapped number.
  std::size_t free = diskRoom_ - std::min(diskRoom_, diskUsed_);
  // The first test must stand before the subtraction: when more old bytes lie ahead than are
  // written, count - over would wrap.
  if (over >= count || free >= count - over) return count;
  return over + free;
}

// Writes without asking about room, so callers pass a count that roomFor has already allowed.
void FakeFileSystem::put(OpenFile& target, const char* bytes, std::size_t count) {
  std::string& contents = target.file->bytes;
  // A position past the end leaves a gap, filled with zero bytes as on a real disk. The size is
  // measured after that, so the gap itself takes no room, like a hole in a sparse file.
  if (contents.size() < target.position) contents.resize(target.position);
  std::size_t before = contents.size();
  // Replaces up to `count` old bytes and appends the rest. Writing 5 bytes at position 8 of 10
  // replaces 2, makes the file 13 long and adds 3 to diskUsed_.
  contents.replace(target.position, count, bytes, count);
  target.position += count;
  // Bytes written over take no more room.
  diskUsed_ += contents.size() - before;
}

FileStatus FakeFileSystem::putWhatFits(OpenFile& target, const void* bytes, std::size_t count,
                                       std::size_t& put) {
  put = roomFor(target, count);
  // The parameter `put` hides the method of that name, hence this->. The part that fits is written
  // even when the call then reports a full disk, so callers must look at `put` as well as at the
  // status.
  this->put(target, static_cast<const char*>(bytes), put);
  return put < count ? FileStatus{dos::kDiskFull, diskFullReason_} : FileStatus{};
}

FileStatus FakeFileSystem::write(Handle handle, const void* buffer, std::size_t count,
                                 std::size_t& put) {
  put = 0;
  // Standard error is served before shouldFail, so a diagnostic neither fails nor uses up a
  // failure or move meant for another write.
  if (handle == kStandardError) {
    standardError_.append(static_cast<const char*>(buffer), count);
    put = count;
    return dos::kOk;
  }
  FileStatus error;
  if (shouldFail(Operation::kWrite, error)) return error;
  // Standard output obeys an armed kWrite failure but takes no disk room, so a full disk does not
  // stop it.
  if (handle == kStandardOutput) {
    ++standardOutputWrites_;
    standardOutput_.append(static_cast<const char*>(buffer), count);
    put = count;
    return dos::kOk;
  }
  OpenFile* target = openFile(handle);
  if (target == nullptr) return dos::kInvalidHandle;
  return putWhatFits(*target, buffer, count, put);
}

// The handle's position is lent to putWhatFits and then put back, also after a short write, so
// later calls to write go on where they were, as with pwrite.
FileStatus FakeFileSystem::writeAt(Handle handle, std::uint64_t offset, const void* buffer,
                                   std::size_t count, std::size_t& put) {
  put = 0;
  FileStatus error;
  if (shouldFail(Operation::kWrite, error)) return error;
  OpenFile* target = openFile(handle);
  if (target == nullptr) return dos::kInvalidHandle;
  std::size_t position = target->position;
  target->position = offset;
  FileStatus status = putWhatFits(*target, buffer, count, put);
  target->position = position;
  return status;
}

FileStatus FakeFileSystem::readAt(Handle handle, std::uint64_t offset, void* buffer,
                                  std::size_t count, std::size_t& got) {
  got = 0;
  FileStatus error;
  if (shouldFail(Operation::kRead, error)) return error;
  OpenFile* source = openFile(handle);
  if (source == nullptr) return dos::kInvalidHandle;
  const std::string& bytes = source->file->bytes;
  // Reading at or past the end is no error, just 0 bytes. The check also keeps the subtraction
  // below from wrapping.
  if (offset >= bytes.size()) return dos::kOk;
  got = std::min<std::size_t>(count, bytes.size() - offset);
  std::memcpy(buffer, bytes.data() + offset, got);
  return dos::kOk;
}

// Replaces the target's whole contents and moves neither position. A handle that is not in open_,
// such as a standard stream, gives kKernelCannot, the same answer as for a clone that is not
// supported.
FileStatus FakeFileSystem::cloneFile(Handle source, Handle target) {
  FileStatus error;
  if (shouldFail(Operation::kClone, error)) return error;
  OpenFile* from = openFile(source);
  OpenFile* to = openFile(target);
  if (from == nullptr || to == nullptr) return kKernelCannot;
  // Shared blocks take no room.
  to->file->bytes = from->file->bytes;
  return dos::kOk;
}

// Without `sourceOffset` it reads from the source's position and moves it; with one, only the
// caller's offset moves. The target is written at its own position, which moves in both cases. A
// result of kOk with 0 copied means the source has no more.
FileStatus FakeFileSystem::copyRange(Handle source, std::uint64_t* sourceOffset, Handle target,
                                     std::size_t count, std::size_t& copied) {
  copied = 0;
  FileStatus error;
  if (shouldFail(Operation::kCopyRange, error)) return error;
  OpenFile* from = openFile(source);
  OpenFile* to = openFile(target);
  if (from == nullptr || to == nullptr) return kKernelCannot;
  std::size_t start = sourceOffset != nullptr ? *sourceOffset : from->position;
  // The copy is needed since put may grow the target's string and move its storage while reading
  // from it.
  const std::string bytes = from->file->bytes;  // the source may be the target's own file
  std::size_t left = bytes.size() - std::min(start, bytes.size());
  std::size_t wanted = std::min(count, left);
  // A file-size limit refuses the kernel's copy into a file at the limit even when nothing is
  // left to copy, as Linux does: it weighs the length asked, not what the source still holds.
  if (diskFullReason_ == EFBIG && count > 0 && roomFor(*to, count) == 0) {
    return FileStatus{dos::kDiskFull, EFBIG};
  }
  copied = roomFor(*to, wanted);
  // A partial copy is a success; the full disk is reported only when nothing fitted. With 10 bytes
  // wanted and room for 4, this call returns kOk with 4 copied and the next one returns kDiskFull.
  if (wanted > 0 && copied == 0) return FileStatus{dos::kDiskFull, diskFullReason_};
  put(*to, bytes.data() + start, copied);
  if (sourceOffset != nullptr) {
    *sourceOffset += copied;
  } else {
    from->position += copied;
  }
  return dos::kOk;
}

// The handle and its locks are gone before an armed failure is given, so a close that reports an
// error must not be tried again: the second try would find an invalid handle.
FileStatus FakeFileSystem::close(Handle handle) {
  if (handle == kStandardInput || handle == kStandardOutput) return dos::kOk;
  if (open_.erase(handle) == 0) return dos::kInvalidHandle;
  for (auto lock = locks_.begin(); lock != locks_.end();) {
    // Erasing returns the next entry, which keeps the loop's iterator valid.
    lock = lock->second == handle ? locks_.erase(lock) : std::next(lock);
  }
  FileStatus error;
  if (shouldFail(Operation::kClose, error)) return error;
  return dos::kOk;
}

// Shares Operation::kSync with syncDirectoryOf, so a skip count given to failOperation runs over
// both kinds of sync in the order they are made. The handle is not looked at.
FileStatus FakeFileSystem::syncToDisk(Handle) {
  FileStatus error;
  return shouldFail(Operation::kSync, error) ? error : dos::kOk;
}

// Starts nothing: it notes the range on the file, where a test can read it back through file(). An
// unknown handle is ignored.
void FakeFileSystem::startWriteback(Handle handle, std::uint64_t offset, std::uint64_t length) {
  if (OpenFile* file = openFile(handle)) file->file->writebacks.emplace_back(offset, length);
}

FileStatus FakeFileSystem::syncDirectoryOf(const PathText&) {
  FileStatus error;
  return shouldFail(Operation::kSync, error) ? error : dos::kOk;
}

// A test's own clearing: unlike remove, it takes read-only files too, asks no armed failure and
// leaves the listings as they are.
void FakeFileSystem::forget(const std::string& path) {
  links_.erase(path);
  foreignLinks_.erase(path);
  auto found = files_.find(path);
  if (found == files_.end()) return;
  diskUsed_ -= std::min(diskUsed_, found->second->bytes.size());
  files_.erase(found);
}

FileStatus FakeFileSystem::remove(const PathText& path) {
  FileStatus error;
  if (shouldFail(Operation::kRemove, error)) return error;
  // Dropped before the outcome is known; a needless drop costs just one more listing.
  listings_.forget();
  // A link goes itself, never what it names.
  if (links_.erase(std::string(path.view())) != 0) {
    foreignLinks_.erase(std::string(path.view()));
    return dos::kOk;
  }
  auto found = files_.find(std::string(path.view()));
  if (found == files_.end()) return dos::kFileNotFound;
  // The read-only mark on the file itself forbids deletion, as in DOS; on Unix the directory's
  // permissions would decide.
  if (found->second->readOnly) return dos::kAccessDenied;
  diskUsed_ -= std::min(diskUsed_, found->second->bytes.size());
  files_.erase(found);
  return dos::kOk;
}

// A file already at `to` is replaced, even a read-only one, and lives on only through its other
// names and open handles. Inode and contents go with the moved file.
FileStatus FakeFileSystem::rename(const PathText& from, const PathText& to) {
  FileStatus error;
  if (shouldFail(Operation::kRename, error)) return error;
  listings_.forget();
  auto found = files_.find(std::string(from.view()));
  if (found == files_.end()) return dos::kFileNotFound;
  // This copy keeps the File alive across the erase. Taking the old name out before setting the
  // new one also makes a rename to the same name end with the file still there.
  std::shared_ptr<File> moved = found->second;
  files_.erase(found);
  files_[std::string(to.view())] = moved;
  return dos::kOk;
}

// Rewrites `path` one link at a time until it names no link. On another user's link it stops with
// `path` still naming that link. Two links that name each other end in kTooLong after 40 hops.
FileSystem::LinkWalk FakeFileSystem::followLinks(PathText& path) {
  for (int hop = 0; hop < 40; ++hop) {
    auto found = links_.find(std::string(path.view()));
    if (found == links_.end()) return LinkWalk::kEnd;
    if (foreignLinks_.count(found->first) != 0) return LinkWalk::kUntrusted;
    std::string next = found->second;
    std::string current(path.view());
    // A relative target counts from the link's own directory: a link "d/a" to "b" leads to "d/b",
    // while "/b" is taken as it stands.
    std::size_t slash = current.rfind('/');
    if (next.front() != '/' && slash != std::string::npos)
      next = current.substr(0, slash + 1) + next;
    path.assign(next);
  }
  return LinkWalk::kTooLong;
}

FileSystem::Identity FakeFileSystem::describe(const std::shared_ptr<File>& file) const {
  Identity identity;
  identity.exists = true;
  identity.inode = file->inode;
  identity.regular = file->regular;
  identity.size = file->bytes.size();
  identity.ownedByUser = file->ownedByUser;
  // Takes the three write bits away from a read-only file, so 0600 is reported as 0400.
  identity.permissions = file->readOnly ? file->permissions & ~0222u : file->permissions;
  // The link count is worked out from the names that share this File, so a file that is open but
  // has no name left shows 0.
  for (const auto& entry : files_) identity.links += entry.second == file ? 1u : 0u;
  return identity;
}

FileSystem::Identity FakeFileSystem::identify(const PathText& path) {
  Identity identity;
  auto found = files_.find(std::string(path.view()));
  if (found != files_.end()) return describe(found->second);
  // A directory: the current one, one made with addDirectory, or one that files are in.
  std::string name(path.view());
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  // An empty path means the current directory, as does ".", and it exists even when no file has
  // been added.
  if (name.empty() || name == "./") name = ".";
  bool holdsFiles = false;
  for (const auto& entry : files_) holdsFiles = holdsFiles || entry.first.starts_with(name + "/");
  if (name == "." || directories_.count(name) != 0 || holdsFiles) {
    identity.exists = true;
    identity.directory = true;
    identity.ownedByUser = true;  // the user's own directories: the fake has no other user's
    // File inodes count up from 1, so the top bit keeps a directory's hashed number from matching
    // a file's.
    identity.inode = std::hash<std::string>()(name) | (std::uint64_t{1} << 63);
  }
  return identity;
}

// Describes a link as itself, without looking at its target, the way lstat does; its owner comes
// from foreignLinks_.
FileSystem::Identity FakeFileSystem::identifyEntry(const PathText& path) {
  if (links_.count(std::string(path.view())) != 0) {
    Identity link;
    link.exists = true;
    link.ownedByUser = foreignLinks_.count(std::string(path.view())) == 0;
    return link;
  }
  return identify(path);
}

FileSystem::Identity FakeFileSystem::identify(Handle handle) {
  auto found = open_.find(handle);
  if (found == open_.end()) return Identity{};
  return describe(found->second.file);
}

// Knows only directories made with addDirectory, whereas identify also accepts those that exist
// just because files are in them.
bool FakeFileSystem::isDirectory(const PathText& path) {
  std::string name(path.view());
  if (!name.empty() && name.back() == '/') name.pop_back();
  return directories_.count(name) != 0;
}

// The fake's directories are their names: each its own.
DirectoryListings::DirectoryId FakeFileSystem::idOf(const std::string& prefix) {
  return DirectoryListings::DirectoryId{0, std::hash<std::string>()(prefix)};
}

// With prefix "d/", the file "d/a" gives "a", while "d/e/f" is left out for its further slash. The
// names come in byte order, as the map holds them; links and directories are not among them.
std::string FakeFileSystem::namesIn(const std::string& prefix) const {
  std::string names;
  for (const auto& entry : files_) {
    std::string_view name(entry.first);
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.substr(prefix.size()).find('/') != std::string_view::npos) continue;
    names.append(name.substr(prefix.size()));
    names.push_back('\0');
  }
  return names;
}

// Returns true with `path` set to the name as it is stored. An exact match wins and leaves `path`
// alone; otherwise the match that sorts first in byte order is taken, so "README" goes before
// "ReadMe".
bool FakeFileSystem::findIgnoringCase(PathText& path) {
  std::string wanted(path.view());
  std::size_t slash = wanted.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : wanted.substr(0, slash + 1);
  std::string_view name = std::string_view(wanted).substr(prefix.size());
  // As the real one: a directory not yet looked in is listed whatever the lookup finds.
  const DirectoryListings::NameMarks* marks = listings_.find(prefix);
  // With marks at hand, a no from mayHold settles the lookup without a listing. A yes is only a
  // maybe, so the directory is then read again to find the real name.
  if (marks != nullptr) {
    if (files_.count(wanted) != 0) return true;
    if (!marks->mayHold(name)) return false;
  }
  ++listingsMade_;
  DirectoryListings::NameMarks& fresh = listings_.start(prefix, idOf(prefix));
  std::string names = namesIn(prefix);
  std::string_view best;
  // The loop runs to the end even after a match, since the marks must cover the whole directory to
  // be of use to later lookups. Each name ends in a NUL, hence the + 1 in the step.
  for (std::string_view all(names); !all.empty();) {
    std::string_view candidate = all.substr(0, all.find('\0'));
    all.remove_prefix(candidate.size() + 1);
    fresh.mark(candidate);
    if (equalIgnoringLetterCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  if (files_.count(wanted) != 0) return true;
  if (best.empty()) return false;
  path.assign(prefix + std::string(best));
  return true;
}

// Succeeds without a real lock and hands out kNoHandle. It does not ask shouldFail, so a failure
// armed for kLock is not given here.
FileStatus FakeFileSystem::lockDirectoryOf(const PathText&, Handle& handle) {
  handle = kNoHandle;
  // As a real lock may have been waited for: what others did meanwhile is seen.
  listings_.forget();
  return dos::kOk;
}

// Nothing is released here: a lock taken with tryLock stays in locks_ until its handle is closed.
void FakeFileSystem::unlock(Handle) {}

FileStatus FakeFileSystem::tryLock(Handle handle) {
  auto found = open_.find(handle);
  if (found == open_.end()) return dos::kInvalidHandle;
  // Locks are kept by inode, so two names of one file share a lock. When the entry is already
  // there, emplace leaves it and returns it, and the caller succeeds only if it is the holder
  // itself.
  auto [lock, made] = locks_.emplace(found->second.file->inode, handle);
  return made || lock->second == handle ? dos::kOk : dos::kLockViolation;
}

// A move queued for kLock runs before the lock is tried, standing for what another run does during
// the wait; the listings are dropped for that reason.
FileStatus FakeFileSystem::lock(Handle handle) {
  FileStatus error;
  if (shouldFail(Operation::kLock, error)) return error;
  // One process: a lock held by another handle would never be let go.
  listings_.forget();
  return tryLock(handle);
}

// Opens for reading only, so a read-only file can be locked too. A file made here is not counted
// by creations().
FileStatus FakeFileSystem::openToLock(const PathText& path, bool createMissing, Handle& handle) {
  if (createMissing && !exists(std::string(path.view()))) {
    listings_.forget();
    addFile(std::string(path.view()), "");
  }
  return openExisting(path, false, handle);
}

// Both names then share one File, so inode, bytes and the read-only mark are the same through
// either.
FileStatus FakeFileSystem::link(const PathText& from, const PathText& to) {
  FileStatus error;
  if (shouldFail(Operation::kLink, error)) return error;
  listings_.forget();
  auto found = files_.find(std::string(from.view()));
  if (found == files_.end()) return dos::kFileNotFound;
  if (exists(std::string(to.view()))) return dos::kAccessDenied;
  files_[std::string(to.view())] = found->second;
  return dos::kOk;
}

// Works from the handle, so it can give a name back to a file whose last name was removed. A link
// at `to` blocks it as a file does.
FileStatus FakeFileSystem::linkOpenFile(Handle source, const PathText& to) {
  FileStatus error;
  if (shouldFail(Operation::kLink, error)) return error;
  listings_.forget();
  OpenFile* file = openFile(source);
  if (file == nullptr) return dos::kInvalidHandle;
  if (exists(std::string(to.view())) || links_.count(std::string(to.view())) != 0) {
    return FileStatus{dos::kAccessDenied, EEXIST};
  }
  files_[std::string(to.view())] = file->file;
  return dos::kOk;
}

// Only the directory part of `path` matters: "d/x" lists what is in "d/", whether or not "d/x"
// exists. The marks set on the way let a later findIgnoringCase answer a sure miss without reading
// the directory again.
FileStatus FakeFileSystem::listDirectoryOf(const PathText& path, EntryVisitor visit,
                                           void* context) {
  std::string wanted(path.view());
  std::size_t slash = wanted.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : wanted.substr(0, slash + 1);
  FileStatus error;
  if (shouldFail(Operation::kList, error)) return error;
  ++listingsMade_;
  DirectoryListings::NameMarks& marks = listings_.start(prefix, idOf(prefix));
  // A copy of the names: the visitor may remove entries as it goes.
  std::string names = namesIn(prefix);
  std::string_view all(names);
  while (!all.empty()) {
    std::size_t end = all.find('\0');
    marks.mark(all.substr(0, end));
    visit(all.substr(0, end), context);
    all.remove_prefix(end + 1);
  }
  return dos::kOk;
}

FileStatus FakeFileSystem::currentDirectory(PathText& path) {
  path.assign("/work");
  return dos::kOk;
}

// The fake's standard streams are strings, always there: only the report is modelled.
FileSystem::StandardStreams FakeFileSystem::openClosedStandardStreams() {
  return startingStreams;
}

// Goes through openExisting like the program's own opens, so it uses up a failure or move already
// set for kOpen; call it before arming those. The handle counts in openHandles until it is closed,
// and kNoHandle comes back if the file cannot be opened.
FileSystem::Handle FakeFileSystem::lockAsAnotherRun(const std::string& path) {
  Handle handle = kNoHandle;
  if (openExisting(PathText(path), false, handle) != dos::kOk) return kNoHandle;
  // The fake's locks never fail but for one held already, which a test arranges on purpose.
  (void)tryLock(handle);
  return handle;
}
