#include "expand/command_table.h"

#include "base/console.h"
#include "base/letter_case.h"
#include "base/number_text.h"
#include "base/system_clock.h"
#include "expand/line_expansion.h"
#include "expand/prompted_fields.h"
#include "run/abort_run.h"
#include "run/run_state.h"
#include "sidefiles/bid_counter.h"

namespace {

constexpr std::string_view kMonthNames[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

TextWriter& output() {
  return runState().outputWriter;
}

// The clock gives only these ranges; anything else would read past the name tables.
std::string_view monthName(std::uint16_t month) {
  return month >= 1 && month <= 12 ? kMonthNames[month] : "???";
}
std::string_view dayName(std::uint16_t dayOfWeek) {
  return dayOfWeek <= 6 ? kDayNames[dayOfWeek] : "???";
}

// A day or month number, with `padding` in front when it has one digit.
void writePadded(std::uint16_t number, char padding) {
  if (number < 10) output().writeChar(padding);
  output().writeNumber(number);
}

void writeDayMonthYear() {  // $D
  const RunDate& date = runState().runDate;
  writePadded(date.day, ' ');
  output().write(" ");
  output().write(monthName(date.month));
  output().write(".");
  output().writeNumber(date.year);
}

void writeDateLine() {  // $8
  RunState& run = runState();
  const RunDate& date = run.runDate;
  output().write("Date: ");
  output().write(dayName(date.dayOfWeek));
  output().write(", ");
  writePadded(date.day, ' ');
  output().write(" ");
  output().write(monthName(date.month));
  output().write(" ");
  output().write(twoDigits(static_cast<std::uint16_t>(date.year % 100)).view());
  output().write(" ");
  output().write(run.timeText.view());
  output().write(":");
  output().write(run.secondsText.view());
  output().write(" +0900");
}

void writeYearMonthDay() {  // $J
  const RunDate& date = runState().runDate;
  output().writeNumber(date.year);
  output().write("/");
  writePadded(date.month, '0');
  output().write("/");
  writePadded(date.day, '0');
}

// The rest of the staged input up to its end or first Ctrl-Z.
void copyStagedInput() {
  copyReadableText(runState().stagedReader, output());
}

[[noreturn]] void reportUnknownCommand(std::string_view letter) {
  char message[32] = "command Error $";
  std::size_t length = std::string_view(message).size();
  letter.copy(message + length, letter.size());
  length += letter.size();
  reportEnvError(std::string_view(message, length), "  \x07");
  abortRun();
}

}  // namespace

BoundedString<8> twoDigits(std::uint16_t n) {
  BoundedString<8> text;
  if (n < 10) text.append("0");
  text.append(NumberText(n).view());
  return text;
}

void takeDateTime() {
  // One reading serves the date, the time and the seconds, so they always agree.
  ClockReading clock = readSystemClock();
  RunState& run = runState();
  run.runDate.year = static_cast<std::uint16_t>(clock.year);
  run.runDate.month = static_cast<std::uint16_t>(clock.month);
  run.runDate.day = static_cast<std::uint16_t>(clock.day);
  run.runDate.dayOfWeek = static_cast<std::uint16_t>(clock.dayOfWeek);
  run.timeText.assign(twoDigits(static_cast<std::uint16_t>(clock.hour)).view());
  run.timeText.append(":");
  run.timeText.append(twoDigits(static_cast<std::uint16_t>(clock.minute)).view());
  run.secondsText.assign(twoDigits(static_cast<std::uint16_t>(clock.second)).view());
}

void reportMissingCommandLetter() {
  reportUnknownCommand(std::string_view());
}

void runCommand(char letter) {
  RunState& run = runState();
  switch (upperCaseByte(letter)) {
    case '@':
      askTo();
      return;
    case 'D':
      writeDayMonthYear();
      return;
    case ';':
      output().write(";");
      return;
    case '8':
      writeDateLine();
      return;
    case 'J':
      writeYearMonthDay();
      return;
    case 'W':
      output().write(dayName(run.runDate.dayOfWeek));
      return;
    case 'T':
      output().write(run.timeText.view());
      return;
    case '$':
      output().write("$");
      return;
    case 'I':
      copyStagedInput();
      return;
    case 'S':
      askSubject();
      return;
    case 'B':
      writeBid();
      return;
    case 'P':
      output().write("processed by ZOREK ");
      output().write(kVersionText);
      output().write(run.processedBySuffix.view());
      return;
    case 'V':
      output().write("ZOREK.EXE ");
      output().write(kVersionText);
      return;
    case 'E':
      askPostScript();
      return;
    case 'F':
      output().write(run.outputName.view());
      return;
    default:
      reportUnknownCommand(std::string_view(&letter, 1));
  }
}
