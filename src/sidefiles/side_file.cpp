#include "sidefiles/side_file.h"

#include "base/diagnostic.h"
#include "console/console.h"

FileStatus openSideFile(TextReader& reader, const PathText& path, std::string_view shownName,
                        const SideFileRefusal& refusal) {
  FileStatus status = reader.openSideFile(path);
  if (status == FileSystem::kNotRegularFile) {
    noteNotRegularFile(shownName);
    console().writeLine(refusal.lead, refusal.message);
  }
  return status;
}
