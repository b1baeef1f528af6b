#include "sidefiles/hand_off.h"

#include "base/console.h"
#include "base/error_numbers.h"
#include "base/run_end.h"
#include "base/text_file.h"
#include "run/run_state.h"

void readHandOff() {
  static BufferedTextReader<1024> reader(module::kHandOff);
  RunState& run = runState();
  run.processedBySuffix.clear();
  PathText path("zorek.cmd");
  fileSystem().findIgnoringCase(path);
  // A message file that happens to be named zorek.cmd is the body, not a hand-off: reading it
  // as one would delete it before anything else holds the text.
  if (fileSystem().identify(path).sameAs(fileSystem().identify(run.inputFile.handle()))) return;
  if (reader.open(path) != dos::kOk) return;
  console().writeLine("Found ZOREK.CMD");
  reader.readLine(run.toText);
  console().writeLine("To      <= ", run.toText.view());
  run.toKnown = true;
  reader.readLine(run.subjectText);
  console().writeLine("Subject <= ", run.subjectText.view());
  run.subjectKnown = true;
  run.processedBySuffix.assign(" & MIRAL.EXE");
  reader.close();
  int error = fileSystem().remove(path);
  if (error != dos::kOk) fatalError(error, placeOf(module::kHandOff, site::kDelete));
}
