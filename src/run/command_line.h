#pragma once

#include <cstddef>
#include <string_view>

// The options that take a value, as the next word ("--to ann") or after '=' in the same word
// ("--to=ann"). The word after such an option is its value whatever it holds ("--subject -x-",
// "--to --"), so it is neither an option nor a file name.
inline constexpr std::string_view kOptionsWithValue[] = {"--to", "--subject", "--postscript",
                                                         "--form"};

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
    walk([this](std::size_t, Kind kind) {
      if (kind == Kind::kOption) ++options_;
      if (kind == Kind::kName) ++names_;
      return true;
    });
  }

  // All the arguments, "--" included, as given, from 1; empty beyond the count.
  std::size_t wordCount() const { return words_; }
  std::string_view word(std::size_t n) const {
    if (n < 1 || n > words_ || argv_ == nullptr) return {};
    return std::string_view(argv_[n]);
  }
  // The file names, in order.
  std::size_t count() const { return names_; }
  // The n-th file name, from 1; empty beyond the count.
  std::string_view argument(std::size_t n) const { return word(nth(n, Kind::kName)); }
  std::size_t optionCount() const { return options_; }
  // The n-th option, from 1, as given ("--to=ann" whole); empty beyond the count.
  std::string_view option(std::size_t n) const { return word(nth(n, Kind::kOption)); }
  // Its name: an option with a value without what follows '=' ("--to"), any other whole.
  std::string_view optionName(std::size_t n) const { return nameOf(option(n)); }
  // Whether it comes with a value, and the value ("" for "--to=", or nothing given).
  bool optionHasValue(std::size_t n) const {
    std::size_t at = nth(n, Kind::kOption);
    return at != 0 && (joinedValue(word(at)) || (takesValue(word(at)) && at < words_));
  }
  std::string_view optionValue(std::size_t n) const {
    std::size_t at = nth(n, Kind::kOption);
    if (at == 0) return {};
    std::string_view given = word(at);
    if (joinedValue(given)) return given.substr(given.find('=') + 1);
    return takesValue(given) ? word(at + 1) : std::string_view();
  }

 private:
  enum class Kind { kName, kOption, kValue, kEndOfOptions };

  static bool takesValue(std::string_view name) {
    for (std::string_view known : kOptionsWithValue) {
      if (name == known) return true;
    }
    return false;
  }
  // "--to=ann": the value is in the same word.
  static bool joinedValue(std::string_view given) {
    std::size_t equals = given.find('=');
    return equals != std::string_view::npos && takesValue(given.substr(0, equals));
  }
  static std::string_view nameOf(std::string_view given) {
    return joinedValue(given) ? given.substr(0, given.find('=')) : given;
  }

  // Each word in order with what it is; `visit` returns false to stop.
  template <class Visit>
  void walk(Visit visit) const {
    bool ended = false;
    bool valueNext = false;
    for (std::size_t n = 1; n <= words_; ++n) {
      std::string_view given = word(n);
      Kind kind = Kind::kName;
      if (valueNext) {
        kind = Kind::kValue;
      } else if (!ended && given == "--") {
        kind = Kind::kEndOfOptions;
        ended = true;
      } else if (!ended && given.starts_with('-') && given != "-") {
        kind = Kind::kOption;
      }
      valueNext = kind == Kind::kOption && takesValue(given);
      if (!visit(n, kind)) return;
    }
  }
  // Where the n-th word of `wanted` kind is, from 1; 0 when there is none.
  std::size_t nth(std::size_t n, Kind wanted) const {
    std::size_t found = 0;
    if (n == 0) return 0;
    walk([&](std::size_t at, Kind kind) {
      if (kind == wanted && --n == 0) found = at;
      return found == 0;
    });
    return found;
  }

  std::size_t words_ = 0;
  const char* const* argv_ = nullptr;
  std::size_t options_ = 0;
  std::size_t names_ = 0;
};
