#include "base/byte_file.h"

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/run_end.h"

// Closes what is open, then keeps the handle that `open` gives when it succeeds.
template <typename Opener>
int ByteFile::openWith(const PathText& name, Opener&& open) {
  close();
  name_.assign(name.view());
  FileSystem::Handle handle = FileSystem::kNoHandle;
  int error = open(handle);
  if (error == dos::kOk) handle_ = handle;
  return error;
}

int ByteFile::open(const PathText& path) {
  return openWith(path, [&](FileSystem::Handle& h) { return fileSystem().openForUpdate(path, h); });
}

int ByteFile::openForReading(const PathText& path) {
  return openWith(path,
                  [&](FileSystem::Handle& h) { return fileSystem().openForReading(path, h); });
}

int ByteFile::create(const PathText& path) {
  return openWith(path, [&](FileSystem::Handle& h) { return fileSystem().create(path, h); });
}

int ByteFile::createPrivate(const PathText& path) {
  return openWith(path, [&](FileSystem::Handle& h) { return fileSystem().createPrivate(path, h); });
}

int ByteFile::createPrivateBeside(const PathText& path, PathText& createdName) {
  return openWith(path, [&](FileSystem::Handle& h) {
    return fileSystem().createPrivateBeside(path, createdName, h);
  });
}

std::size_t ByteFile::readBlock(void* buffer, std::size_t count) {
  std::size_t got = 0;
  if (count == 0) return 0;
  int error = fileSystem().read(handle_, buffer, count, got);
  if (error != dos::kOk) fail(error, site::kRead);
  return got;
}

std::size_t ByteFile::writeBlock(const void* buffer, std::size_t count) {
  std::size_t put = 0;
  if (count == 0) return 0;
  int error = fileSystem().write(handle_, buffer, count, put);
  if (error != dos::kOk) fail(error, site::kWrite);
  return put;
}

void ByteFile::syncToDisk() {
  int error = fileSystem().syncToDisk(handle_);
  if (error != dos::kOk) fail(error, site::kSync);
}

void ByteFile::close() {
  if (!isOpen()) return;
  FileSystem::Handle handle = handle_;
  handle_ = FileSystem::kNoHandle;
  int error = fileSystem().close(handle);
  if (error != dos::kOk) fail(error, site::kClose);
}

void ByteFile::fail(int error, std::uint16_t site) const {
  fatalFileError(name_.view(), error, Place{module_, site});
}

void ByteFile::abandon() {
  if (!isOpen()) return;
  fileSystem().close(handle_);
  handle_ = FileSystem::kNoHandle;
}

bool copyBlocks(ByteFile& source, ByteFile& target, char* buffer, std::size_t capacity) {
  for (;;) {
    std::size_t got = source.readBlock(buffer, capacity);
    if (got == 0) return true;
    if (target.writeBlock(buffer, got) != got) return false;
  }
}

namespace {

// The rest of `source` copied by the kernel: kOk at its end, kKernelCannot where it cannot copy
// between the two (what it did copy stays, both positions past it), or the failure.
int copyRestByKernel(ByteFile& source, ByteFile& target, ThenSynced thenSynced) {
  FileSystem& files = fileSystem();
  bool synced = thenSynced == ThenSynced::kYes;
  std::size_t step = synced ? kWritebackStep : FileSystem::kKernelCopyStep;
  for (std::uint64_t done = 0;;) {
    std::size_t copied = 0;
    int error = files.copyRange(source.handle(), nullptr, target.handle(), step, copied);
    if (error != dos::kOk) return error;
    // Nothing at all may be an empty file or one whose size the kernel does not know (a
    // pseudo-file); reading it settles which.
    if (copied == 0) return done > 0 ? dos::kOk : FileSystem::kKernelCannot;
    // A shorter piece is the last one, which the sync that follows writes at once.
    if (synced && copied == step) files.startWriteback(target.handle(), done, copied);
    done += copied;
  }
}

}  // namespace

bool copyByKernel(ByteFile& source, ByteFile& target, char* buffer, std::size_t capacity,
                  ThenSynced thenSynced) {
  int error = fileSystem().cloneFile(source.handle(), target.handle());
  if (error == FileSystem::kKernelCannot) error = copyRestByKernel(source, target, thenSynced);
  if (error == FileSystem::kKernelCannot) return copyBlocks(source, target, buffer, capacity);
  if (error == dos::kDiskFull) return false;
  if (error != dos::kOk) fatalFileError(target.name(), error, Place{target.module(), site::kWrite});
  return true;
}
