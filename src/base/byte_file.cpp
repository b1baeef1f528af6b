#include "base/byte_file.h"

#include <cerrno>

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/run_end.h"

FileStatus ByteFile::open(const PathText& path) {
  return openWith(path.view(),
                  [&](FileSystem::Handle& h) { return fileSystem().openForUpdate(path, h); });
}

FileStatus ByteFile::openForReading(const PathText& path) {
  return openWith(path.view(),
                  [&](FileSystem::Handle& h) { return fileSystem().openForReading(path, h); });
}

FileStatus ByteFile::reopen(FileSystem::Handle source, const PathText& name) {
  return openWith(name.view(),
                  [&](FileSystem::Handle& h) { return fileSystem().reopenForReading(source, h); });
}

FileStatus ByteFile::openRegularForReading(const PathText& path) {
  return openWith(path.view(), [&](FileSystem::Handle& h) {
    return fileSystem().openRegularForReading(path, h);
  });
}

FileStatus ByteFile::create(const PathText& path) {
  return openWith(path.view(), [&](FileSystem::Handle& h) { return fileSystem().create(path, h); });
}

FileStatus ByteFile::createPrivate(const PathText& path) {
  return openWith(path.view(),
                  [&](FileSystem::Handle& h) { return fileSystem().createPrivate(path, h); });
}

FileStatus ByteFile::createPrivateBeside(const PathText& path, PathText& createdName) {
  return openWith(path.view(), [&](FileSystem::Handle& h) {
    return fileSystem().createPrivateBeside(path, createdName, h);
  });
}

std::size_t ByteFile::readBlock(void* buffer, std::size_t count) {
  std::size_t got = 0;
  if (count == 0) return 0;
  FileStatus status = fileSystem().read(handle(), buffer, count, got);
  if (!status.ok()) fail(status, site::kRead);
  return got;
}

FileStatus ByteFile::writeBlock(const void* buffer, std::size_t count) {
  std::size_t put = 0;
  if (count == 0) return dos::kOk;
  FileStatus status = fileSystem().write(handle(), buffer, count, put);
  if (!status.ok() && status != dos::kDiskFull) fail(status, site::kWrite);
  return status;
}

void ByteFile::syncToDisk() {
  FileStatus status = fileSystem().syncToDisk(handle());
  if (!status.ok()) fail(status, site::kSync);
}

FileStatus copyBlocks(ByteFile& source, ByteFile& target, char* buffer, std::size_t capacity) {
  for (;;) {
    std::size_t got = source.readBlock(buffer, capacity);
    if (got == 0) return dos::kOk;
    FileStatus status = target.writeBlock(buffer, got);
    if (!status.ok()) return status;
  }
}

namespace {

// Whether nothing is left to read from `source`; a byte read to find out is not put back.
bool isAtItsEnd(ByteFile& source) {
  char probe = 0;
  return source.readBlock(&probe, 1) == 0;
}

// The rest of `source` copied by the kernel: kOk at its end, kKernelCannot where it cannot copy
// between the two (what it did copy stays, both positions past it), or the failure.
FileStatus copyRestByKernel(ByteFile& source, ByteFile& target, ThenSynced thenSynced) {
  FileSystem& files = fileSystem();
  bool synced = thenSynced == ThenSynced::kYes;
  std::size_t step = synced ? kWritebackStep : FileSystem::kKernelCopyStep;
  for (std::uint64_t done = 0;;) {
    std::size_t copied = 0;
    FileStatus status = files.copyRange(source.handle(), nullptr, target.handle(), step, copied);
    // At the file-size limit the kernel refuses even a copy of nothing: a source that is at
    // its end has been copied whole, and a body exactly as long as the limit fits.
    if (status.reason == EFBIG && isAtItsEnd(source)) return dos::kOk;
    if (!status.ok()) return status;
    // Nothing at all may be an empty file or one whose size the kernel does not know (a
    // pseudo-file); reading it settles which.
    if (copied == 0) return done > 0 ? dos::kOk : FileSystem::kKernelCannot;
    // A shorter piece is the last one, which the sync that follows writes at once.
    if (synced && copied == step) files.startWriteback(target.handle(), done, copied);
    done += copied;
  }
}

}  // namespace

FileStatus copyByKernelOrBuffer(ByteFile& source, ByteFile& target, char* buffer,
                                std::size_t capacity, ThenSynced thenSynced) {
  FileStatus status = fileSystem().cloneFile(source.handle(), target.handle());
  if (status == FileSystem::kKernelCannot) status = copyRestByKernel(source, target, thenSynced);
  if (status == FileSystem::kKernelCannot) return copyBlocks(source, target, buffer, capacity);
  if (!status.ok() && status != dos::kDiskFull) {
    fatalFileError(target.name(), status, Place{target.module(), site::kWrite});
  }
  return status;
}
