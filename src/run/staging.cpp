#include "run/staging.h"

#include <cerrno>

#include "base/diagnostic.h"
#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/letter_case.h"
#include "base/own_file_names.h"
#include "base/run_end.h"
#include "console/console.h"
#include "run/kept_copy.h"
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

bool namesTempFile(std::string_view first) {
  PathText comparedTemp = ownFilePath(own::kTempFile);
  if (upperCased(first).view() == upperCased(comparedTemp.view()).view()) return true;
  // The same file under another name (./Zorek.Tmp, a link to it) would be staged over itself.
  return fileSystem().identify(PathText(first)).sameAs(fileSystem().identify(findTempPath()));
}

// A staging step failed: the half-made copy goes, the message is shown.
bool failStaging(RunState& run, std::string_view message) {
  releaseKeptCopy(run);
  console().writeLine(message);
  return false;
}

// Whether the note's name beside a new copy could be made: false when something was there
// already (another run's or another user's), and the copy is given up for another name.
enum class NoteMade { kYes, kTaken, kFailed };

NoteMade reserveNote(RunState& run, const PathText& copyName) {
  FileStatus error = run.noteFile.createPrivate(noteNameOf(copyName));
  if (error.ok()) {
    run.keptNoted = true;
    run.keptNote = fileSystem().identify(run.noteFile.handle());
    return NoteMade::kYes;
  }
  if (error.reason == EEXIST) return NoteMade::kTaken;
  noteFileFailure(run.tempPath.view(), error);
  return NoteMade::kFailed;
}

// A fresh private file beside the temp path, locked at once, and its note's name with it when
// `noted`. Another run that clears litter may take a new unlocked file for its own in the
// instant between, and remove it; in a shared directory another user may put something at the
// note's name: then this run simply makes another.
bool createKeptCopy(RunState& run, bool noted) {
  constexpr int kTries = 8;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    PathText name;
    FileStatus error = run.tempFile.createPrivateBeside(run.tempPath, name);
    if (error != dos::kOk) {
      noteFileFailure(run.tempPath.view(), error);
      return false;
    }
    // A file system without locks still gets its copy; only another run's lock sends it on.
    if (fileSystem().tryLock(run.tempFile.handle()) != dos::kLockViolation &&
        fileSystem().identify(name).sameAs(fileSystem().identify(run.tempFile.handle()))) {
      NoteMade note = noted ? reserveNote(run, name) : NoteMade::kYes;
      if (note == NoteMade::kYes) {
        run.keptName = name;
        return true;
      }
      removeIfSame(name, fileSystem().identify(run.tempFile.handle()));
      run.tempFile.abandon();
      if (note == NoteMade::kFailed) return false;
      continue;
    }
    run.tempFile.abandon();
  }
  noteFileRefusal(run.tempPath.view(), "every new copy beside it was taken by another run");
  return false;
}

// The body goes into this run's own copy; false when it could not be made or took less than
// the whole input (a full disk).
bool makeKeptCopy(RunState& run, bool rewritesInput) {
  if (!createKeptCopy(run, rewritesInput)) return failStaging(run, "Temp. file Write error\x07");
  FileStatus copied =
      copyByKernelOrBuffer(run.inputFile, run.tempFile, run.copyBuffer, sizeof run.copyBuffer,
                           rewritesInput ? ThenSynced::kYes : ThenSynced::kNo);
  if (!copied.ok()) {
    noteFileFailure(run.tempPath.view(), copied);
    return failStaging(run, "Temp. file Write error\x07");
  }
  return true;
}

// Opens the copy for `$I` and for a restore through the handle it was made with: in a
// directory that others may change, its name may be another file by now.
bool openKeptCopy(RunState& run) {
  FileSystem::Handle held = run.tempFile.handle();
  FileStatus error = run.stagedCopy.reopen(held, run.keptName);
  if (error == dos::kOk) error = run.stagedReader.reopen(held, run.keptName);
  if (error != dos::kOk) {
    noteFileFailure(run.keptName.view(), error);
    return failStaging(run, "Temp. file open error\x07");
  }
  return true;
}

// Where links cannot be made (a FAT stick, say), the temp path gets a copy of its own, as
// private as the kept one, read from the copy the run holds. A failure is noted against the
// temp path, the name the user knows.
bool copyToTempPath(RunState& run, const PathText& linkName, FileSystem::Identity& made) {
  ByteFile source(module::kStaging);
  ByteFile target(module::kStaging);
  FileStatus error = source.reopen(run.tempFile.handle(), run.keptName);
  if (error != dos::kOk) {
    noteFileFailure(run.keptName.view(), error);
    return false;
  }
  error = target.createPrivate(linkName);
  if (error != dos::kOk) {
    noteFileFailure(run.tempPath.view(), error);
    source.abandon();
    return false;
  }
  made = fileSystem().identify(target.handle());
  FileStatus copied = copyBlocks(source, target, run.copyBuffer, sizeof run.copyBuffer);
  source.abandon();
  target.close();
  if (!copied.ok()) {
    noteFileFailure(run.tempPath.view(), copied);
    removeIfSame(linkName, made);
    return false;
  }
  return true;
}

