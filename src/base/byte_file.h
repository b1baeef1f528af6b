#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/file_system.h"
#include "base/place_codes.h"

// A file of plain bytes read and written in blocks. It always opens for reading and writing
// together, so a read-only file cannot be opened as one. Read, write and close failures are
// fatal at `module`; a short write (a full disk) is not a failure, the caller compares counts.
class ByteFile {
 public:
  explicit ByteFile(std::uint16_t module) : module_(module) {}
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  int open(const PathText& path);
  int create(const PathText& path);
  // Read only, for a file that this run made and only reads back.
  int openForReading(const PathText& path);
  // A new private file by that name (see FileSystem::createPrivate).
  int createPrivate(const PathText& path);
  // A new private file beside `path` (see FileSystem::createPrivateBeside).
  int createPrivateBeside(const PathText& path, PathText& createdName);
  std::size_t readBlock(void* buffer, std::size_t count);
  std::size_t writeBlock(const void* buffer, std::size_t count);
  void syncToDisk();
  void close();
  // Closes without reporting: the file is being given up after a failure already reported.
  void abandon();
  bool isOpen() const { return handle_ != FileSystem::kNoHandle; }
  FileSystem::Handle handle() const { return handle_; }
  std::uint16_t module() const { return module_; }
  // The name it was last opened by, for diagnostics.
  std::string_view name() const { return name_.view(); }

 private:
  template <typename Opener>
  int openWith(const PathText& name, Opener&& open);
  [[noreturn]] void fail(int error, std::uint16_t site) const;

  std::uint16_t module_;
  PathText name_;
  FileSystem::Handle handle_ = FileSystem::kNoHandle;
};

// Copies the rest of `source` to `target` through `buffer`, block by block, until the end of
// the source or the first write that takes fewer bytes than were read. True when all went over.
bool copyBlocks(ByteFile& source, ByteFile& target, char* buffer, std::size_t capacity);

// Whether the caller flushes the copy to the disk right after making it.
enum class ThenSynced { kNo, kYes };
// A piece of a copy to be synced: the disk writes one piece while the kernel copies the next.
constexpr std::size_t kWritebackStep = std::size_t{8} << 20;

// The same copy of a `source` not yet read into a new, empty `target`, made by the kernel where
// it can: the target shares the source's blocks where the file system allows it, else the
// kernel copies the bytes, else they pass through `buffer`. A failure of the kernel's copy is
// fatal at the target's module, as a write's is; a full disk gives false. A copy to be synced
// is sent on to the disk piece by piece as the kernel copies it, so the sync waits for little.
bool copyByKernel(ByteFile& source, ByteFile& target, char* buffer, std::size_t capacity,
                  ThenSynced thenSynced = ThenSynced::kNo);
