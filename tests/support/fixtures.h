#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "expand/command_table.h"
#include "expand/expansion.h"
#include "run/run_state.h"
#include "support/fake_file_system.h"
#include "support/fake_terminal.h"

// Wires `run`, made new, as the program does (run/wiring.h), on the in-memory disk and the
// scripted keyboard, with no environment and no arguments, and the console at a line start with
// nothing shown yet. The run's end is then carried out over `run`.
void startOnFakes(FakeFileSystem& files, Terminal& keys, RunState& run);
// `run` as at the start of a run, in the same place, so the end wired to it still finds it.
void renewRunRecord(RunState& run);

// A test on those fakes with a run record of its own; `Keys` is the scripted keyboard.
template <class Keys = FakeTerminal>
class FakeRunTestWith : public testing::Test {
 protected:
  void SetUp() override { startOnFakes(files_, keys_, *run_); }

  // The run under test, wired on the fakes: what its steps are handed, and what its end is
  // carried out over.
  RunState& run() { return *run_; }
  // That run as at its start, still wired.
  void renewRun() { renewRunRecord(*run_); }

  // What the console showed.
  const std::string& shown() { return files_.standardOutput(); }

  FakeFileSystem files_;
  Keys keys_;
  std::unique_ptr<RunState> run_{new RunState};
};

using FakeRunTest = FakeRunTestWith<>;

// An expansion under way: the env file ZOREK.ENV, the output open on the in-memory disk, and
// the place of its temp copy.
class ExpansionTest : public FakeRunTest {
 protected:
  static constexpr const char* kOutputName = "OUT.TXT";
  static constexpr const char* kTempName = "Zorek.Tmp";

  void SetUp() override;
  // The names set and the output created again, after a reset of the run.
  void openOutput();
  // The expansion over the run's record, as the run sequence lends it.
  Expansion expansion();
  // The env rows to expand.
  void setRows(const std::vector<std::string>& rows);

  // The steps on the run's record, as the run sequence and the expander call them.
  bool askTo();
  void askSubject();
  bool askPostScript();
  CommandResult runCommand(char letter);
  bool expandEnv();

  // What reached the output, once it is closed.
  std::string written();
};
