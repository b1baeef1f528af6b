/*
 * Sets up a run on the in-memory disk and scripted keys, then hands parts of that one run record
 * to the steps under test. SetUp() wires the record before openOutput() fills in its names and
 * creates the output. written() closes the output before reading it back, so it belongs after the
 * steps that write.
 */
#include "support/fixtures.h"

#include <new>

#include "console/console.h"
#include "expand/line_expansion.h"
#include "expand/prompted_fields.h"
#include "run/run_state.h"
#include "run/wiring.h"

void renewRunRecord(RunState& run) {
  run.~RunState();
  new (&run) RunState;
}

void startOnFakes(FakeFileSystem& files, Terminal& keys, RunState& run) {
  renewRunRecord(run);
  wireRun(RunWiring{files, keys}, run);
  console().write("\r\n");  // the console starts at a line start
  // Cleared after the write, so that the line break does not count as shown.
  files.standardOutput().clear();
}

void ExpansionTest::SetUp() {
  FakeRunTest::SetUp();
  openOutput();
}

void ExpansionTest::openOutput() {
  run().names.envName.assign("ZOREK.ENV");
  run().names.outputName.assign(kOutputName);
  run().names.tempPath.assign(kTempName);
  ASSERT_EQ(run().files.outputWriter.create(run().names.outputName), 0);
}

Expansion ExpansionTest::expansion() {
  return expansionOf(run().names, run().files, run().tables);
}

void ExpansionTest::setRows(const std::vector<std::string>& rows) {
  EnvTable& env = run().tables.env;
  // The rows are indexed, not grown, so the table must have room; rows past the new count keep
  // their old text.
  for (std::size_t i = 0; i < rows.size(); ++i) env.rows[i].assign(rows[i]);
  env.rowCount = rows.size();
}

bool ExpansionTest::askTo() {
  // The leading :: is needed, since the plain name would find this member instead.
  return ::askTo(run().tables.answers, run().tables.lists, run().files.outputWriter);
}

void ExpansionTest::askSubject() {
  ::askSubject(run().tables.answers, run().files.outputWriter);
}

bool ExpansionTest::askPostScript() {
  return ::askPostScript(run().tables.answers, run().files.outputWriter);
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
  run().files.outputWriter.close();
  return files_.contents(kOutputName);
}
