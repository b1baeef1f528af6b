#include "harness/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/arguments.h"
#include "base/console.h"
#include "base/environment.h"
#include "base/run_end.h"
#include "console/console_input.h"
#include "console/terminal.h"
#include "expand/env_table.h"
#include "run/abort_run.h"
#include "run/run_state.h"
#include "sidefiles/select_table.h"

namespace fuzz {

namespace {

[[noreturn]] void throwRunEnded(int exitCode) {
  throw RunEnded{exitCode};
}

// As the real program wires its ends (run/program.cpp).
void saveBody() {
  if (runState().outputWritten) restoreOutput();
}

void restoreTerminalMode() {
  terminal().restoreMode();
}

}  // namespace

int RecordingFileSystem::track(int error, const PathText& path, Handle handle, bool writable) {
  if (error == 0 && handle != kStandardInput && handle != kStandardOutput) {
    OpenFile file;
    file.path = std::string(path.view());
    file.writable = writable;
    open_[handle] = file;
  }
  return error;
}

bool RecordingFileSystem::detached(Handle handle) const {
  auto found = open_.find(handle);
  return found != open_.end() && found->second.detached;
}

const std::string& RecordingFileSystem::detachedBytes(const OpenFile& file) const {
  static const std::string kNothing;
  return file.deleted               ? file.kept
         : files_.exists(file.path) ? files_.contents(file.path)
                                    : kNothing;
}

int RecordingFileSystem::read(Handle handle, void* buffer, std::size_t count, std::size_t& got) {
  auto found = open_.find(handle);
  if (found == open_.end() || !found->second.detached) {
    int error = files_.read(handle, buffer, count, got);
    if (found != open_.end()) found->second.position += got;
    return error;
  }
  OpenFile& file = found->second;
  const std::string& bytes = detachedBytes(file);
  std::size_t start = std::min(file.position, bytes.size());
  got = std::min(count, bytes.size() - start);
  if (got > 0) std::memcpy(buffer, bytes.data() + start, got);
  file.position += got;
  return 0;
}

int RecordingFileSystem::write(Handle handle, const void* buffer, std::size_t count,
                               std::size_t& put) {
  int error = files_.write(handle, buffer, count, put);
  auto found = open_.find(handle);
  if (found != open_.end()) found->second.position += put;
  return error;
}

int RecordingFileSystem::readAt(Handle handle, std::uint64_t offset, void* buffer,
                                std::size_t count, std::size_t& got) {
  auto found = open_.find(handle);
  if (found == open_.end() || !found->second.detached) {
    return files_.readAt(handle, offset, buffer, count, got);
  }
  const std::string& bytes = detachedBytes(found->second);
  std::size_t start = std::min<std::size_t>(offset, bytes.size());
  got = std::min(count, bytes.size() - start);
  if (got > 0) std::memcpy(buffer, bytes.data() + start, got);
  return 0;
}

int RecordingFileSystem::cloneFile(Handle source, Handle target) {
  if (detached(source) || detached(target)) return kKernelCannot;
  return files_.cloneFile(source, target);
}

int RecordingFileSystem::copyRange(Handle source, std::uint64_t* sourceOffset, Handle target,
                                   std::size_t count, std::size_t& copied) {
  copied = 0;
  if (detached(source) || detached(target)) return kKernelCannot;
  int error = files_.copyRange(source, sourceOffset, target, count, copied);
  auto from = open_.find(source);
  if (sourceOffset == nullptr && from != open_.end()) from->second.position += copied;
  auto to = open_.find(target);
  if (to != open_.end()) to->second.position += copied;
  return error;
}

int RecordingFileSystem::remove(const PathText& path) {
  std::string name(path.view());
  bool existed = files_.exists(name);
  std::string bytes = existed ? files_.contents(name) : "";
  int error = files_.remove(path);
  if (error == 0 && existed) {
    for (auto& [handle, file] : open_) {
      if (file.path != name || file.deleted) continue;
      file.kept = bytes;
      file.detached = file.deleted = true;
    }
  }
  return error;
}

int RecordingFileSystem::rename(const PathText& from, const PathText& to) {
  std::string source(from.view());
  std::string target(to.view());
  if (source == target) return files_.rename(from, to);
  // Files open by the target's name keep the file that is replaced.
  std::map<Handle, std::string> replaced;
  if (files_.exists(target)) {
    for (auto& [handle, file] : open_) {
      if (file.path == target && !file.deleted) replaced[handle] = files_.contents(target);
    }
  }
  int error = files_.rename(from, to);
  if (error != 0) return error;
  for (auto& [handle, bytes] : replaced) {
    OpenFile& file = open_[handle];
    file.kept = bytes;
    file.detached = file.deleted = true;
  }
  for (auto& [handle, file] : open_) {
    if (file.path == source && !file.deleted) {
      file.path = target;
      file.detached = true;
    }
  }
  return 0;
}

FileSystem::Identity RecordingFileSystem::identify(Handle handle) {
  auto found = open_.find(handle);
  if (found == open_.end() || !found->second.detached) return files_.identify(handle);
  if (found->second.deleted) return Identity();
  return files_.identify(PathText(found->second.path));
}

ClockReading& fixedClock() {
  static ClockReading clock;
  return clock;
}

ClockReading clockFromBytes(std::string_view bytes) {
  auto byteAt = [&bytes](std::size_t i, int fallback) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : fallback;
  };
  ClockReading clock;
  clock.year = 1980 + byteAt(0, 14) % 120;
  clock.month = 1 + byteAt(1, 2) % 12;
  clock.day = 1 + byteAt(2, 0) % 31;
  clock.dayOfWeek = byteAt(3, 2) % 7;
  clock.hour = byteAt(4, 9) % 24;
  clock.minute = byteAt(5, 7) % 60;
  clock.second = byteAt(6, 3) % 60;
  return clock;
}

