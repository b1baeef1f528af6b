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
// `output`: the output as just looked at by its name.
bool isSeparateDiskOutput(const RunNames& names, const BodyFiles& files,
                          const FileSystem::Identity& output) {
  if (names.outputName.empty()) return false;
  if (output.exists && !output.regular) return false;
  return !output.sameAs(files.input);
}

// False when another run holds `name`; a file that cannot be locked at all (a file system
// without locks) is let be.
bool lockOutput(const RunNames& names, BodyFiles& files, bool createMissing) {
  FileSystem::Handle handle = FileSystem::kNoHandle;
  if (fileSystem().openToLock(names.outputName, createMissing, handle) != dos::kOk) return true;
  if (fileSystem().tryLock(handle) == dos::kLockViolation) {
    // Opened read only to be locked, and refused: nothing was written that a close could lose.
    (void)fileSystem().close(handle);
    return refuseHeldFile(names.outputName.view());
  }
  files.outputLock = handle;
  return true;
}

}  // namespace

bool lockBody(const RunNames& names, BodyFiles& files) {
  if (files.input.regular &&
      fileSystem().tryLock(files.inputFile.handle()) == dos::kLockViolation) {
    return refuseHeldFile(names.inputName.view());
  }
  FileSystem::Identity output = fileSystem().identify(names.outputName);
  if (!isSeparateDiskOutput(names, files, output) || !output.exists) return true;
  return lockOutput(names, files, false);
}

bool lockNewOutput(const RunNames& names, BodyFiles& files) {
  if (files.outputLock != FileSystem::kNoHandle ||
      !isSeparateDiskOutput(names, files, fileSystem().identify(names.outputName))) {
    return true;
  }
  return lockOutput(names, files, true);
}
