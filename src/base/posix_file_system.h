#pragma once

#include "base/file_system.h"

class PosixFileSystem final : public FileSystem {
 public:
  int openForReading(const PathText& path, Handle& handle) override;
  int openRegularForReading(const PathText& path, Handle& handle) override;
  int openForUpdate(const PathText& path, Handle& handle) override;
  int create(const PathText& path, Handle& handle) override;
  int openToWriteOver(const PathText& path, Handle& handle) override;
  int cutAtPosition(Handle handle) override;
  int createPrivate(const PathText& path, Handle& handle) override;
  int createPrivateBeside(const PathText& beside, PathText& createdName, Handle& handle) override;
  int createReplacement(const PathText& target, PathText& createdName, Handle& handle) override;
  int read(Handle handle, void* buffer, std::size_t count, std::size_t& got) override;
  int write(Handle handle, const void* buffer, std::size_t count, std::size_t& put) override;
  int readAt(Handle handle, std::uint64_t offset, void* buffer, std::size_t count,
             std::size_t& got) override;
  int cloneFile(Handle source, Handle target) override;
  int copyRange(Handle source, std::uint64_t* sourceOffset, Handle target, std::size_t count,
                std::size_t& copied) override;
  int close(Handle handle) override;
  int syncToDisk(Handle handle) override;
  void startWriteback(Handle handle, std::uint64_t offset, std::uint64_t length) override;
  int syncDirectoryOf(const PathText& path) override;
  int remove(const PathText& path) override;
  int rename(const PathText& from, const PathText& to) override;
  bool followLinks(PathText& path) override;
  Identity identify(const PathText& path) override;
  Identity identify(Handle handle) override;
  bool isDirectory(const PathText& path) override;
  bool findIgnoringCase(PathText& path) override;
  int lockDirectoryOf(const PathText& path, Handle& handle) override;
  void unlock(Handle handle) override;
  int tryLock(Handle handle) override;
  int openToLock(const PathText& path, bool createMissing, Handle& handle) override;
  int link(const PathText& from, const PathText& to) override;
  int listDirectoryOf(const PathText& path, EntryVisitor visit, void* context) override;
  int currentDirectory(PathText& path) override;
};
