#include "support/fixtures.h"

#include <new>

#include "console/console.h"
#include "expand/line_expansion.h"
#include "expand/prompted_fields.h"
#include "run/run_state.h"
#include "run/wiring.h"

namespace {
RunState* recordUnderTest = nullptr;
}  // namespace

RunState& runUnderTest() {
  return *recordUnderTest;
}

void freshRunRecord() {
  recordUnderTest->~RunState();
  new (recordUnderTest) RunState;
}

void startOnFakes(FakeFileSystem& files, Terminal& keys, RunState& run) {
  recordUnderTest = &run;
  freshRunRecord();
  wireRun(RunWiring{files, keys}, run);
  console().write("\r\n");  // the console starts at a line start
  files.standardOutput().clear();
}

void ExpansionTest::SetUp() {
  FakeRunTest::SetUp();
  openOutput();
}

void ExpansionTest::openOutput() {
  RunState& run = runUnderTest();
  run.names.envName.assign("ZOREK.ENV");
  run.names.outputName.assign(kOutputName);
  run.names.tempPath.assign(kTempName);
  ASSERT_EQ(run.files.outputWriter.create(run.names.outputName), 0);
}

Expansion ExpansionTest::expansion() {
  RunState& run = runUnderTest();
  return expansionOf(run.names, run.files, run.tables);
}

void ExpansionTest::setRows(const std::vector<std::string>& rows) {
  EnvTable& env = runUnderTest().tables.env;
  for (std::size_t i = 0; i < rows.size(); ++i) env.rows[i].assign(rows[i]);
  env.rowCount = rows.size();
}

bool ExpansionTest::askTo() {
  RunState& run = runUnderTest();
  return ::askTo(run.tables.answers, run.tables.lists, run.files.outputWriter);
}

void ExpansionTest::askSubject() {
  RunState& run = runUnderTest();
  ::askSubject(run.tables.answers, run.files.outputWriter);
}

bool ExpansionTest::askPostScript() {
  RunState& run = runUnderTest();
  return ::askPostScript(run.tables.answers, run.files.outputWriter);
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
  runUnderTest().files.outputWriter.close();
  return files_.contents(kOutputName);
}
