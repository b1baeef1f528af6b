#include "run/staging.h"

#include <cerrno>

#include "base/diagnostic.h"
#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/run_end.h"
#include "console/console.h"
#include "run/kept_copy.h"
#include "run/run_state.h"

namespace {

// A staging step failed: the half-made copy goes, the message is shown.
bool failStaging(RunNames& names, BodyFiles& files, std::string_view message) {
  releaseKeptCopy(names, files);
  console().writeLine(message);
  return false;
}

// Whether the note's name beside a new copy could be made: false when something was there
// already (another run's or another user's), and the copy is given up for another name.
enum class NoteMade { kYes, kTaken, kFailed };

NoteMade reserveNote(RunNames& names, BodyFiles& files, const PathText& copyName) {
  FileStatus error = files.noteFile.createPrivate(noteNameOf(copyName));
  if (error.ok()) {
    names.keptNoted = true;
    names.keptNote = fileSystem().identify(files.noteFile.handle());
    return NoteMade::kYes;
  }
  if (error.reason == EEXIST) return NoteMade::kTaken;
  noteFileFailure(names.tempPath.view(), error);
  return NoteMade::kFailed;
}

// A fresh private file beside the temp path, locked at once, and its note's name with it when
// `noted`. Another run that clears litter may take a new unlocked file for its own in the
// instant between, and remove it; in a shared directory another user may put something at the
// note's name: then this run simply makes another.
bool createKeptCopy(RunNames& names, BodyFiles& files, bool noted) {
  constexpr int kTries = 8;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    PathText name;
    FileStatus error = files.tempFile.createPrivateBeside(names.tempPath, name);
    if (error != dos::kOk) {
      noteFileFailure(names.tempPath.view(), error);
      return false;
    }
    FileSystem::Identity made = fileSystem().identify(files.tempFile.handle());
    // A file system without locks still gets its copy; only another run's lock sends it on.
    if (fileSystem().tryLock(files.tempFile.handle()) != dos::kLockViolation &&
        fileSystem().identify(name).sameAs(made)) {
      NoteMade note = noted ? reserveNote(names, files, name) : NoteMade::kYes;
      if (note == NoteMade::kYes) {
        names.keptName = name;
        files.tempCopy = made;
        return true;
      }
      removeIfSame(name, made);
      files.tempFile.abandon();
      if (note == NoteMade::kFailed) return false;
      continue;
    }
    files.tempFile.abandon();
  }
  noteFileRefusal(names.tempPath.view(), "every new copy beside it was taken by another run");
  return false;
}

// The body goes into this run's own copy; false when it could not be made or took less than
// the whole input (a full disk).
bool makeKeptCopy(RunNames& names, BodyFiles& files, bool rewritesInput) {
  if (!createKeptCopy(names, files, rewritesInput))
    return failStaging(names, files, "Temp. file Write error\x07");
  FileStatus copied = copyByKernelOrBuffer(files.inputFile, files.tempFile, files.copyBuffer,
                                           sizeof files.copyBuffer,
                                           rewritesInput ? ThenSynced::kYes : ThenSynced::kNo);
  if (!copied.ok()) {
    noteFileFailure(names.tempPath.view(), copied);
    return failStaging(names, files, "Temp. file Write error\x07");
  }
  return true;
}

// Opens the copy for `$I` and for a restore through the handle it was made with: in a
// directory that others may change, its name may be another file by now.
bool openKeptCopy(RunNames& names, BodyFiles& files) {
  FileSystem::Handle held = files.tempFile.handle();
  FileStatus error = files.stagedCopy.reopen(held, names.keptName);
  if (error == dos::kOk) error = files.stagedReader.reopen(held, names.keptName);
  if (error != dos::kOk) {
    noteFileFailure(names.keptName.view(), error);
    return failStaging(names, files, "Temp. file open error\x07");
  }
  return true;
}

// Where links cannot be made (a FAT stick, say), the temp path gets a copy of its own, as
// private as the kept one, read from the copy the run holds. A failure is noted against the
// temp path, the name the user knows.
bool copyToTempPath(const RunNames& names, BodyFiles& files, const PathText& linkName,
                    FileSystem::Identity& made) {
  ByteFile source(module::kStaging);
  ByteFile target(module::kStaging);
  FileStatus error = source.reopen(files.tempFile.handle(), names.keptName);
  if (error != dos::kOk) {
    noteFileFailure(names.keptName.view(), error);
    return false;
  }
  error = target.createPrivate(linkName);
  if (error != dos::kOk) {
    noteFileFailure(names.tempPath.view(), error);
    source.abandon();
    return false;
  }
  made = fileSystem().identify(target.handle());
  FileStatus copied = copyBlocks(source, target, files.copyBuffer, sizeof files.copyBuffer);
  source.abandon();
  target.close();
  if (!copied.ok()) {
    noteFileFailure(names.tempPath.view(), copied);
    removeIfSame(linkName, made);
    return false;
  }
  return true;
}

