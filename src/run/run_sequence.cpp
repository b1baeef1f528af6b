#include "run/run_sequence.h"

#include "base/arguments.h"
#include "base/break_flag.h"
#include "base/console.h"
#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/run_end.h"
#include "console/menu.h"
#include "expand/command_table.h"
#include "expand/env_loader.h"
#include "expand/line_expansion.h"
#include "run/abort_run.h"
#include "run/run_state.h"
#include "run/staging.h"
#include "sidefiles/hand_off.h"
#include "sidefiles/select_lists.h"
#include "sidefiles/select_table.h"

namespace {

constexpr std::string_view kBanner = "Z O R E K.EXE  Message Formatter  ";

void showBanner() {
  console().writeLine(kBanner, kVersionText);
}

void showVersion() {
  console().writeLine("zorek " ZOREK_VERSION);
  console().writeLine("Copyright (c) 2026 the zorek authors. ISC licence; there is no warranty.");
  showBanner();
}

void showHelp() {
  console().writeLine("Usage: zorek input [output]");
  console().writeLine("       zorek --help | -h | --version");
  console().writeLine(
      "  Fills the env file template with the message body in input and writes the");
  console().writeLine("  message to output, or over input itself when no output is named; To,");
  console().writeLine("  Subject and PostScript are asked on the console. An empty output name");
  console().writeLine("  writes the message to standard output.");
  console().writeLine("Environment:");
  console().writeLine(
      "  ZOENV  directory of ZOREK.ENV, zorek.bid, zorek.sct, zorek.id (end it in /)");
  console().writeLine("  ZOTMP  directory of the temp copy Zorek.Tmp (end it in /)");
  console().writeLine("Files:");
  console().writeLine("  zorek.cmd  in the current directory: To and Subject for one run");
  console().writeLine(
      "Exit: 0 done, 1 reported failure, 255 break, else the run-time error number.");
  console().writeLine("Template commands, keys and files: man zorek");
}

// --help, -h and --version as the only argument; a message file by such a name is unlikely.
bool answeredInformationRequest() {
  if (argumentCount() != 1) return false;
  std::string_view first = argument(1);
  if (first == "--version") {
    showVersion();
    return true;
  }
  if (first != "--help" && first != "-h") return false;
  showHelp();
  return true;
}

void chooseEnvFile() {
  RunState& run = runState();
  run.envName = sideFilePath("ZOENV", "ZOREK.ENV");
  std::int16_t count = readFormList();
  if (count > 0) {
    std::int16_t row = selectForm(count);
    // The form's value is the path as written, with no ZOENV in front of it.
    run.envName.assign(selectTable().rows[row].value.view());
  }
}

void createOutput() {
  RunState& run = runState();
  // A break that came during staging ends the run here, before the output (often the input
  // itself) is cut.
  pollBreak();
  int error = run.outputWriter.create(run.outputName);
  if (error != dos::kOk) fatalError(error, placeOf(module::kRunSequence, site::kOpen));
  run.outputWritten = true;
}

void finishOutput() {
  RunState& run = runState();
  run.outputWriter.close();
  // The message is whole now: nothing that fails from here on may take it back.
  run.outputWritten = false;
  run.stagedReader.close();
  run.stagedCopy.close();
}

}  // namespace

void runSequence() {
  RunState& run = runState();
  if (answeredInformationRequest()) endRun(0);
  showBanner();
  run.toKnown = run.subjectKnown = run.bidDone = false;
  if (!checkArguments()) endRun(1);
  std::string_view envDirectory = envLookup("zoenv");
  if (!envDirectory.empty()) {
    console().writeLine("ZOENV File Dir->", envDirectory);
  }
  if (!openInput()) endRun(1);
  readHandOff();
  chooseEnvFile();
  console().writeLine("Reading Env file ", run.envName.view());
  run.envLineCount = loadEnv();
  console().writeLineEnd();
  if (run.envLineCount == 0) {
    console().writeLine(run.envName.view(), " not found\x07");
    endRun(1);
  }
  if (!stageInput()) endRun(1);
  createOutput();
  takeDateTime();
  expandEnv();
  finishOutput();
  console().writeLine("Zorek Done");
  endRun(0);
}
