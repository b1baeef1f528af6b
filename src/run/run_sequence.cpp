#include "run/run_sequence.h"

#include <cstdio>

#include "base/break_flag.h"
#include "base/diagnostic.h"
#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/own_file_names.h"
#include "base/run_end.h"
#include "base/version_text.h"
#include "console/charset.h"
#include "console/console.h"
#include "expand/env_loader.h"
#include "expand/expansion.h"
#include "expand/line_expansion.h"
#include "run/body_locks.h"
#include "run/file_arguments.h"
#include "run/kept_copy.h"
#include "run/own_files.h"
#include "run/preset_options.h"
#include "run/program_options.h"
#include "run/recovery.h"
#include "run/run_ending.h"
#include "run/run_state.h"
#include "run/setup_hints.h"
#include "run/staging.h"
#include "sidefiles/hand_off.h"
#include "sidefiles/preset_stage.h"
#include "sidefiles/select_lists.h"
#include "sidefiles/select_menus.h"

namespace {

void showBanner() {
  console().writeLine(kBanner, kVersionText);
}

// The env file: ZOREK.ENV in ZOENV, or the form chosen from the form list. False after the
// list's format error.
bool chooseEnvFile(RunNames& names, LentTables& tables) {
  names.envName = ownFilePath(own::kEnvFile);
  const PresetAnswers& preset = tables.answers.preset;
  if (preset.formGiven) {
    // Named on the command line: the list was read and the form found before anything changed.
    showPresetForm(tables.lists, preset.formRow);
    names.envName.assign(tables.lists.rows[preset.formRow].value.view());
    return true;
  }
  std::size_t count = 0;
  if (!readFormList(tables.lists, count)) return false;
  if (count > 0) {
    std::size_t row = selectForm(tables.lists, count);
    // The form's value is the path as written, with no ZOENV in front of it.
    names.envName.assign(tables.lists.rows[row].value.view());
  }
  return true;
}

// False after the report of a template that is refused or not there.
bool loadTemplate(const RunNames& names, EnvTable& env) {
  console().writeLine("Reading Env file ", names.envName.view());
  if (!loadEnv(names.envName, env)) return false;
  console().writeLineEnd();
  if (env.rowCount == 0) {
    console().writeLine(names.envName.view(), " not found\x07");
    hintEnvFileNotFound(names.envName);
    return false;
  }
  return true;
}

void createOutput(const RunNames& names, BodyFiles& files, EndFlags& ending) {
  // A break that came during staging ends the run here, before the output (often the input
  // itself) is cut.
  pollBreak();
  if (!lockNewOutput(names, files)) endRun(1);
  // Rewritten in place, the body is written over: its copy and the note are on the disk, and
  // its blocks are used again. Another output is cut first, so a run stopped halfway leaves a
  // message that is visibly short, never one with the old file's tail after it.
  FileStatus error = names.keptNoted ? files.outputWriter.createOver(names.outputName)
                                     : files.outputWriter.create(names.outputName);
  if (error != dos::kOk) {
    fatalFileError(names.outputName.view(), error, Place{module::kRunSequence, site::kOpen});
  }
  ending.outputCreated = true;
  // In place, the kept copy is from now on the body's only other home.
  ending.bodyAway = names.keptNoted;
}

bool expandTemplate(const RunNames& names, BodyFiles& files, LentTables& tables) {
  Expansion expansion = expansionOf(names, files, tables);
  return expandEnv(expansion);
}

// Once the output is closed whole the run is done: a break or a failure closing the copies
// after it changes neither the message nor the exit code.
[[noreturn]] void finishOutput(const CommandLine& commandLine, RunNames& names, BodyFiles& files,
                               EndFlags& ending, const Answers& answers) {
  // Rewritten in place, the message is on the disk before the note that names the body's copy
  // goes: a power cut then leaves the whole message, or the note, never neither. A failure here
  // is the output's write failure, and the body goes back.
  // Before that flush, the note records the finished message, so that a later run knows it
  // whole when it finds it.
  if (ending.bodyAway) {
    files.outputWriter.finish();
    recordFinishedMessage(names, files, answers);
    files.outputWriter.syncToDisk();
  }
  files.outputWriter.close();
  holdBreaks();
  ending.outputCreated = false;
  ending.bodyAway = false;
  releaseKeptCopy(names, files);
  endScreenAttributes(commandLine, ending);
  console().writeLineQuietly("Zorek Done");
  // Nothing of the body is at stake any more: the locks go with their files. The output's lock
  // was opened only to be held, so a failure to close it is told and changes no outcome.
  files.inputFile.abandon();
  if (files.outputLock != FileSystem::kNoHandle) {
    FileStatus closed = fileSystem().close(files.outputLock);
    if (!closed.ok()) noteFileFailure(names.outputName.view(), closed);
  }
  files.outputLock = FileSystem::kNoHandle;
  endRun(0);
}

// ZOCHARSET against the locale, when it is set: false after writing why it cannot be used. A
// setup set that cannot be converted would put typed answers in another set than the message
// around them.
bool startCharacterSet() {
  std::string_view setupSet = envLookup("ZOCHARSET");
  if (startSetupCharacterSet(setupSet)) return true;
  std::string_view localeSet = localeCharacterSet();
  int lackingByte = -1;
  switch (charsetRefusal(setupSet, localeSet, lackingByte)) {
    case CharsetRefusal::kLocaleLacks: {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(lackingByte));
      noteProblem({"ZOCHARSET: '", setupSet, "' cannot be used under the locale's character set '",
                   localeSet, "', which has no character for its byte ", byte});
      break;
    }
    case CharsetRefusal::kAsciiLost:
      noteProblem({"ZOCHARSET: '", setupSet, "' cannot be used: it does not keep ASCII as it is"});
      break;
    case CharsetRefusal::kUnknown:
      noteProblem({"ZOCHARSET: '", setupSet, "' cannot be used: iconv does not know it"});
      break;
  }
  console().writeLine(setupSet, " is not a character set this system converts (ZOCHARSET)\x07");
  return false;
}

}  // namespace

