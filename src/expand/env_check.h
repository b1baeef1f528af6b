#pragma once

#include <string_view>

#include "base/path_text.h"
#include "base/setup_findings.h"
#include "expand/env_table.h"
#include "sidefiles/preset_answers.h"

// What a check of one template learnt besides its findings.
struct EnvCheck {
  bool read = false;          // it opened, and its rows were checked
  bool usesBid = false;       // a `$B` draws from the counter
  std::size_t questions = 0;  // the questions told that a run would ask at its rows
};

// Every row of `env`, read as the run reads it but with nothing expanded, asked or shown: an
// unknown command, a `$` ending its row and a `$C` without its quotes are errors, told with the
// run's own words; a `;` after text (the rest of the row is then a comment) and a `$C` text that
// leaves a colour on are warnings. Each row is read to its end, so that every error is told.
void checkEnvRows(const EnvTable& env, std::string_view envName, SetupFindings& findings,
                  EnvCheck& result);

// The template `envName` (found whatever the letter case of its last part, as the run finds it)
// opened and loaded as the run would, without the console: a file that cannot be opened, is no
// regular file, a link not to be followed, holds no line or more than 80 is an error; then
// checkEnvRows. With `answersGiven`, the questions a run given them would still ask at its rows
// are told too (template_questions.h).
EnvCheck checkEnvFile(const PathText& envName, SetupFindings& findings,
                      const PresetAnswers* answersGiven = nullptr);
