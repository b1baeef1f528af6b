#pragma once

#include <string_view>

#include "run/command_line.h"
#include "sidefiles/preset_answers.h"
#include "sidefiles/select_table.h"

// The options that answer the run's questions in advance: --to, --subject, --postscript (again
// for each further `$E`) and --form, each "--to ADDRESS" or "--to=ADDRESS".

bool isPresetOption(std::string_view name);
// Their form, checked with the other options before the run begins: each with a value, and
// each but --postscript at most once. False after the usage line that says what is wrong.
bool checkPresetOptions(const CommandLine& commandLine);
// Their values stored in `preset` as typed answers are (console/typed_text.h), once the
// character sets are settled: false after the line that says which is refused and why.
bool takePresetOptions(const CommandLine& commandLine, PresetAnswers& preset);
// The form list read and the form --form names found in it, into `lists` (split) and
// `preset.formRow`: false after the line that names the list and what was asked. Nothing to do
// without --form.
bool settlePresetForm(PresetAnswers& preset, SelectTable& lists);
