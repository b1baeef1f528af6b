#include "base/file_system.h"

namespace {
FileSystem* currentFileSystem = nullptr;
}  // namespace

FileSystem& fileSystem() {
  return *currentFileSystem;
}

void useFileSystem(FileSystem& system) {
  currentFileSystem = &system;
}
