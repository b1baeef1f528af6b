/*
 * Holds the run's file system and the operations composed from its virtual calls. useFileSystem
 * must come before fileSystem, which dereferences the pointer unchecked.
 */
#include "base/file_system.h"

#include <cerrno>

#include "base/error_numbers.h"

namespace {
FileSystem* currentFileSystem = nullptr;
}  // namespace

FileSystem& fileSystem() {
  return *currentFileSystem;
}

void useFileSystem(FileSystem& system) {
  currentFileSystem = &system;
}

FileStatus FileSystem::removeIfSame(const PathText& path, const Identity& expected, bool& same) {
  // sameAs needs both to exist, so a missing entry removes nothing.
  same = identifyEntry(path).sameAs(expected);
  return same ? remove(path) : FileStatus{};
}

FileStatus FileSystem::openRegularAtLinksEnd(PathText& path, LinkWalk& walk, Handle& handle) {
  // Set first, so the early returns leave no stale handle.
  handle = kNoHandle;
  walk = followLinks(path);
  if (walk == LinkWalk::kUntrusted) return kNotRegularFile;
  if (walk == LinkWalk::kTooLong) return FileStatus{dos::kPathNotFound, ELOOP};
  return openRegularEntryForReading(path, handle);
}
