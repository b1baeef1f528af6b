#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/file_system.h"
#include "base/named_file.h"
#include "base/place_codes.h"

// A file of plain bytes read and written in blocks. `open` and the creating calls open it for
// reading and writing together, so `open` refuses a read-only file; the calls that say "for
// reading" and `reopen` open it read only. Read, write and close failures are fatal at
// `module`, but for a full disk, whose status (101 and the system's reason) the caller reports.
class ByteFile : public NamedFile {
 public:
  explicit ByteFile(std::uint16_t module) : NamedFile(module) {}

  FileStatus open(const PathText& path);
  FileStatus create(const PathText& path);
  // Read only, for a file that this run made and only reads back.
  FileStatus openForReading(const PathText& path);
  // Read only, a second open of the file that `source` is open on (FileSystem::reopenForReading);
  // `name` is what a failure names.
  FileStatus reopen(FileSystem::Handle source, const PathText& name);
  // Read only, and only a regular file, never waiting on a FIFO or a device.
  FileStatus openRegularForReading(const PathText& path);
  // A new private file by that name (see FileSystem::createPrivate).
  FileStatus createPrivate(const PathText& path);
  // A new private file beside `path` (see FileSystem::createPrivateBeside).
  FileStatus createPrivateBeside(const PathText& path, PathText& createdName);
  std::size_t readBlock(void* buffer, std::size_t count);
  // 0 once all `count` bytes went, or the full disk that took less.
  FileStatus writeBlock(const void* buffer, std::size_t count);
  void syncToDisk();
};

// Copies the rest of `source` to `target` through `buffer`, block by block, until the end of
// the source or the first write that takes fewer bytes than were read. 0 when all went over,
// else that write's full disk.
FileStatus copyBlocks(ByteFile& source, ByteFile& target, char* buffer, std::size_t capacity);

// Whether the caller flushes the copy to the disk right after making it.
enum class ThenSynced { kNo, kYes };
// A piece of a copy to be synced: the disk writes one piece while the kernel copies the next.
constexpr std::size_t kWritebackStep = std::size_t{8} << 20;

// The same copy of a `source` not yet read into a new, empty `target`, made by the kernel where
// it can: the target shares the source's blocks where the file system allows it, else the
// kernel copies the bytes, else they pass through `buffer`. A failure of the kernel's copy is
// fatal at the target's module, as a write's is; a full disk is returned, whichever way it was
// met. A copy to be synced is sent on to the disk piece by piece as the kernel copies it, so
// the sync waits for little.
FileStatus copyByKernelOrBuffer(ByteFile& source, ByteFile& target, char* buffer,
                                std::size_t capacity, ThenSynced thenSynced = ThenSynced::kNo);
