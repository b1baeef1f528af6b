#include "sidefiles/hand_off.h"

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/own_file_names.h"
#include "base/run_end.h"
#include "base/text_file.h"
#include "console/console.h"
#include "console/screen_safe_text.h"
#include "sidefiles/side_file.h"

void readHandOff(const FileSystem::Identity& body, Answers& answers) {
  BufferedTextReader<1024> reader(module::kHandOff);
  answers.processedBySuffix.clear();
  PathText path = findOwnFile(own::kHandOff);
  // The run refuses a body that is the hand-off file before this; should one still come here,
  // it is the body, not a hand-off: reading it as one would delete it before anything else
  // holds the text.
  if (fileSystem().identify(path).sameAs(body)) return;
  // A hand-off that is refused is left where it is: To and Subject are asked for as without one.
  FileStatus status =
      openSideFile(reader, path, path.view(), {{}, "ZOREK.CMD is not a regular file\x07"});
  if (!status.ok()) return;
  console().writeLine("Found ZOREK.CMD");
  // The texts come from a message written outside: the screen gets no control byte of them.
  reader.readLine(answers.to);
  console().writeLine("To      <= ",
                      ScreenSafeText(answers.to.view(), ScreenTextKind::kForeign).view());
  answers.toKnown = true;
  reader.readLine(answers.subject);
  console().writeLine("Subject <= ",
                      ScreenSafeText(answers.subject.view(), ScreenTextKind::kForeign).view());
  answers.subjectKnown = true;
  answers.processedBySuffix.assign(" & MIRAL.EXE");
  reader.close();
  status = fileSystem().remove(path);
  if (!status.ok()) fatalFileError(path.view(), status, Place{module::kHandOff, site::kDelete});
}
