#pragma once

#include <cstddef>
#include <string_view>

#include "base/bounded_string.h"

// The console's texts of a `$C` without its quotes.
inline constexpr std::string_view kNoOpeningQuote = "<$C>command ('\"') not found\x07";
inline constexpr std::string_view kNoClosingQuote = "<$C>command end ('\"') not found \x07";

// "command Error $" and the letter after the `$` as it stands (none for a `$` ending its row).
class UnknownCommandText {
 public:
  explicit UnknownCommandText(std::string_view letter) {
    text_.assign("command Error $");
    text_.append(letter);
  }
  std::string_view view() const { return text_.view(); }

 private:
  BoundedString<31> text_;
};

// A console message as standard error gives it: without its bell and the spaces before it, a
// control byte shown as ^X.
BoundedString<255> envErrorReason(std::string_view message, std::string_view more = {});

// A template error on the console, in one line: the env file's name, "(", the line number
// (from 1, every line of the file counted), ")  ", then the message pieces and a line end. On
// standard error the same as "zorek: FILE:LINE: message", without the bell.
void reportEnvError(std::string_view envName, std::size_t lineNumber, std::string_view message,
                    std::string_view more = {});
