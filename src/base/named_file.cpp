#include "base/named_file.h"

#include "base/diagnostic.h"

void NamedFile::close() {
  if (!isOpen()) return;
  FileSystem::Handle handle = handle_;
  handle_ = FileSystem::kNoHandle;
  FileStatus status = fileSystem().close(handle);
  if (!status.ok()) fail(status, site::kClose);
}

void NamedFile::abandon() {
  if (!isOpen()) return;
  // Given up on: a failure was told already, the file was only read, or it is a copy of the
  // body that is no longer the body's only home.
  (void)fileSystem().close(handle_);
  handle_ = FileSystem::kNoHandle;
}

void NamedFile::fail(const FileStatus& status, std::uint16_t site) const {
  fatalFileError(name_.view(), status, Place{module_, site});
}
