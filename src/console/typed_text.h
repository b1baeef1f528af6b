#pragma once

#include <string_view>

#include "base/bounded_string.h"
#include "console/line_editor.h"

// Control bytes (a lone Escape, Ctrl-A, a line end) would reach the terminal as commands when
// echoed, and the message as invisible bytes: no answer takes them. A Tab is text.
bool isRefusedControl(char c);

// An answer as the line stores it.
using AnswerText = BoundedString<LineEditor::kLongestLine>;

enum class TypedText {
  kStored,
  kTooLong,        // more than the 79 bytes an answer holds, once stored
  kControl,        // a control byte no answer takes
  kNotInSetupSet,  // bytes that are no character of the terminal's set, or one the setup's lacks
};

// `typed`, bytes in the terminal's character set, stored as the answer line stores the same
// bytes typed at it (console/charset.h): each character converted into the setup's set, or
// kept as it is without one. Refused whole where the line would refuse a key, so that an
// answer given in advance never differs from the same answer typed.
TypedText storeAsTyped(std::string_view typed, AnswerText& stored);
