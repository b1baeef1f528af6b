#include "run/run_sequence.h"

#include <cstdio>

#include <cerrno>
#include <initializer_list>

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
#include "run/kept_copy.h"
#include "run/own_files.h"
#include "run/preset_options.h"
#include "run/recovery.h"
#include "run/run_ending.h"
#include "run/run_state.h"
#include "run/setup_check.h"
#include "run/setup_hints.h"
#include "run/staging.h"
#include "sidefiles/hand_off.h"
#include "sidefiles/preset_stage.h"
#include "sidefiles/select_lists.h"
#include "sidefiles/select_menus.h"

namespace {

constexpr std::string_view kBanner = "Z O R E K.EXE  Message Formatter  ";

void showBanner() {
  console().writeLine(kBanner, kVersionText);
}

// --help and --version are the Linux tool's own texts, not the console of a run: LF line ends,
// the bytes as they are. A reader that quit early (a closed pipe) is no failure here; any other
// failed write is told on standard error, and the run ends with 1.
[[noreturn]] void answerWith(std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    std::size_t put = 0;
    FileStatus status =
        fileSystem().write(FileSystem::kStandardOutput, piece.data(), piece.size(), put);
    if (status.reason == EPIPE) endRun(0);
    if (!status.ok()) {
      noteFileFailure("standard output", status);
      endRun(1);
    }
  }
  endRun(0);
}

[[noreturn]] void showVersion(const CommandLine&) {
  answerWith({"zorek " ZOREK_VERSION "\n",
              "Copyright (c) 2026 the zorek authors. ISC licence; there is no warranty.\n", kBanner,
              kVersionText, "\n"});
}

[[noreturn]] void showHelp(const CommandLine&) {
  answerWith(
      {"Usage: zorek [OPTION]... [--] input [output]\n"
       "       zorek --help | -h | --version\n"
       "       zorek --check [OPTION]... [envfile]\n"
       "  Fills the env file template with the message body in input and writes the\n"
       "  message to output, or over input itself when no output is named; To,\n"
       "  Subject and PostScript are asked on the console. An empty output name\n"
       "  writes the message to standard output. -- ends the options, for a file\n"
       "  name that starts with -.\n"
       "  --check            checks the setup (templates, lists, counter, ZOENV,\n"
       "                     ZOTMP), or envfile in place of its templates, and\n"
       "                     changes nothing; beside the answers below, says\n"
       "                     which questions a run given them would still ask\n"
       "Answers given in advance (then not asked; also as --to=ADDRESS):\n"
       "  --to ADDRESS       the To address\n"
       "  --subject TEXT     the Subject\n"
       "  --postscript TEXT  the PostScript at every $E; given again, at the next $E\n"
       "  --form N|LABEL     the Nth form of zorek.sct, or the one with that label\n"
       "                     or a label that begins with it\n"
       "Environment:\n"
       "  ZOENV      directory of ZOREK.ENV, zorek.bid, zorek.sct, zorek.id\n"
       "  ZOTMP      directory of the temp copy Zorek.Tmp and the kept copies\n"
       "  ZOCHARSET  character set of templates, lists and bodies (SHIFT_JIS...)\n"
       "Files:\n"
       "  zorek.cmd  in the current directory: To and Subject for one run\n"
       "Exit: 0 done, 1 reported failure, 255 break, else the run-time error number.\n"
       "Template commands, keys and files: man zorek (in the build tree:\n"
       "man -l build/zorek.1)\n"});
}

[[noreturn]] void answerCheck(const CommandLine& commandLine) {
  endRun(checkSetup(commandLine));
}

// An option that stands alone, with at most `files` file names beside it.
struct StandaloneOption {
  std::string_view name;
  std::size_t files;
  void (*answer)(const CommandLine& commandLine);  // ends the run
};

constexpr StandaloneOption kStandaloneOptions[] = {
    {"--help", 0, showHelp},
    {"-h", 0, showHelp},
    {"--version", 0, showVersion},
    {"--check", 1, answerCheck},
};

