#pragma once

#include <cstdint>
#include <string_view>

#include "base/file_status.h"
#include "base/file_system.h"
#include "base/path_text.h"
#include "base/place_codes.h"

// What every kind of file the run opens shares: the handle, the name it was opened by (which a
// failure names) and the module whose place a fatal failure shows. It is closed, or open by
// one of the openers of the kind built on it.
class NamedFile {
 public:
  NamedFile(const NamedFile&) = delete;
  NamedFile& operator=(const NamedFile&) = delete;

  bool isOpen() const { return handle_ != FileSystem::kNoHandle; }
  FileSystem::Handle handle() const { return handle_; }
  std::uint16_t module() const { return module_; }
  // The name it was last opened by, for diagnostics.
  std::string_view name() const { return name_.view(); }

  // A failure to close is fatal at the module.
  void close();
  // Closes without reporting: the file is being given up after a failure already reported.
  void abandon();

 protected:
  explicit NamedFile(std::uint16_t module) : module_(module) {}
  ~NamedFile() = default;

  // Closes what is open, keeps `name`, then keeps the handle that `open` gives when it succeeds.
  template <typename Opener>
  FileStatus openWith(std::string_view name, Opener&& open) {
    close();
    name_.assign(name);
    FileSystem::Handle handle = FileSystem::kNoHandle;
    FileStatus status = open(handle);
    if (status.ok()) handle_ = handle;
    return status;
  }
  // Ends the run over a failure of this file, naming it.
  [[noreturn]] void fail(const FileStatus& status, std::uint16_t site) const;

 private:
  std::uint16_t module_;
  PathText name_;
  FileSystem::Handle handle_ = FileSystem::kNoHandle;
};