// Whether the temp path is another user's (their last body, say, in a temp directory shared
// with them): it is theirs to keep, and this run makes no name there.
bool tempPathIsAnotherUsers(const RunState& run) {
  FileSystem::Identity entry = fileSystem().identifyEntry(run.tempPath);
  return entry.exists && !entry.ownedByUser;
}

// The temp path gets the body too, as a second name of the copy made under a name of this run
// and then renamed over it, so a stale file or a symlink there is replaced, not followed. The
// second name is made new or not at all: something already at it (another user's, in a shared
// directory) is left where it is; so is the name renamed, unless it still is this run's.
bool placeAtTempPath(RunState& run) {
  if (run.tempPathForeign) {
    noteFileRefusal(run.tempPath.view(),
                    "another user's, left alone: this body's copy is not kept there after the run");
    return true;
  }
  PathText linkName = linkNameOf(run.keptName);
  FileSystem::Identity made = fileSystem().identify(run.tempFile.handle());
  if (fileSystem().linkOpenFile(run.tempFile.handle(), linkName) != dos::kOk &&
      !copyToTempPath(run, linkName, made)) {
    return failStaging(run, "Temp. file Write error\x07");
  }
  if (!fileSystem().identifyEntry(linkName).sameAs(made)) {
    noteFileRefusal(linkName.view(), "replaced by another file, left alone");
    return failStaging(run, "Temp. file Write error\x07");
  }
  FileStatus error = fileSystem().rename(linkName, run.tempPath);
  if (error != dos::kOk) {
    noteFileFailure(run.tempPath.view(), error);
    removeIfSame(linkName, made);
    return failStaging(run, "Temp. file Write error\x07");
  }
  return true;
}

}  // namespace

bool checkArguments(const RunState& run) {
  if (run.commandLine.count() == 0) {
    console().writeLine("No Parameters on command line\x07");
    console().writeLine(kUsageLine);
    return false;
  }
  std::string_view first = run.commandLine.argument(1);
  if (namesTempFile(first)) {
    noteFileRefusal(first, "is the temp copy that each run writes over");
    console().writeLine(upperCased(first).view(), " is can not proc.\x07");
    return false;
  }
  return true;
}

// Rewritten in place, a pipe or a device would be its own reader and writer (and a FIFO would
// block the run at its open): only a plain file can be both ends.
bool refuseInPlaceSpecial(const CommandLine& commandLine, const FileSystem::Identity& input) {
  if (commandLine.count() != 1 || !input.exists || input.regular || input.directory) return true;
  std::string_view name = commandLine.argument(1);
  noteFileRefusal(name, "Not a regular file, so it cannot be rewritten in place");
  console().writeLine(name, " is not a plain file; name an output file for it\x07");
  return false;
}

bool openInput(RunState& run) {
  const CommandLine& commandLine = run.commandLine;
  std::string_view first = commandLine.argument(1);
  run.inputName.assign(first);
  if (!refuseInPlaceSpecial(commandLine, fileSystem().identify(run.inputName))) return false;
  FileStatus error = run.inputFile.open(run.inputName);
  if (error != dos::kOk) {
    noteFileFailure(first, error);
    console().writeLine(first, " is not found\x07");
    return false;
  }
  if (!refuseInPlaceSpecial(commandLine, fileSystem().identify(run.inputFile.handle()))) {
    return false;
  }
  run.outputName.assign(commandLine.count() == 1 ? first : commandLine.argument(2));
  return true;
}

bool stageInput(RunState& run) {
  run.tempPath = findTempPath();
  run.tempPathForeign = tempPathIsAnotherUsers(run);
  // A temp file the user made read-only stays as it is, as the DOS program could not write it.
  FileStatus writable =
      run.tempPathForeign ? FileStatus{} : fileSystem().checkWritable(run.tempPath);
  if (!writable.ok()) {
    noteFileFailure(run.tempPath.view(), writable);
    console().writeLine("Temp. file Write error\x07");
    return false;
  }
  // When the output is the input itself, the copy is the only other home of the body once the
  // output is cut: it, and the note that says whose it is, must be on the disk first.
  bool rewritesInput =
      fileSystem().identify(run.outputName).sameAs(fileSystem().identify(run.inputFile.handle()));
  if (!makeKeptCopy(run, rewritesInput)) return false;
  // The input stays open to the end of the run: its lock keeps other runs off the body.
  if (rewritesInput) {
    run.tempFile.syncToDisk();
    FileStatus error = writeKeptNote(run);
    if (error != dos::kOk) {
      noteFileFailure(run.tempPath.view(), error);
      return failStaging(run, "Temp. file Write error\x07");
    }
  }
  if (!openKeptCopy(run) || !placeAtTempPath(run)) return false;
  if (rewritesInput) {
    FileStatus error = fileSystem().syncDirectoryOf(run.tempPath);
    if (error != dos::kOk) {
      fatalFileError(run.tempPath.view(), error, Place{module::kStaging, site::kSync});
    }
  }
  return true;
}
