#include "sidefiles/side_file.h"

#include "base/diagnostic.h"
#include "console/console.h"

bool acceptLink(const PathText& path, std::string_view shownName) {
  if (fileSystem().linkMayBeFollowed(path)) return true;
  noteFileRefusal(shownName, "a link in a shared directory, not followed");
  console().writeLine(shownName, " is a link in a shared directory\x07");
  return false;
}

FileStatus openSideFile(TextReader& reader, const PathText& path, std::string_view shownName,
                        const SideFileRefusal& refusal) {
  if (!acceptLink(path, shownName)) return FileSystem::kNotRegularFile;
  FileStatus status = reader.openSideFile(path);
  if (status == FileSystem::kNotRegularFile) {
    noteNotRegularFile(shownName);
    console().writeLine(refusal.lead, refusal.message);
  }
  return status;
}
