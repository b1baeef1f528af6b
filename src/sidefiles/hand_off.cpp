#include "sidefiles/hand_off.h"

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/own_file_names.h"
#include "base/run_end.h"
#include "base/text_file.h"
#include "console/console.h"
#include "console/screen_safe_text.h"
#include "sidefiles/side_file.h"

namespace {

// One line of the file into `text`, unless `known` already: the line is then read past, and
// standard error tells that the command line's `option` won over it, when the file has that
// line at all.
template <std::size_t N>
void takeLine(TextReader& reader, BoundedString<N>& text, bool& known, std::string_view file,
              std::string_view option, std::string_view line) {
  if (!known) {
    reader.readLine(text);
    known = true;
    return;
  }
  if (reader.atEnd()) return;
  BoundedString<N> unused;
  reader.readLine(unused);
  noteProblem({file, ": ", option, " is used in place of its ", line, " line"});
}

}  // namespace

bool readHandOff(const FileSystem::Identity& body, Answers& answers) {
  BufferedTextReader<1024> reader(module::kHandOff);
  answers.processedBySuffix.clear();
  PathText path = findOwnFile(own::kHandOff);
  // The run refuses a body that is the hand-off file before this; should one still come here,
  // it is the body, not a hand-off: reading it as one would delete it before anything else
  // holds the text.
  if (fileSystem().identify(path).sameAs(body)) return false;
  // A hand-off that is refused is left where it is: To and Subject are asked for as without one.
  // Only the user's own file presets them: in a directory that others may change, neither
  // their file nor their link can put words into this user's message.
  PathText end(path);
  // The entry at the name as it was when followed: a link is removed only while it is that one.
  FileSystem::Identity followed = fileSystem().identifyEntry(path);
  FileStatus status = openSideFile(reader, path, path.view(),
                                   {{}, "ZOREK.CMD is not a regular file\x07", true}, &end);
  if (!status.ok()) return false;
  FileSystem::Identity file = fileSystem().identify(reader.handle());
  if (!file.ownedByUser) {
    noteFileRefusal(end.view(), "another user's file, left where it is and not read");
    reader.abandon();
    return false;
  }
  console().writeLine("Found ZOREK.CMD");
  // The texts come from a message written outside: the screen gets no control byte of them.
  takeLine(reader, answers.to, answers.toKnown, path.view(), "--to", "To");
  console().writeLine("To      <= ",
                      ScreenSafeText(answers.to.view(), ScreenTextKind::kForeign).view());
  takeLine(reader, answers.subject, answers.subjectKnown, path.view(), "--subject", "Subject");
  console().writeLine("Subject <= ",
                      ScreenSafeText(answers.subject.view(), ScreenTextKind::kForeign).view());
  answers.processedBySuffix.assign(" & MIRAL.EXE");
  reader.close();
  // The name goes (a link of the user's own included), and only while it still is what was
  // read: a file put in its place meanwhile is left where it is.
  bool same = false;
  status = fileSystem().removeIfSame(path, end.view() == path.view() ? file : followed, same);
  if (!status.ok()) fatalFileError(path.view(), status, Place{module::kHandOff, site::kDelete});
  return true;
}