// Whether the temp path is another user's (their last body, say, in a temp directory shared
// with them): it is theirs to keep, and this run makes no name there.
bool tempPathIsAnotherUsers(const RunNames& names) {
  FileSystem::Identity entry = fileSystem().identifyEntry(names.tempPath);
  return entry.exists && !entry.ownedByUser;
}

// The temp path gets the body too, as a second name of the copy made under a name of this run
// and then renamed over it, so a stale file or a symlink there is replaced, not followed. The
// second name is made new or not at all: something already at it (another user's, in a shared
// directory) is left where it is; so is the name renamed, unless it still is this run's.
bool placeAtTempPath(RunNames& names, BodyFiles& files) {
  if (names.tempPathForeign) {
    noteFileRefusal(names.tempPath.view(),
                    "another user's, left alone: this body's copy is not kept there after the run");
    return true;
  }
  PathText linkName = linkNameOf(names.keptName);
  FileSystem::Identity made = files.tempCopy;
  if (fileSystem().linkOpenFile(files.tempFile.handle(), linkName) != dos::kOk &&
      !copyToTempPath(names, files, linkName, made)) {
    return failStaging(names, files, "Temp. file Write error\x07");
  }
  if (!fileSystem().identifyEntry(linkName).sameAs(made)) {
    noteFileRefusal(linkName.view(), "replaced by another file, left alone");
    return failStaging(names, files, "Temp. file Write error\x07");
  }
  FileStatus error = fileSystem().rename(linkName, names.tempPath);
  if (error != dos::kOk) {
    noteFileFailure(names.tempPath.view(), error);
    removeIfSame(linkName, made);
    return failStaging(names, files, "Temp. file Write error\x07");
  }
  return true;
}

}  // namespace

// Rewritten in place, a pipe or a device would be its own reader and writer (and a FIFO would
// block the run at its open): only a plain file can be both ends.
bool refuseInPlaceSpecial(const CommandLine& commandLine, const FileSystem::Identity& input) {
  if (commandLine.count() != 1 || !input.exists || input.regular || input.directory) return true;
  std::string_view name = commandLine.argument(1);
  noteFileRefusal(name, "Not a regular file, so it cannot be rewritten in place");
  console().writeLine(name, " is not a plain file; name an output file for it\x07");
  return false;
}

bool openInput(const CommandLine& commandLine, const RunNames& names, BodyFiles& files) {
  std::string_view first = commandLine.argument(1);
  if (!refuseInPlaceSpecial(commandLine, fileSystem().identify(names.inputName))) return false;
  files.input = FileSystem::Identity{};
  FileStatus error = files.inputFile.open(names.inputName);
  if (error != dos::kOk) {
    noteFileFailure(first, error);
    console().writeLine(first, " is not found\x07");
    return false;
  }
  files.input = fileSystem().identify(files.inputFile.handle());
  if (!refuseInPlaceSpecial(commandLine, files.input)) {
    return false;
  }
  return true;
}

bool stageInput(RunNames& names, BodyFiles& files) {
  names.tempPath = findTempPath();
  names.tempPathForeign = tempPathIsAnotherUsers(names);
  // A temp file the user made read-only stays as it is, as the DOS program could not write it.
  FileStatus writable =
      names.tempPathForeign ? FileStatus{} : fileSystem().checkWritable(names.tempPath);
  if (!writable.ok()) {
    noteFileFailure(names.tempPath.view(), writable);
    console().writeLine("Temp. file Write error\x07");
    return false;
  }
  // When the output is the input itself, the copy is the only other home of the body once the
  // output is cut: it, and the note that says whose it is, must be on the disk first.
  bool rewritesInput = fileSystem().identify(names.outputName).sameAs(files.input);
  if (!makeKeptCopy(names, files, rewritesInput)) return false;
  // The input stays open to the end of the run: its lock keeps other runs off the body.
  if (rewritesInput) {
    files.tempFile.syncToDisk();
    FileStatus error = writeKeptNote(names, files);
    if (error != dos::kOk) {
      noteFileFailure(names.tempPath.view(), error);
      return failStaging(names, files, "Temp. file Write error\x07");
    }
  }
  if (!openKeptCopy(names, files) || !placeAtTempPath(names, files)) return false;
  if (rewritesInput) {
    FileStatus error = fileSystem().syncDirectoryOf(names.tempPath);
    if (error != dos::kOk) {
      fatalFileError(names.tempPath.view(), error, Place{module::kStaging, site::kSync});
    }
  }
  return true;
}
