/*
 * Builds the world in which one fuzz input runs, and the helpers that cut the input up, model
 * expected results and report a mismatch. Constructing a Session wires its fakes and record, then
 * installs an exit function that throws, so an exit deep inside the program unwinds to
 * Session::run and becomes a return value. The clock is one process-wide object, set back by each
 * new Session. Argument and environment strings are owned by the Session, because the program is
 * handed bare pointers to them.
 */
#include "harness/harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/environment.h"
#include "base/run_end.h"
#include "run/wiring.h"

namespace fuzz {

namespace {

[[noreturn]] void throwRunEnded(int exitCode) {
  throw RunEnded{exitCode};
}

}  // namespace

ClockReading& fixedClock() {
  static ClockReading clock;
  return clock;
}

ClockReading clockFromBytes(std::string_view bytes) {
  // The unsigned cast keeps bytes from 0x80 up positive; a negative remainder would put a field
  // below its range.
  auto byteAt = [&bytes](std::size_t i, int fallback) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : fallback;
  };
  ClockReading clock;
  // Years run from 1980 to 2099: a missing byte gives 1980 + 14 = 1994, and 0xFF gives 1980 + 255
  // % 120 = 1995.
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
  wireRun(RunWiring{files, keys}, *record_);
  setExitFunction(&throwRunEnded);
  // A target that wants another clock must set it after constructing the Session, since this
  // overwrites it.
  fixedClock() = clockFromBytes({});
  setArguments({});
  setEnvironment({});
}

void Session::setArguments(const std::vector<std::string>& words) {
  argumentStore_.assign(1, "zorek");
  argumentStore_.insert(argumentStore_.end(), words.begin(), words.end());
  argumentPointers_.clear();
  // Pointers are taken only once the store is complete: growing the vector could move the strings
  // and leave earlier pointers dangling.
  for (const std::string& word : argumentStore_) argumentPointers_.push_back(word.c_str());
  argumentPointers_.push_back(nullptr);
  record_->commandLine =
      CommandLine(static_cast<int>(argumentStore_.size()), argumentPointers_.data());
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
  // There is at least one piece, even for empty input. With limit 2, "a|b|c" split at '|' gives
  // "a" and "b|c".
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
  std::size_t stop = rest_.find_first_of(std::string_view("\r\n\x1A", 3));
  std::string_view text = rest_.substr(0, stop);
  // A Ctrl-Z is left in place, so atEnd() holds from then on and later reads return empty lines.
  rest_.remove_prefix(text.size());
  if (!rest_.empty() && rest_.front() == '\n') {
    rest_.remove_prefix(1);
  } else if (!rest_.empty() && rest_.front() == '\r') {
    rest_.remove_prefix(1);
    if (!rest_.empty() && rest_.front() == '\n') rest_.remove_prefix(1);
  }
  // The cut comes after the whole line was consumed, so bytes beyond the capacity are dropped and
  // do not start the next line.
  return std::string(text.substr(0, capacity));
}

std::string printable(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    // The backslash is escaped too, so an escape in the report cannot be confused with the same
    // characters in the input.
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
