#pragma once

#include "base/text_file.h"
#include "sidefiles/answers.h"
#include "sidefiles/select_table.h"

// The asked rows of the command table, each writing its answer to `output`: To and Subject
// once per run (unless the command line or the hand-off file gave them), the PostScript at
// every `$E` (unless the command line gave it: then its line is shown in place of the question).
// The "?" answer to To opens the ID menu over `lists`; false when the ID list is refused
// (reported already).
bool askTo(Answers& answers, SelectTable& lists, TextWriter& output);
void askSubject(Answers& answers, TextWriter& output);
// True when the answer wrote anything.
bool askPostScript(Answers& answers, TextWriter& output);
