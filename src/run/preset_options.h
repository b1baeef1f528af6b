#pragma once

#include <initializer_list>
#include <string_view>

#include "base/path_text.h"
#include "run/command_line.h"
#include "sidefiles/preset_answers.h"
#include "sidefiles/select_table.h"

// The options that answer the run's questions in advance: --to, --subject, --postscript (again
// for each further `$E`) and --form, each "--to ADDRESS" or "--to=ADDRESS".

// Where a refused answer is told: `what` (the option, or --form and what it asked) and why. A run
// tells it on standard error ("zorek: --subject: longer than 79 bytes"); a setup check tells it
// there too, and among its findings.
class AnswerRefusals {
 public:
  virtual ~AnswerRefusals() = default;
  virtual void refuse(std::string_view what, std::initializer_list<std::string_view> why);
};

bool isPresetOption(std::string_view name);
// Their form, checked with the other options before the run begins: each with a value, and
// each but --postscript at most once. False after the usage line that says what is wrong.
bool checkPresetOptions(const CommandLine& commandLine);
// Their values stored in `preset` as typed answers are (console/typed_text.h), once the
// character sets are settled: false after the line that says which is refused and why.
bool takePresetOptions(const CommandLine& commandLine, PresetAnswers& preset,
                       AnswerRefusals& refusals);
bool takePresetOptions(const CommandLine& commandLine, PresetAnswers& preset);
// The form list read and the form --form names found in it, into `lists` (split) and
// `preset.formRow`: false after the line that names the list and what was asked. Nothing to do
// without --form.
bool settlePresetForm(PresetAnswers& preset, SelectTable& lists, AnswerRefusals& refusals);
bool settlePresetForm(PresetAnswers& preset, SelectTable& lists);
// --form refused for a form list that is there but is refused for what it is (no regular file),
// which was told already.
void refuseFormList(const PresetAnswers& preset, const PathText& listPath,
                    AnswerRefusals& refusals);
