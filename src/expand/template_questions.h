#pragma once

#include <cstddef>
#include <string_view>

#include "base/setup_findings.h"
#include "expand/env_table.h"
#include "sidefiles/preset_answers.h"

// The questions a run would ask at the rows of `env` with `preset` answered in advance, each
// told as a note at its row: To at the first `$@` and the Subject at the first `$S` (asked once
// a run, unless given; a hand-off file would answer both), the PostScript at every `$E` (unless
// one is given: the last given stands for the rest). A command in a comment or after a `$C` is
// never run and asks nothing; the menu of addresses opens only at a typed "?". Returns how many
// were told.
std::size_t tellTemplateQuestions(const EnvTable& env, std::string_view envName,
                                  const PresetAnswers& preset, SetupFindings& findings);
