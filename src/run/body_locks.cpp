#include "run/body_locks.h"

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "base/run_end.h"
#include "console/console.h"
#include "run/run_state.h"

namespace {

bool refuseHeldFile(std::string_view name) {
  noteFileRefusal(name, "locked by another run of zorek");
  console().writeLine(name, " is being prepared by another run\x07");
  return false;
}

// Only a plain file is locked: the standard output, a pipe or a device is nobody's body.
bool isSeparateDiskOutput(const RunState& run) {
  if (run.outputName.empty()) return false;
  FileSystem::Identity output = fileSystem().identify(run.outputName);
  if (output.exists && !output.regular) return false;
  return !output.sameAs(fileSystem().identify(run.inputFile.handle()));
}

// False when another run holds `name`; a file that cannot be locked at all (a file system
// without locks) is let be.
bool lockOutput(RunState& run, bool createMissing) {
  FileSystem::Handle handle = FileSystem::kNoHandle;
  if (fileSystem().openToLock(run.outputName, createMissing, handle) != dos::kOk) return true;
  if (fileSystem().tryLock(handle) == dos::kLockViolation) {
    // Opened read only to be locked, and refused: nothing was written that a close could lose.
    (void)fileSystem().close(handle);
    return refuseHeldFile(run.outputName.view());
  }
  run.outputLock = handle;
  return true;
}

}  // namespace

bool lockBody(RunState& run) {
  FileSystem::Identity input = fileSystem().identify(run.inputFile.handle());
  if (input.regular && fileSystem().tryLock(run.inputFile.handle()) == dos::kLockViolation) {
    return refuseHeldFile(run.inputName.view());
  }
  if (!isSeparateDiskOutput(run) || !fileSystem().identify(run.outputName).exists) return true;
  return lockOutput(run, false);
}

bool lockNewOutput(RunState& run) {
  if (run.outputLock != FileSystem::kNoHandle || !isSeparateDiskOutput(run)) return true;
  return lockOutput(run, true);
}
