#include "base/console.h"
#include "base/error_numbers.h"
#include "base/run_end.h"
#include "run/abort_run.h"
#include "run/run_state.h"

void restoreOutput() {
  RunState& run = runState();
  console().write("Save to zorek.tmp ->");
  console().writeLine(run.outputName.view());
  // What the expansion wrote is about to be replaced, so a failure to write it out is of no
  // consequence; stopping on it would leave the output without the body.
  run.outputWriter.abandon();
  run.stagedReader.abandon();
  run.outputWritten = false;
  ByteFile& temp = run.tempFile;
  temp.setModule(module::kRestore);
  if (temp.open(run.tempPath) != dos::kOk) {
    console().writeLine("Temp. file open error\x07");
    return;
  }
  ByteFile& output = run.inputFile;
  output.setModule(module::kRestore);
  if (output.create(run.outputName) != dos::kOk) {
    temp.abandon();
    console().writeLine("Disk write error\x07");
    return;
  }
  // A short write (a full disk) leaves the output incomplete; the temp copy still holds it all.
  if (!copyBlocks(temp, output, run.copyBuffer, sizeof run.copyBuffer)) {
    output.abandon();
    temp.abandon();
    console().writeLine("Disk write error\x07");
    return;
  }
  output.close();
  temp.close();
}

void abortRun() {
  restoreOutput();
  endRun(1);
}
