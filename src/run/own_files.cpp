#include "run/own_files.h"

#include <string_view>

#include "base/diagnostic.h"
#include "base/file_system.h"
#include "base/letter_case.h"
#include "base/own_file_names.h"
#include "console/console.h"
#include "run/kept_copy.h"
#include "run/run_state.h"

namespace {

std::string_view lastComponent(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

FileSystem::Identity directoryIdentity(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return fileSystem().identify(PathText(
      slash == std::string_view::npos ? std::string_view(".") : path.substr(0, slash + 1)));
}

// A file of the run (named `path`, `identity` when it exists) and one of the program's own,
// found `there` or not by its lookup.
bool sameEntry(std::string_view path, const FileSystem::Identity& identity, const PathText& ownPath,
               bool there) {
  if (identity.exists) return there && identity.sameAs(fileSystem().identify(ownPath));
  // Not made yet: it would become that file, which the program finds whatever its case.
  return equalIgnoringLetterCase(lastComponent(path), lastComponent(ownPath.view())) &&
         directoryIdentity(path).sameAs(directoryIdentity(ownPath.view()));
}

bool isKeptCopy(std::string_view path) {
  PathText temp = findOwnFile(own::kTempFile);
  return classifyKeptName(lastComponent(path), lastComponent(temp.view())) != KeptName::kOther &&
         directoryIdentity(path).sameAs(directoryIdentity(temp.view()));
}

bool refuse(std::string_view name, std::string_view role) {
  noteFileRefusal(name, "one of zorek's own files");
  console().write(name);
  console().write(" is zorek's ");
  console().write(role);
  console().writeLine(", not a message\x07");
  return false;
}

// The role of the own file that `path` is, or empty.
std::string_view ownRole(std::string_view path, const FileSystem::Identity& identity) {
  if (path.empty()) return {};
  for (const OwnFileName& file : own::kAll) {
    PathText ownPath = ownFilePath(file);
    bool there = fileSystem().findIgnoringCase(ownPath);
    if (sameEntry(path, identity, ownPath, there)) return file.role;
  }
  if (isKeptCopy(path)) return "kept copy of a body";
  return {};
}

}  // namespace

bool refuseOwnFiles(const RunNames& names, const BodyFiles& files) {
  const FileSystem::Identity& input = files.input;
  std::string_view role = ownRole(names.inputName.view(), input);
  if (!role.empty()) return refuse(names.inputName.view(), role);
  FileSystem::Identity output = fileSystem().identify(names.outputName);
  // Rewritten in place, the output is the file just looked at, by the same name.
  if (names.outputName.view() == names.inputName.view() && output.sameAs(input)) return true;
  role = ownRole(names.outputName.view(), output);
  if (!role.empty()) return refuse(names.outputName.view(), role);
  return true;
}

bool refuseEnvFileAsBody(const RunNames& names, const BodyFiles& files) {
  FileSystem::Identity env = fileSystem().identify(names.envName);
  if (!env.exists) return true;
  if (env.sameAs(files.input)) {
    return refuse(names.inputName.view(), "env file");
  }
  if (env.sameAs(fileSystem().identify(names.outputName))) {
    return refuse(names.outputName.view(), "env file");
  }
  return true;
}
