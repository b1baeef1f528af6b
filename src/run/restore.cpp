#include "run/restore.h"

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "console/console.h"
#include "run/run_state.h"

// The restore's own lines are written quietly: a console that has gone away (a closed
// terminal) must not stop the body from going back. It runs inside the run's end, where a
// break noted meanwhile no longer stops anything.
void restoreOutput(const RunNames& names, BodyFiles& files, EndFlags& ending) {
  console().writeLineQuietly("Save to zorek.tmp ->", names.outputName.view());
  // What the expansion wrote reaches the file if it can; a failure here (a full disk, the usual
  // reason for a restore) must not stop the body from going back over it.
  files.outputWriter.closeQuietly();
  files.stagedReader.abandon();
  ending.outputCreated = false;
  // The run holds its own copy open from staging on, so neither another run's copy at the temp
  // path, nor a removed temp file, nor a file put at either name can take the body away.
  ByteFile& copy = files.stagedCopy;
  FileStatus error = copy.isOpen() ? dos::kOk : FileStatus{dos::kInvalidHandle, 0};
  if (error != dos::kOk) {
    noteFileFailure(names.keptName.view(), error);
    console().writeLineQuietly("Temp. file open error\x07");
    return;
  }
  ByteFile output(module::kRestore);
  error = output.create(names.outputName);
  if (error != dos::kOk) {
    noteFileFailure(names.outputName.view(), error);
    copy.abandon();
    console().writeLineQuietly("Disk write error\x07");
    return;
  }
  // A short write (a full disk) leaves the output incomplete; the temp copy still holds it all.
  FileStatus copied = copyBlocks(copy, output, files.copyBuffer, sizeof files.copyBuffer);
  if (!copied.ok()) {
    noteFileFailure(names.outputName.view(), copied);
    output.abandon();
    copy.abandon();
    console().writeLineQuietly("Disk write error\x07");
    return;
  }
  // In place, the body is on the disk again before its copy and note may go.
  if (ending.bodyAway) output.syncToDisk();
  output.close();
  ending.bodyAway = false;
  copy.abandon();
}
