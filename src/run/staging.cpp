#include "run/staging.h"

#include "base/arguments.h"
#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/letter_case.h"
#include "base/run_end.h"
#include "console/console.h"
#include "run/run_state.h"
#include "run/usage_line.h"

namespace {

PathText upperCased(std::string_view text) {
  PathText upper;
  for (char c : text) {
    char u = upperCaseByte(c);
    upper.append(std::string_view(&u, 1));
  }
  return upper;
}

PathText tempPath() {
  PathText path = sideFilePath("ZOTMP", "Zorek.Tmp");
  fileSystem().findIgnoringCase(path);
  return path;
}

bool namesTempFile(std::string_view first) {
  PathText comparedTemp = sideFilePath("ZOTMP", "ZOREK.TMP");
  if (upperCased(first).view() == upperCased(comparedTemp.view()).view()) return true;
  // The same file under another name (./Zorek.Tmp, a link to it) would be staged over itself.
  return fileSystem().identify(PathText(first)).sameAs(fileSystem().identify(tempPath()));
}

// A staging step failed: the half-made copy goes, the message is shown.
bool failStaging(std::string_view message) {
  discardScratchCopy();
  console().writeLine(message);
  return false;
}

// The body goes into a new private file beside the temp path; false when it could not be made
// or took less than the whole input (a full disk).
bool makeScratchCopy(bool rewritesInput) {
  RunState& run = runState();
  if (run.tempFile.createPrivateBeside(run.tempPath, run.scratchName) != dos::kOk) {
    run.scratchName.assign("");
    return failStaging("Temp. file Write error\x07");
  }
  if (!copyByKernel(run.inputFile, run.tempFile, run.copyBuffer, sizeof run.copyBuffer,
                    rewritesInput ? ThenSynced::kYes : ThenSynced::kNo)) {
    return failStaging("Temp. file Write error\x07");
  }
  return true;
}

// Opens the copy for `$I` and for a restore by its own unique name, before it is put at the
// shared temp path, where another run may put its copy at any time.
bool openScratchCopy() {
  RunState& run = runState();
  if (run.stagedCopy.openForReading(run.scratchName) != dos::kOk ||
      run.stagedReader.open(run.scratchName) != dos::kOk) {
    return failStaging("Temp. file open error\x07");
  }
  return true;
}

// Puts the whole copy at the temp path, replacing a stale file or a symlink there.
bool placeScratchCopy(bool rewritesInput) {
  RunState& run = runState();
  if (fileSystem().rename(run.scratchName, run.tempPath) != dos::kOk) {
    return failStaging("Temp. file Write error\x07");
  }
  run.scratchName.assign("");
  if (rewritesInput) {
    int error = fileSystem().syncDirectoryOf(run.tempPath);
    if (error != dos::kOk) fatalError(error, Place{module::kStaging, site::kSync});
  }
  return true;
}

}  // namespace

void discardScratchCopy() {
  RunState& run = runState();
  if (run.scratchName.empty()) return;
  run.stagedReader.abandon();
  run.stagedCopy.abandon();
  run.tempFile.abandon();
  fileSystem().remove(run.scratchName);
  run.scratchName.assign("");
}

bool checkArguments() {
  if (argumentCount() == 0) {
    console().writeLine("No Parameters on command line\x07");
    console().writeLine(kUsageLine);
    return false;
  }
  std::string_view first = argument(1);
  if (namesTempFile(first)) {
    console().writeLine(upperCased(first).view(), " is can not proc.\x07");
    return false;
  }
  return true;
}

bool openInput() {
  RunState& run = runState();
  run.inputName.assign(argument(1));
  if (run.inputFile.open(run.inputName) != dos::kOk) {
    console().writeLine(argument(1), " is not found\x07");
    return false;
  }
  run.outputName.assign(argumentCount() == 1 ? argument(1) : argument(2));
  return true;
}

bool stageInput() {
  RunState& run = runState();
  run.tempPath = tempPath();
  // When the output is the input itself, the copy is the only other home of the body once the
  // output is cut: it must be on the disk first.
  bool rewritesInput =
      fileSystem().identify(run.outputName).sameAs(fileSystem().identify(run.inputFile.handle()));
  if (!makeScratchCopy(rewritesInput)) return false;
  run.inputFile.close();
  if (rewritesInput) run.tempFile.syncToDisk();
  run.tempFile.close();
  return openScratchCopy() && placeScratchCopy(rewritesInput);
}
