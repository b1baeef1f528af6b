#pragma once

#include <cstddef>

#include "base/path_text.h"
#include "base/setup_findings.h"
#include "run/command_line.h"
#include "sidefiles/preset_answers.h"

// The answers given beside --check (--to, --subject, --postscript, --form), taken as a run
// takes them, and what the check tells with them: the questions a run given them would still
// ask. A check without them tells no questions: its user answers at the console.
struct CheckedAnswers {
  PresetAnswers preset;
  bool given = false;         // an answer was given
  bool refused = false;       // and one was refused: a run would stop before it asked anything
  std::size_t questions = 0;  // the questions told so far

  // What the templates' questions are told against; null when none are told.
  const PresetAnswers* toldAgainst() const { return given && !refused ? &preset : nullptr; }
};

// The values stored and checked as a run stores them: a refused one is told on standard error
// with the run's own line, and is an error among the findings.
void takeCheckedAnswers(const CommandLine& commandLine, CheckedAnswers& answers,
                        SetupFindings& findings);

// Once the form list at `listPath` is checked (`count` rows; `listReadable` false when it is
// refused for what it is): --form found in it as a run finds it, refused as a run refuses it;
// without --form, a list with forms is a question, its menu. True when --form chose a form
// (`answers.preset.formRow`), whose template alone a run uses.
bool settleCheckedForm(CheckedAnswers& answers, std::size_t count, const PathText& listPath,
                       bool listReadable, SetupFindings& findings);

// Last of all: when answers were given, a template was read and no question is left, the line
// that says a run asks nothing, so that a run from cron will not wait at a question.
void tellNothingAsked(const CheckedAnswers& answers, std::size_t templatesRead,
                      SetupFindings& findings);
