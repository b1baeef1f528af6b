#include "support/fixtures.h"

#include "console/console.h"
#include "expand/line_expansion.h"
#include "expand/prompted_fields.h"
#include "run/run_state.h"
#include "run/wiring.h"

void startOnFakes(FakeFileSystem& files, Terminal& keys) {
  wireRun(RunWiring{files, keys});
  console().write("\r\n");  // the console starts at a line start
  files.standardOutput().clear();
}

void ExpansionTest::SetUp() {
  FakeRunTest::SetUp();
  openOutput();
}

void ExpansionTest::openOutput() {
  RunState& run = runState();
  run.envName.assign("ZOREK.ENV");
  run.outputName.assign(kOutputName);
  run.tempPath.assign(kTempName);
  ASSERT_EQ(run.outputWriter.create(run.outputName), 0);
}

Expansion ExpansionTest::expansion() {
  RunState& run = runState();
  return Expansion{run.env,          run.envName.view(), run.outputName.view(), run.outputWriter,
                   run.stagedReader, run.clock,          run.answers,           run.lists};
}

void ExpansionTest::setRows(const std::vector<std::string>& rows) {
  EnvTable& env = runState().env;
  for (std::size_t i = 0; i < rows.size(); ++i) env.rows[i].assign(rows[i]);
  env.rowCount = rows.size();
}

bool ExpansionTest::askTo() {
  RunState& run = runState();
  return ::askTo(run.answers, run.lists, run.outputWriter);
}

void ExpansionTest::askSubject() {
  RunState& run = runState();
  ::askSubject(run.answers, run.outputWriter);
}

bool ExpansionTest::askPostScript() {
  RunState& run = runState();
  return ::askPostScript(run.answers, run.outputWriter);
}

CommandResult ExpansionTest::runCommand(char letter) {
  Expansion running = expansion();
  return ::runCommand(letter, running);
}

bool ExpansionTest::expandEnv() {
  Expansion running = expansion();
  return ::expandEnv(running);
}

std::string ExpansionTest::written() {
  runState().outputWriter.close();
  return files_.contents(kOutputName);
}
