#pragma once

#include <cstdint>

// Where a fatal failure happened, shown in the run-time error line as MMMM:SSSS:
// the module that owns the file, then the operation that failed. All codes live here.
struct Place {
  std::uint16_t module;
  std::uint16_t site;
};

namespace module {
constexpr std::uint16_t kRunSequence = 0x0100;  // output creation, end-of-run closes
constexpr std::uint16_t kStaging = 0x0110;      // input and temp copy
constexpr std::uint16_t kRestore = 0x0120;      // writing the temp copy back
constexpr std::uint16_t kEnvLoader = 0x0200;    // reading the env file
constexpr std::uint16_t kOutput = 0x0210;       // the output file during expansion
constexpr std::uint16_t kStagedInput = 0x0220;  // $I reading the temp copy
constexpr std::uint16_t kHandOff = 0x0300;      // zorek.cmd
constexpr std::uint16_t kBidCounter = 0x0310;   // zorek.bid
constexpr std::uint16_t kSelectList = 0x0320;   // zorek.sct and zorek.id
constexpr std::uint16_t kConsoleOut = 0x0400;   // standard output
constexpr std::uint16_t kConsoleIn = 0x0410;    // standard input and the terminal
}  // namespace module

namespace site {
constexpr std::uint16_t kOpen = 0x0001;
constexpr std::uint16_t kRead = 0x0002;
constexpr std::uint16_t kWrite = 0x0003;
constexpr std::uint16_t kClose = 0x0004;
constexpr std::uint16_t kDelete = 0x0005;
constexpr std::uint16_t kSync = 0x0006;
constexpr std::uint16_t kLock = 0x0008;
constexpr std::uint16_t kRename = 0x0010;
}  // namespace site
