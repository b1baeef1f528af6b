#pragma once

// Shared ground for the fuzz targets: one fresh run per input on the in-memory file system and
// the scripted terminal, with the ends of the run turned into a return to the target.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/fake_file_system.h"
#include "base/system_clock.h"
#include "console/fake_terminal.h"

namespace fuzz {

// What the exit function throws: the run ended with this code.
struct RunEnded {
  int exitCode;
};

// The clock that takeDateTime reads (fixed_clock.cpp); Tuesday 1 March 1994, 09:07:03 by default.
ClockReading& fixedClock();
// A valid clock reading drawn from up to seven bytes; the default when there are none.
ClockReading clockFromBytes(std::string_view bytes);

// Passes every call on to the in-memory files, counting how often each path was created, and
// keeps an open file readable the way a real disk does when its name is renamed or deleted:
// the in-memory files know an open file only by its name. Writes through such a file are not
// followed (the program only reads one).
class RecordingFileSystem final : public FileSystem {
 public:
  explicit RecordingFileSystem(FakeFileSystem& files) : files_(files) {}
  int creations(const std::string& path) const {
    auto found = creations_.find(path);
    return found == creations_.end() ? 0 : found->second;
  }
  // Files open for writing (or for reading and writing) now.
  int openForWriting() const {
    int count = 0;
    for (const auto& entry : open_) count += entry.second.writable ? 1 : 0;
    return count;
  }

  int openForReading(const PathText& path, Handle& handle) override {
    return track(files_.openForReading(path, handle), path, handle, false);
  }
  int openForUpdate(const PathText& path, Handle& handle) override {
    return track(files_.openForUpdate(path, handle), path, handle, true);
  }
  int create(const PathText& path, Handle& handle) override {
    int error = files_.create(path, handle);
    if (error == 0) ++creations_[std::string(path.view())];
    return track(error, path, handle, true);
  }
  int createPrivateBeside(const PathText& beside, PathText& createdName, Handle& handle) override {
    return track(files_.createPrivateBeside(beside, createdName, handle), createdName, handle,
                 true);
  }
  int read(Handle handle, void* buffer, std::size_t count, std::size_t& got) override;
  int write(Handle handle, const void* buffer, std::size_t count, std::size_t& put) override;
  int readAt(Handle handle, std::uint64_t offset, void* buffer, std::size_t count,
             std::size_t& got) override;
  // A file whose name has gone elsewhere is no file the in-memory kernel could copy from.
  int cloneFile(Handle source, Handle target) override;
  int copyRange(Handle source, std::uint64_t* sourceOffset, Handle target, std::size_t count,
                std::size_t& copied) override;
  int close(Handle handle) override {
    open_.erase(handle);
    return files_.close(handle);
  }
  int syncToDisk(Handle handle) override { return files_.syncToDisk(handle); }
  int syncDirectoryOf(const PathText& path) override { return files_.syncDirectoryOf(path); }
  int remove(const PathText& path) override;
  int rename(const PathText& from, const PathText& to) override;
  Identity identify(const PathText& path) override { return files_.identify(path); }
  Identity identify(Handle handle) override;
  bool findIgnoringCase(PathText& path) override { return files_.findIgnoringCase(path); }
  int lockDirectoryOf(const PathText& path, Handle& handle) override {
    return files_.lockDirectoryOf(path, handle);
  }
  void unlock(Handle handle) override { files_.unlock(handle); }

 private:
  struct OpenFile {
    std::string path;
    bool writable = false;
    std::size_t position = 0;
    // Its name has gone to another file: read here, by `path` or from `kept`.
    bool detached = false;
    bool deleted = false;  // no name at all: `kept` holds its bytes
    std::string kept;
  };
  int track(int error, const PathText& path, Handle handle, bool writable);
  bool detached(Handle handle) const;
  // The bytes of a detached file.
  const std::string& detachedBytes(const OpenFile& file) const;

  FakeFileSystem& files_;
  std::map<std::string, int> creations_;
  std::map<Handle, OpenFile> open_;
};

// One run's world. Constructing it puts every piece of process-wide state back to its start and
// installs the fakes; only one may exist at a time.
class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Words of the command line, without the program name.
  void setArguments(const std::vector<std::string>& words);
  // Entries of the form NAME=value.
  void setEnvironment(const std::vector<std::string>& entries);

  // Runs `step`; returns the exit code when the run ended inside it, -1 when it returned.
  template <typename Step>
  int run(Step&& step) {
    try {
      step();
    } catch (const RunEnded& ended) {
      return ended.exitCode;
    }
    return -1;
  }

  FakeFileSystem files;
  RecordingFileSystem recorder{files};
  FakeTerminal keys;

 private:
  std::vector<std::string> argumentStore_;
  std::vector<const char*> argumentPointers_;
  std::vector<std::string> environmentStore_;
  std::vector<const char*> environmentPointers_;
};

// Splits the input at every `separator`, into at most `limit` pieces (the last takes the rest).
std::vector<std::string_view> splitSections(const std::uint8_t* data, std::size_t size,
                                            char separator, std::size_t limit);
// The piece at `index`, empty when there are fewer.
std::string_view section(const std::vector<std::string_view>& pieces, std::size_t index);
// Runs of bytes above 0x20, as a DOS command tail is split.
std::vector<std::string> words(std::string_view text);

// An independent reading of a DOS text file, to check the program's reader against.
class ReferenceText {
 public:
  explicit ReferenceText(std::string_view bytes) : rest_(bytes) {}
  // No byte left, or the next is a Ctrl-Z.
  bool atEnd() const { return rest_.empty() || rest_.front() == '\x1A'; }
  // Up to the next CR or Ctrl-Z, the first `capacity` bytes kept; the CR and one LF after it
  // are skipped. Empty at the end, consuming nothing.
  std::string readLine(std::size_t capacity);

 private:
  std::string_view rest_;
};

// Prints the failed condition and the bytes involved, then aborts so libFuzzer keeps the input.
[[noreturn]] void fail(const char* file, int line, const char* condition,
                       const std::string& detail);
std::string printable(std::string_view bytes);

}  // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                         \
  do {                                                                        \
    if (!(condition)) ::fuzz::fail(__FILE__, __LINE__, #condition, (detail)); \
  } while (false)