Session::Session() {
  resetRunState();
  resetConsoleInput();
  console() = Console();
  envTable() = EnvTable();
  selectTable() = SelectTable();
  setExitFunction(&throwRunEnded);
  fixedClock() = clockFromBytes({});
  useFileSystem(recorder);
  useTerminal(keys);
  setEndHooks(EndHooks{&saveBody, &restoreTerminalMode});
  setArguments({});
  setEnvironment({});
}

void Session::setArguments(const std::vector<std::string>& words) {
  argumentStore_.assign(1, "zorek");
  argumentStore_.insert(argumentStore_.end(), words.begin(), words.end());
  argumentPointers_.clear();
  for (const std::string& word : argumentStore_) argumentPointers_.push_back(word.c_str());
  argumentPointers_.push_back(nullptr);
  useArguments(static_cast<int>(argumentStore_.size()), argumentPointers_.data());
}

void Session::setEnvironment(const std::vector<std::string>& entries) {
  environmentStore_ = entries;
  environmentPointers_.clear();
  for (const std::string& entry : environmentStore_) environmentPointers_.push_back(entry.c_str());
  environmentPointers_.push_back(nullptr);
  useEnvironment(environmentPointers_.data());
}

std::vector<std::string_view> splitSections(const std::uint8_t* data, std::size_t size,
                                            char separator, std::size_t limit) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  while (pieces.size() + 1 < limit) {
    std::size_t at = rest.find(separator);
    if (at == std::string_view::npos) break;
    pieces.push_back(rest.substr(0, at));
    rest.remove_prefix(at + 1);
  }
  pieces.push_back(rest);
  return pieces;
}

std::string_view section(const std::vector<std::string_view>& pieces, std::size_t index) {
  return index < pieces.size() ? pieces[index] : std::string_view();
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> found;
  std::string current;
  for (char c : text) {
    if (static_cast<unsigned char>(c) <= 0x20) {
      if (!current.empty()) found.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) found.push_back(current);
  return found;
}

std::string ReferenceText::readLine(std::size_t capacity) {
  if (atEnd()) return {};
  std::size_t stop = rest_.find_first_of(std::string_view("\r\x1A", 2));
  std::string_view text = rest_.substr(0, stop);
  rest_.remove_prefix(text.size());
  if (!rest_.empty() && rest_.front() == '\r') {
    rest_.remove_prefix(1);
    if (!rest_.empty() && rest_.front() == '\n') rest_.remove_prefix(1);
  }
  return std::string(text.substr(0, capacity));
}

std::string printable(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      shown.push_back(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", b);
      shown += escape;
    }
  }
  return shown;
}

void fail(const char* file, int line, const char* condition, const std::string& detail) {
  std::fprintf(stderr, "\n==fuzz check failed== %s:%d: %s\n%s\n", file, line, condition,
               detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
