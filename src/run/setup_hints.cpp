/*
 * Explains a failed lookup of an env file or temp copy by naming the place that was searched and
 * the setting that chose it. Both hint functions rest on readSideFileVariable, which sorts a
 * variable's value into one of four uses, and they word their line by that use. The text builders
 * only return text or a path; the lines themselves go out through noteProblem. Nothing is kept
 * between calls.
 */
#include "run/setup_hints.h"

#include "base/diagnostic.h"
#include "base/environment.h"
#include "base/file_system.h"
#include "base/own_file_names.h"
#include "run/kept_copy.h"

namespace {

void hintFormNotFound(const PathText& envName) {
  BoundedString<512> here = currentDirectoryText();
  PathText instead = formPathInSetup(envName);
  if (instead.empty()) {
    noteProblem({envName.view(), ": a form's path in zorek.sct is taken from ", here.view(),
                 ", not from ZOENV"});
    return;
  }
  noteProblem({envName.view(), ": a form's path in zorek.sct is taken from ", here.view(),
               ", not from ZOENV; ", instead.view(), " is there: write that path in zorek.sct"});
}

}  // namespace

// "the current directory (/home/ann)", or without the name when it cannot be had.
BoundedString<512> currentDirectoryText() {
  BoundedString<512> text;
  text.assign("the current directory");
  PathText directory;
  if (fileSystem().currentDirectory(directory).ok()) {
    text.append(" (");
    text.append(directory.view());
    text.append(")");
  }
  return text;
}

// Only the last part of the path is tried: with ZOENV naming a directory, "/old/forms/LETTER.ENV"
// is looked for there as "LETTER.ENV".
PathText formPathInSetup(const PathText& formPath) {
  SideFileVariable zoenv = readSideFileVariable("ZOENV");
  if (zoenv.use != SideFileVariable::Use::kDirectory) return {};
  std::string_view name = formPath.view();
  std::size_t slash = name.rfind('/');
  std::string_view lastPart = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // Without a last part ("forms/", or no path at all) there is no file name to look for.
  if (lastPart.empty()) return {};
  PathText candidate = sideFilePath("ZOENV", lastPart);
  // A candidate equal to the path that already failed would be no advice, so it is dropped.
  if (candidate.view() == formPath.view() || !fileSystem().findIgnoringCase(candidate)) return {};
  // A directory or device of that name is not offered as a form.
  if (!fileSystem().identify(candidate).regular) return {};
  return candidate;
}

// The result holds views, not copies, so the name and the variable's text must outlive it.
SideFileVariable readSideFileVariable(std::string_view name) {
  SideFileVariable variable;
  variable.name = name;
  variable.value = envLookup(name);
  // A variable set to nothing counts as unset; leaving here also keeps back() below off an empty
  // view.
  if (variable.value.empty()) return variable;
  // Asked before the last character is looked at, so the '/' matters only when there is no such
  // directory: a missing "forms/" is kNoDirectory, a missing "forms" is kPrefix.
  if (fileSystem().isDirectory(PathText(variable.value))) {
    variable.use = SideFileVariable::Use::kDirectory;
  } else if (variable.value.back() == '/') {
    variable.use = SideFileVariable::Use::kNoDirectory;
  } else {
    variable.use = SideFileVariable::Use::kPrefix;
  }
  return variable;
}

// For kUnset and kDirectory neither branch runs and the text stays empty, which hintTempPlace
// takes as nothing to say.
BoundedString<512> noDirectoryText(const SideFileVariable& variable, std::string_view example) {
  BoundedString<512> text;
  if (variable.use == SideFileVariable::Use::kNoDirectory) {
    text.assign("'");
    text.append(variable.value);
    text.append("' is no directory");
  } else if (variable.use == SideFileVariable::Use::kPrefix) {
    text.assign("'");
    text.append(variable.value);
    text.append("' names no directory, so it is put in front of each file name as it stands (");
    text.append(example);
    text.append("); end it with '/' to name a directory");
  }
  return text;
}

void hintEnvFileNotFound(const PathText& envName) {
  // A template read from standard input was looked for nowhere: its refusal says it all.
  if (envName.empty()) return;
  PathText found = envName;
  if (fileSystem().findIgnoringCase(found)) return;  // there, but refused: its line says why
  // Any path but the default env file's is treated as a form's, which ZOENV does not place, so the
  // lines about ZOENV below would mislead.
  if (envName.view() != ownFilePath(own::kEnvFile).view()) {
    hintFormNotFound(envName);
    return;
  }
  SideFileVariable zoenv = readSideFileVariable("ZOENV");
  if (zoenv.use == SideFileVariable::Use::kUnset) {
    BoundedString<512> here = currentDirectoryText();
    noteProblem({envName.view(), ": looked for in ", here.view(),
                 ", as ZOENV is not set (export ZOENV=/path/to/setup/)"});
  } else if (zoenv.use == SideFileVariable::Use::kDirectory) {
    PathText directory = sideFileDirectory("ZOENV");
    noteProblem(
        {envName.view(), ": looked for in ", directory.view(), " (ZOENV=", zoenv.value, ")"});
  } else {
    // Only kNoDirectory and kPrefix get here, so the text is not empty.
    noteProblem({"ZOENV: ", noDirectoryText(zoenv, envName.view()).view()});
  }
}

void hintTempPlace() {
  SideFileVariable zotmp = readSideFileVariable("ZOTMP");
  PathText tempPath = findTempPath();
  BoundedString<512> text = noDirectoryText(zotmp, tempPath.view());
  if (!text.empty()) noteProblem({"ZOTMP: ", text.view()});
}
