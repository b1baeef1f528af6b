/*
 * Finds a template command by its letter and runs it. Each row of kCommands pairs a letter with a
 * function that takes the Expansion, which carries the answers, lists, clock reading, staged input
 * and output, and writes its text to that output. The CommandResult tells the caller whether the
 * text was written or why not. A new command needs a function of the Row shape and a row in the
 * table.
 */
#include "expand/command_table.h"

#include "base/letter_case.h"
#include "base/version_text.h"
#include "expand/date_texts.h"
#include "expand/prompted_fields.h"
#include "sidefiles/bid_counter.h"

namespace {

using Row = CommandResult (*)(Expansion& expansion);

CommandResult writeTo(Expansion& expansion) {
  return askTo(expansion.answers, expansion.lists, expansion.output) ? CommandResult::kDone
                                                                     : CommandResult::kFailed;
}

CommandResult writeSubject(Expansion& expansion) {
  askSubject(expansion.answers, expansion.output);
  return CommandResult::kDone;
}

// An empty post script has a result of its own, so the caller can tell it from a failure.
CommandResult writePostScript(Expansion& expansion) {
  return askPostScript(expansion.answers, expansion.output) ? CommandResult::kDone
                                                            : CommandResult::kEmptyPostScript;
}

// The rest of the staged input up to its end or first Ctrl-Z.
CommandResult writeStagedInput(Expansion& expansion) {
  copyReadableText(expansion.stagedInput, expansion.output);
  return CommandResult::kDone;
}

CommandResult writeBid(Expansion& expansion) {
  std::string_view bid = takeBid(expansion.answers);
  // An empty bid means none could be had; nothing is written then.
  if (bid.empty()) return CommandResult::kFailed;
  expansion.output.write(bid);
  return CommandResult::kDone;
}

CommandResult writeProcessedBy(Expansion& expansion) {
  expansion.output.write("processed by ZOREK ");
  expansion.output.write(kVersionText);
  // The suffix follows the version with nothing between, so any space must be in the suffix
  // itself.
  expansion.output.write(expansion.answers.processedBySuffix.view());
  return CommandResult::kDone;
}

CommandResult writeVersion(Expansion& expansion) {
  expansion.output.write("ZOREK.EXE ");
  expansion.output.write(kVersionText);
  return CommandResult::kDone;
}

CommandResult writeOutputName(Expansion& expansion) {
  expansion.output.write(expansion.outputName);
  return CommandResult::kDone;
}

// Makes a Row out of a date or time writer. All of them use the reading held in the Expansion
// rather than asking the clock, so a date and a time from the same reading agree.
template <void (*write)(TextWriter&, const ClockReading&)>
CommandResult writeClock(Expansion& expansion) {
  write(expansion.output, expansion.clock);
  return CommandResult::kDone;
}

// The character is a template argument because a Row is a plain function pointer and can carry no
// data.
template <char kCharacter>
CommandResult writeCharacter(Expansion& expansion) {
  expansion.output.writeChar(kCharacter);
  return CommandResult::kDone;
}

struct Command {
  // Lookup raises only the wanted letter, so a row in lower case would never match.
  char letter;  // upper case; a command letter is taken in either case
  Row run;
};

// Every command but `$C`, which the expander itself handles (line_expansion.cpp).
constexpr Command kCommands[] = {
    {'@', writeTo},
    {'D', writeClock<writeDayMonthYear>},
    {';', writeCharacter<';'>},
    {'8', writeClock<writeDateLine>},
    {'J', writeClock<writeYearMonthDay>},
    {'W', writeClock<writeDayName>},
    {'T', writeClock<writeTime>},
    {'$', writeCharacter<'$'>},
    {'I', writeStagedInput},
    {'S', writeSubject},
    {'B', writeBid},
    {'P', writeProcessedBy},
    {'V', writeVersion},
    {'E', writePostScript},
    {'F', writeOutputName},
};

}  // namespace

// The letter is raised first, so `d` runs the row of `D`. `C` has no row and gives kNoSuchCommand
// here, so the caller must deal with it before this call.
CommandResult runCommand(char letter, Expansion& expansion) {
  char wanted = upperCaseByte(letter);
  for (const Command& command : kCommands) {
    if (command.letter == wanted) return command.run(expansion);
  }
  return CommandResult::kNoSuchCommand;
}

bool isCommand(char letter) {
  char wanted = upperCaseByte(letter);
  for (const Command& command : kCommands) {
    if (command.letter == wanted) return true;
  }
  // `C` counts as a command although runCommand does not know it.
  return wanted == 'C';
}
