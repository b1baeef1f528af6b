#include "base/console.h"
#include "base/error_numbers.h"
#include "base/run_end.h"
#include "run/abort_run.h"
#include "run/run_state.h"

// The restore's own lines are written quietly: a console that has gone away (a closed
// terminal) must not stop the body from going back.
void restoreOutput() {
  RunState& run = runState();
  console().writeQuietly("Save to zorek.tmp ->");
  console().writeLineQuietly(run.outputName.view());
  // What the expansion wrote is about to be replaced, so a failure to write it out is of no
  // consequence; stopping on it would leave the output without the body.
  run.outputWriter.abandon();
  run.stagedReader.abandon();
  run.outputWritten = false;
  ByteFile& temp = run.tempFile;
  temp.setModule(module::kRestore);
  if (temp.open(run.tempPath) != dos::kOk) {
    console().writeLineQuietly("Temp. file open error\x07");
    return;
  }
  ByteFile& output = run.inputFile;
  output.setModule(module::kRestore);
  if (output.create(run.outputName) != dos::kOk) {
    temp.abandon();
    console().writeLineQuietly("Disk write error\x07");
    return;
  }
  // A short write (a full disk) leaves the output incomplete; the temp copy still holds it all.
  if (!copyBlocks(temp, output, run.copyBuffer, sizeof run.copyBuffer)) {
    output.abandon();
    temp.abandon();
    console().writeLineQuietly("Disk write error\x07");
    return;
  }
  output.close();
  temp.close();
}

void abortRun() {
  restoreOutput();
  endRun(1);
}
