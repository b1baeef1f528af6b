#pragma once

#include <string_view>

#include "base/system_clock.h"
#include "base/text_file.h"
#include "expand/env_table.h"
#include "sidefiles/answers.h"
#include "sidefiles/select_table.h"

// What one expansion works with, lent by the run that owns it all.
struct Expansion {
  const EnvTable& env;
  std::string_view envName;     // as settled, for the error reports
  std::string_view outputName;  // for `$F`
  TextWriter& output;
  TextReader& stagedInput;    // the body's staged copy, for `$I`
  const ClockReading& clock;  // one reading serves every date and time command
  Answers& answers;
  SelectTable& lists;  // the ID list behind the "?" answer to To
};
