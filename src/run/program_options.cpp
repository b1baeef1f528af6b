#include "run/program_options.h"

#include <cerrno>
#include <initializer_list>

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "base/run_end.h"
#include "base/version_text.h"
#include "run/preset_options.h"
#include "run/setup_check.h"

namespace {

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

}  // namespace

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