const StandaloneOption* findOption(std::string_view name) {
  for (const StandaloneOption& option : kStandaloneOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// False, with the first argument beside `option` (the `at`-th option) that it does not take,
// when there is one. Beside one that takes files, the answers given in advance may stand too.
bool takesAllBeside(const CommandLine& commandLine, std::size_t at, const StandaloneOption& option,
                    std::string_view& unexpected) {
  if (option.files == 0) {
    if (commandLine.wordCount() <= 1) return true;
    // The first argument beside the option, in the order given.
    unexpected = commandLine.word(commandLine.word(1) == option.name ? 2 : 1);
    return false;
  }
  for (std::size_t n = 1; n <= commandLine.optionCount(); ++n) {
    if (n == at || isPresetOption(commandLine.optionName(n))) continue;
    unexpected = commandLine.option(n);
    return false;
  }
  if (commandLine.count() > option.files) {
    unexpected = commandLine.argument(option.files + 1);
    return false;
  }
  return true;
}

// Each of these stands alone; the options that answer questions in advance take a value each;
// any other option, and an option with anything beside it that it does not take, is refused
// before anything is touched (a body named "-x" is "-- -x" or "./-x"). Returns only when the
// command line asks for a run.
void answerOptions(const CommandLine& commandLine) {
  std::size_t standalone = 0;  // the first option that stands alone, from 1
  for (std::size_t n = 1; n <= commandLine.optionCount(); ++n) {
    std::string_view option = commandLine.option(n);
    if (findOption(option) != nullptr) {
      if (standalone == 0) standalone = n;
    } else if (!isPresetOption(commandLine.optionName(n))) {
      noteUsageProblem({"unknown option '", option, "'"});
      endRun(1);
    }
  }
  if (!checkPresetOptions(commandLine)) endRun(1);
  if (standalone == 0) return;
  const StandaloneOption& option = *findOption(commandLine.option(standalone));
  std::string_view unexpected;
  if (!takesAllBeside(commandLine, standalone, option, unexpected)) {
    noteUsageProblem({"unexpected argument '", unexpected, "' with ", option.name});
    endRun(1);
  }
  option.answer(commandLine);
  endRun(0);
}

// The env file: ZOREK.ENV in ZOENV, or the form chosen from the form list. False after the
// list's format error.
bool chooseEnvFile(RunState& run) {
  run.envName = ownFilePath(own::kEnvFile);
  const PresetAnswers& preset = run.answers.preset;
  if (preset.formGiven) {
    // Named on the command line: the list was read and the form found before anything changed.
    showPresetForm(run.lists, preset.formRow);
    run.envName.assign(run.lists.rows[preset.formRow].value.view());
    return true;
  }
  std::size_t count = 0;
  if (!readFormList(run.lists, count)) return false;
  if (count > 0) {
    std::size_t row = selectForm(run.lists, count);
    // The form's value is the path as written, with no ZOENV in front of it.
    run.envName.assign(run.lists.rows[row].value.view());
  }
  return true;
}

// False after the report of a template that is refused or not there.
bool loadTemplate(RunState& run) {
  console().writeLine("Reading Env file ", run.envName.view());
  if (!loadEnv(run.envName, run.env)) return false;
  console().writeLineEnd();
  if (run.env.rowCount == 0) {
    console().writeLine(run.envName.view(), " not found\x07");
    hintEnvFileNotFound(run.envName);
    return false;
  }
  return true;
}

void createOutput(RunState& run) {
  // A break that came during staging ends the run here, before the output (often the input
  // itself) is cut.
  pollBreak();
  if (!lockNewOutput(run)) endRun(1);
  // Rewritten in place, the body is written over: its copy and the note are on the disk, and
  // its blocks are used again. Another output is cut first, so a run stopped halfway leaves a
  // message that is visibly short, never one with the old file's tail after it.
  FileStatus error = run.keptNoted ? run.outputWriter.createOver(run.outputName)
                                   : run.outputWriter.create(run.outputName);
  if (error != dos::kOk) {
    fatalFileError(run.outputName.view(), error, Place{module::kRunSequence, site::kOpen});
  }
  run.outputCreated = true;
  // In place, the kept copy is from now on the body's only other home.
  run.bodyAway = run.keptNoted;
}

bool expandTemplate(RunState& run) {
  Expansion expansion = expansionOf(run);
  return expandEnv(expansion);
}

// Once the output is closed whole the run is done: a break or a failure closing the copies
// after it changes neither the message nor the exit code.
[[noreturn]] void finishOutput(RunState& run) {
  // Rewritten in place, the message is on the disk before the note that names the body's copy
  // goes: a power cut then leaves the whole message, or the note, never neither. A failure here
  // is the output's write failure, and the body goes back.
  // Before that flush, the note records the finished message, so that a later run knows it
  // whole when it finds it.
  if (run.bodyAway) {
    run.outputWriter.finish();
    recordFinishedMessage(run);
    run.outputWriter.syncToDisk();
  }
  run.outputWriter.close();
  holdBreaks();
  run.outputCreated = false;
  run.bodyAway = false;
  releaseKeptCopy(run);
  endScreenAttributes(run);
  console().writeLineQuietly("Zorek Done");
  // Nothing of the body is at stake any more: the locks go with their files. The output's lock
  // was opened only to be held, so a failure to close it is told and changes no outcome.
  run.inputFile.abandon();
  if (run.outputLock != FileSystem::kNoHandle) {
    FileStatus closed = fileSystem().close(run.outputLock);
    if (!closed.ok()) noteFileFailure(run.outputName.view(), closed);
  }
  run.outputLock = FileSystem::kNoHandle;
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
  answerOptions(run.commandLine);
  showBanner();
  if (!startCharacterSet()) endRun(1);
  if (!checkArguments(run)) {
    if (run.commandLine.count() == 0) noteUsageProblem({"missing input file name"});
    endRun(1);
  }
  std::string_view envDirectory = envLookup("zoenv");
  if (!envDirectory.empty()) {
    console().writeLine("ZOENV File Dir->", envDirectory);
  }
  // What the command line answers in advance is checked before anything is touched.
  if (!takePresetOptions(run.commandLine, run.answers.preset) ||
      !settlePresetForm(run.answers.preset, run.lists)) {
    endRun(1);
  }
  if (!openInput(run)) endRun(1);
  // Nothing is changed before these: another run's body, the program's own files and the
  // bodies that earlier runs left are all told of first.
  if (!refuseOwnFiles(run) || !lockBody(run) || !reportAndClearLeftCopies(run)) endRun(1);
  takePresetAnswers(run.answers);
  if (!readHandOff(fileSystem().identify(run.inputFile.handle()), run.answers)) {
    showPresetAnswers(run.answers);
  }
  // Nothing has been written yet at these steps, so a failure has nothing to restore.
  if (!chooseEnvFile(run)) endRun(1);
  if (!refuseEnvFileAsBody(run)) endRun(1);
  if (!loadTemplate(run)) endRun(1);
  if (!stageInput(run)) {
    hintTempPlace();
    endRun(1);
  }
  createOutput(run);
  // One reading serves the date, the time and the seconds, so they always agree.
  run.clock = readSystemClock();
  // A template error ends the run after the output was created: the end puts the body back.
  if (!expandTemplate(run)) endRun(1);
  finishOutput(run);
}
