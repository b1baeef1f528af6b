#include "support/fixtures.h"

#include "base/console.h"
#include "base/environment.h"
#include "base/run_end.h"
#include "console/console_input.h"
#include "run/run_state.h"

void startOnFakes(FakeFileSystem& files, Terminal& keys) {
  useFileSystem(files);
  useTerminal(keys);
  useEnvironment(nullptr);
  setEndHooks(EndHooks{});
  resetRunState();
  resetConsoleInput();
  console().write("\r\n");  // the console starts at a line start
  files.standardOutput().clear();
}

void ExpansionTest::SetUp() {
  FakeRunTest::SetUp();
  RunState& run = runState();
  run.envName.assign("ZOREK.ENV");
  run.outputName.assign(kOutputName);
  run.tempPath.assign(kTempName);
  ASSERT_EQ(run.outputWriter.create(run.outputName), 0);
}

std::string ExpansionTest::written() {
  runState().outputWriter.close();
  return files_.contents(kOutputName);
}
