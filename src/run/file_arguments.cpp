/*
 * Turns away command lines that name no input or name the temp file, then picks the input and
 * output names. checkArguments should accept the line before nameInputAndOutput runs, since the
 * latter reads the first name without looking whether there is one.
 */
#include "run/file_arguments.h"

#include "base/diagnostic.h"
#include "base/file_system.h"
#include "base/letter_case.h"
#include "base/own_file_names.h"
#include "console/console.h"
#include "run/kept_copy.h"
#include "run/usage_line.h"

namespace {

PathText upperCased(std::string_view text) {
  PathText upper;
  for (char c : text) {
    char u = upperCaseByte(c);
    upper.append(std::string_view(&u, 1));
  }
  return upper;
}

bool namesTempFile(std::string_view first) {
  // Comparing the text first catches the temp name in any letter case, without needing the file to
  // exist.
  PathText comparedTemp = ownFilePath(own::kTempFile);
  if (equalIgnoringLetterCase(first, comparedTemp.view())) return true;
  // The same file under another name (./Zorek.Tmp, a link to it) would be staged over itself.
  return fileSystem().identify(PathText(first)).sameAs(fileSystem().identify(findTempPath()));
}

}  // namespace

bool checkArguments(const CommandLine& commandLine) {
  if (commandLine.count() == 0) {
    console().writeLine("No Parameters on command line\x07");
    console().writeLine(kUsageLine);
    noteUsageProblem({"missing input file name"});
    return false;
  }
  std::string_view first = commandLine.argument(1);
  if (namesTempFile(first)) {
    noteFileRefusal(first, "is the temp copy that each run writes over");
    console().writeLine(upperCased(first).view(), " is can not proc.\x07");
    return false;
  }
  return true;
}

void nameInputAndOutput(const CommandLine& commandLine, RunNames& names) {
  std::string_view first = commandLine.argument(1);
  names.inputName.assign(first);
  // The count decides, not an empty second name: IN.TXT alone gives IN.TXT twice, while IN.TXT
  // followed by an empty word keeps the output empty.
  names.outputName.assign(commandLine.count() == 1 ? first : commandLine.argument(2));
}
