#include "sidefiles/hand_off.h"

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/run_end.h"
#include "base/text_file.h"
#include "console/console.h"

void readHandOff(const FileSystem::Identity& body, Answers& answers) {
  static BufferedTextReader<1024> reader(module::kHandOff);
  answers.processedBySuffix.clear();
  PathText path("zorek.cmd");
  fileSystem().findIgnoringCase(path);
  // A message file that happens to be named zorek.cmd is the body, not a hand-off: reading it
  // as one would delete it before anything else holds the text.
  if (fileSystem().identify(path).sameAs(body)) return;
  if (reader.open(path) != dos::kOk) return;
  console().writeLine("Found ZOREK.CMD");
  reader.readLine(answers.to);
  console().writeLine("To      <= ", answers.to.view());
  answers.toKnown = true;
  reader.readLine(answers.subject);
  console().writeLine("Subject <= ", answers.subject.view());
  answers.subjectKnown = true;
  answers.processedBySuffix.assign(" & MIRAL.EXE");
  reader.close();
  int error = fileSystem().remove(path);
  if (error != dos::kOk) fatalFileError(path.view(), error, Place{module::kHandOff, site::kDelete});
}
