/*
 * Builds the paths of the program's own files.
 */
#include "base/own_file_names.h"

#include "base/environment.h"
#include "base/file_system.h"

PathText ownFilePath(const OwnFileName& file) {
  if (file.variable.empty()) return PathText(file.name);
  return sideFilePath(file.variable, file.name);
}

PathText findOwnFile(const OwnFileName& file) {
  PathText path = ownFilePath(file);
  // A miss leaves the path as built, so the result is ignored.
  fileSystem().findIgnoringCase(path);
  return path;
}
