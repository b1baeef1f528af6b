#include "base/own_file_names.h"

#include "base/environment.h"

PathText ownFilePath(const OwnFileName& file) {
  if (file.variable.empty()) return PathText(file.name);
  return sideFilePath(file.variable, file.name);
}
