#pragma once

#include <cstddef>
#include <string_view>

// The command line as main gets it, taken once at the start of the run: the arguments after the
// program's name, already split by the system, with no quote processing.
class CommandLine {
 public:
  CommandLine() = default;
  // `argv` holds `argc` entries, the program's name first; they outlive the run.
  CommandLine(int argc, const char* const* argv)
      : count_(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0), words_(argv) {}

  std::size_t count() const { return count_; }
  // The n-th argument, from 1; empty beyond the count.
  std::string_view argument(std::size_t n) const {
    if (n < 1 || n > count_ || words_ == nullptr) return {};
    return std::string_view(words_[n]);
  }

 private:
  std::size_t count_ = 0;
  const char* const* words_ = nullptr;
};
