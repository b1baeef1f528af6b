#pragma once

#include <cstddef>
#include <string_view>

// The command line as main gets it, taken once at the start of the run: the arguments after the
// program's name, already split by the system, with no quote processing.
//
// Before the first "--", an argument that starts with '-' is an option, but for a lone "-",
// which names a file as "./-" does; "--" itself is neither an option nor a file name, and
// everything after it is a file name, so that a body named "-file" is reached as
// "zorek -- -file".
class CommandLine {
 public:
  CommandLine() = default;
  // `argv` holds `argc` entries, the program's name first; they outlive the run.
  CommandLine(int argc, const char* const* argv)
      : words_(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0), argv_(argv) {
    for (std::size_t n = 1; n <= words_; ++n) {
      if (endOfOptions_ == 0 && word(n) == "--") {
        endOfOptions_ = n;
      } else if (isOption(n)) {
        ++options_;
      }
    }
  }

  // All the arguments, "--" included, as given, from 1; empty beyond the count.
  std::size_t wordCount() const { return words_; }
  std::string_view word(std::size_t n) const {
    if (n < 1 || n > words_ || argv_ == nullptr) return {};
    return std::string_view(argv_[n]);
  }
  // The file names, in order.
  std::size_t count() const { return words_ - options_ - (endOfOptions_ != 0 ? 1 : 0); }
  // The n-th file name, from 1; empty beyond the count.
  std::string_view argument(std::size_t n) const { return nth(n, false); }
  std::size_t optionCount() const { return options_; }
  // The n-th option, from 1, as given; empty beyond the count.
  std::string_view option(std::size_t n) const { return nth(n, true); }

 private:
  bool isOption(std::size_t n) const {
    return (endOfOptions_ == 0 || n < endOfOptions_) && word(n).starts_with('-') && word(n) != "-";
  }
  std::string_view nth(std::size_t n, bool wantOption) const {
    if (n == 0) return {};
    for (std::size_t at = 1; at <= words_; ++at) {
      if (at == endOfOptions_ || isOption(at) != wantOption) continue;
      if (--n == 0) return word(at);
    }
    return {};
  }

  std::size_t words_ = 0;
  const char* const* argv_ = nullptr;
  std::size_t endOfOptions_ = 0;  // where the first "--" is, from 1; 0 without one
  std::size_t options_ = 0;
};
