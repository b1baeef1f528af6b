#include "expand/env_loader.h"

#include "base/console.h"
#include "base/error_numbers.h"
#include "base/run_end.h"
#include "base/text_file.h"
#include "expand/env_table.h"
#include "expand/line_expansion.h"
#include "run/run_state.h"

EnvTable& envTable() {
  static EnvTable table;
  return table;
}

namespace {

// Refused before anything is staged or written: expanding part of a template would post a
// message without its tail.
[[noreturn]] void refuseLongEnvFile() {
  runState().lineIndex = kEnvRows;
  reportEnvError("Env file has more than 80 lines\x07");
  endRun(1);
}

}  // namespace

std::int16_t loadEnv() {
  static BufferedTextReader<4096> reader(module::kEnvLoader);
  // The name stays as settled for the messages; the file may be spelled otherwise on disk.
  PathText path = runState().envName;
  fileSystem().findIgnoringCase(path);
  if (reader.open(path) != dos::kOk) return 0;
  std::int16_t count = 0;
  while (!reader.atEnd()) {
    if (count == kEnvRows) {
      reader.close();
      refuseLongEnvFile();
    }
    reader.readLine(envTable().rows[count]);
    ++count;
  }
  reader.close();
  return count;
}