void runSequence(RunState& run) {
  const CommandLine& commandLine = run.commandLine;
  RunNames& names = run.names;
  BodyFiles& files = run.files;
  LentTables& tables = run.tables;
  answerOptions(commandLine);
  showBanner();
  if (!startCharacterSet()) endRun(1);
  if (!checkArguments(commandLine)) endRun(1);
  std::string_view envDirectory = envLookup("zoenv");
  if (!envDirectory.empty()) {
    console().writeLine("ZOENV File Dir->", envDirectory);
  }
  // What the command line answers in advance is checked before anything is touched.
  if (!takePresetOptions(commandLine, tables.answers.preset) ||
      !settlePresetForm(tables.answers.preset, tables.lists)) {
    endRun(1);
  }
  nameInputAndOutput(commandLine, names);
  if (!openInput(commandLine, names, files)) endRun(1);
  // Nothing is changed before these: another run's body, the program's own files and the
  // bodies that earlier runs left are all told of first.
  if (!refuseOwnFiles(names, files) || !lockBody(names, files) ||
      !reportAndClearLeftCopies(names, files)) {
    endRun(1);
  }
  takePresetAnswers(tables.answers);
  if (!readHandOff(files.input, tables.answers)) {
    showPresetAnswers(tables.answers);
  }
  // Nothing has been written yet at these steps, so a failure has nothing to restore.
  if (!chooseEnvFile(names, tables)) endRun(1);
  if (!refuseEnvFileAsBody(names, files)) endRun(1);
  if (!loadTemplate(names, tables.env)) endRun(1);
  if (!stageInput(names, files)) {
    hintTempPlace();
    endRun(1);
  }
  createOutput(names, files, run.ending);
  // One reading serves the date, the time and the seconds, so they always agree.
  tables.clock = readSystemClock();
  // A template error ends the run after the output was created: the end puts the body back.
  if (!expandTemplate(names, files, tables)) endRun(1);
  finishOutput(run.commandLine, names, files, run.ending, tables.answers);
}
