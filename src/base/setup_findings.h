#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "base/diagnostic.h"
#include "base/file_status.h"

// What a check of the setup finds, one finding at a time: the file, the line in it (from 1; 0
// for the file as a whole) and what is wrong. An error is what would stop a run or make it use
// another file than its user meant; a warning, what a run does quietly that its user may not
// expect. A note, counted as neither, tells what a run would do (the questions it would ask).
class SetupFindings {
 public:
  enum class Kind { kError, kWarning, kNote };

  virtual ~SetupFindings() = default;
  virtual void add(Kind kind, std::string_view file, std::size_t line,
                   std::initializer_list<std::string_view> text) = 0;

  void error(std::string_view file, std::size_t line,
             std::initializer_list<std::string_view> text) {
    add(Kind::kError, file, line, text);
  }
  void warning(std::string_view file, std::size_t line,
               std::initializer_list<std::string_view> text) {
    add(Kind::kWarning, file, line, text);
  }
  void note(std::string_view file, std::size_t line, std::initializer_list<std::string_view> text) {
    add(Kind::kNote, file, line, text);
  }
  // An error: `what`, then the reason the system gave for `status`.
  void failure(std::string_view file, std::size_t line, std::string_view what,
               const FileStatus& status) {
    char reason[128];
    describeFailure(status, reason, sizeof reason);
    error(file, line, {what, ": ", reason});
  }
};
