#pragma once

#include <cstddef>
#include <string_view>

#include "base/bounded_string.h"
#include "console/typed_text.h"

// Answers given on the command line before the run (--to, --subject, --postscript, --form),
// each standing where the answer typed at its question, or the choice made in its menu, would:
// the same bytes, stored in the setup's character set, within the same 79 bytes. Taken and
// checked once, before the run touches anything; what is not given is asked as always.
struct PresetAnswers {
  using Text = AnswerText;
  // One for each row an env file may have: more `$E`s take the last.
  static constexpr std::size_t kMostPostScripts = 80;

  bool toGiven = false;
  Text to;
  bool subjectGiven = false;
  Text subject;
  std::size_t postScriptCount = 0;
  Text postScripts[kMostPostScripts];
  bool formGiven = false;
  Text form;                     // as asked: a number from 1, or a label or its start
  std::string_view formAsGiven;  // the same, as the command line has it, for the messages
  std::size_t formRow = 0;       // the row of the form list it names, once the list is read

  // The answer to the `$E` numbered `index` from 0: the last one given stands for the rest.
  // Null when none is given.
  const Text* postScriptFor(std::size_t index) const {
    if (postScriptCount == 0) return nullptr;
    return &postScripts[index < postScriptCount ? index : postScriptCount - 1];
  }
};
