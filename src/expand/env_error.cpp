#include "expand/env_error.h"

#include <initializer_list>

#include "base/bounded_string.h"
#include "base/diagnostic.h"
#include "base/number_text.h"
#include "base/path_text.h"
#include "console/console.h"

// A bell goes, and with it the spaces that set it apart on the screen (but a space that is the
// message's own, such as the unknown command "$ ", stays); any other control byte (the
// template's own, after a `$`) is shown as ^X, so that a terminal behind standard error does
// not obey it.
BoundedString<255> envErrorReason(std::string_view message, std::string_view more) {
  BoundedString<255> reason;
  for (std::string_view part : {message, more}) {
    std::size_t partStart = reason.size();
    for (char c : part) {
      if (c == '\x07') {
        while (reason.size() > partStart && reason[reason.size() - 1] == ' ') reason.dropLast(1);
      } else if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
        reason.appendChar('^');
        reason.appendChar(static_cast<char>(c ^ 0x40));
      } else {
        reason.appendChar(c);
      }
    }
  }
  return reason;
}

void reportEnvError(std::string_view envName, std::size_t lineNumber, std::string_view message,
                    std::string_view more) {
  NumberText number(static_cast<std::int64_t>(lineNumber));
  // FILE:LINE: REASON, as compilers write it, so that an editor can go to the line.
  BoundedString<255> reason = envErrorReason(message, more);
  std::string_view name = envName.empty() ? std::string_view("standard input") : envName;
  noteProblem({name, ":", number.view(), ": ", reason.view()});
  PathText line(envName);
  line.append("(");
  line.append(number.view());
  line.append(")  ");
  line.append(message);
  console().writeLine(line.view(), more);
}
