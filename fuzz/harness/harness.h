#pragma once

// Shared ground for the fuzz targets: one fresh run per input on the in-memory file system and
// the scripted terminal, with the ends of the run turned into a return to the target.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/pending_output.h"
#include "base/system_clock.h"
#include "run/run_state.h"
#include "support/fake_file_system.h"
#include "support/fake_terminal.h"

namespace fuzz {

// What the exit function throws: the run ended with this code.
struct RunEnded {
  int exitCode;
};

// The clock the run reads (fixed_clock.cpp); Tuesday 1 March 1994, 09:07:03 by default.
ClockReading& fixedClock();
// A valid clock reading drawn from up to seven bytes; the default when there are none.
ClockReading clockFromBytes(std::string_view bytes);

// One run's world: its record and the fakes. Constructing it wires the run as the program does
// (run/wiring.h), every piece of process-wide state back at its start; only one may exist at a
// time.
class Session {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Words of the command line, without the program name.
  void setArguments(const std::vector<std::string>& words);
  // Entries of the form NAME=value.
  void setEnvironment(const std::vector<std::string>& entries);

  // Runs `step`; returns the exit code when the run ended inside it, -1 when it returned. What
  // the console gathered is shown by then, as the next wait or the run's end would let it out.
  template <typename Step>
  int run(Step&& step) {
    try {
      step();
    } catch (const RunEnded& ended) {
      return ended.exitCode;
    }
    writePendingOutput();
    return -1;
  }

  // The run's record, as runProgram owns it.
  RunState& record() { return *record_; }

  FakeFileSystem files;
  FakeTerminal keys;

 private:
  std::unique_ptr<RunState> record_{new RunState};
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

// An independent reading of a text file, to check the program's reader against.
class ReferenceText {
 public:
  explicit ReferenceText(std::string_view bytes) : rest_(bytes) {}
  // No byte left, or the next is a Ctrl-Z.
  bool atEnd() const { return rest_.empty() || rest_.front() == '\x1A'; }
  // Up to the next CR, LF or Ctrl-Z, the first `capacity` bytes kept; the line end (CR LF, LF
  // or CR) is skipped. Empty at the end, consuming nothing.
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
