#include "expand/command_table.h"

#include "base/letter_case.h"
#include "base/version_text.h"
#include "expand/date_texts.h"
#include "expand/prompted_fields.h"
#include "sidefiles/bid_counter.h"

namespace {

// The rest of the staged input up to its end or first Ctrl-Z.
void copyStagedInput(Expansion& expansion) {
  copyReadableText(expansion.stagedInput, expansion.output);
}

}  // namespace

CommandResult runCommand(char letter, Expansion& expansion) {
  TextWriter& output = expansion.output;
  const ClockReading& clock = expansion.clock;
  switch (upperCaseByte(letter)) {
    case '@':
      return askTo(expansion.answers, expansion.lists, output) ? CommandResult::kDone
                                                               : CommandResult::kFailed;
    case 'D':
      writeDayMonthYear(output, clock);
      break;
    case ';':
      output.write(";");
      break;
    case '8':
      writeDateLine(output, clock);
      break;
    case 'J':
      writeYearMonthDay(output, clock);
      break;
    case 'W':
      writeDayName(output, clock);
      break;
    case 'T':
      writeTime(output, clock);
      break;
    case '$':
      output.write("$");
      break;
    case 'I':
      copyStagedInput(expansion);
      break;
    case 'S':
      askSubject(expansion.answers, output);
      break;
    case 'B': {
      std::string_view bid = takeBid(expansion.answers);
      if (bid.empty()) return CommandResult::kFailed;
      output.write(bid);
      break;
    }
    case 'P':
      output.write("processed by ZOREK ");
      output.write(kVersionText);
      output.write(expansion.answers.processedBySuffix.view());
      break;
    case 'V':
      output.write("ZOREK.EXE ");
      output.write(kVersionText);
      break;
    case 'E':
      return askPostScript(expansion.answers, output) ? CommandResult::kDone
                                                      : CommandResult::kEmptyPostScript;
    case 'F':
      output.write(expansion.outputName);
      break;
    default:
      return CommandResult::kNoSuchCommand;
  }
  return CommandResult::kDone;
}
