#include "sidefiles/side_file.h"

#include <cerrno>

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "console/console.h"

FileSystem::LinkWalk followSideFileLinks(PathText& path, std::string_view shownName, bool quiet) {
  FileSystem::LinkWalk walk = fileSystem().followLinks(path);
  if (walk != FileSystem::LinkWalk::kUntrusted) return walk;
  noteFileRefusal(shownName, "a link in a shared directory, not followed");
  if (!quiet) console().writeLine(shownName, " is a link in a shared directory\x07");
  return walk;
}

FileStatus openSideFile(TextReader& reader, const PathText& path, std::string_view shownName,
                        const SideFileRefusal& refusal) {
  PathText end(path);
  FileSystem::LinkWalk walk = followSideFileLinks(end, shownName);
  if (walk == FileSystem::LinkWalk::kUntrusted) return FileSystem::kNotRegularFile;
  if (walk == FileSystem::LinkWalk::kTooLong) return FileStatus{dos::kPathNotFound, ELOOP};
  // The end of the links is opened as itself: a link put there since is refused, not followed.
  FileStatus status = reader.openSideFile(end);
  if (status == FileSystem::kNotRegularFile) {
    noteNotRegularFile(shownName);
    console().writeLine(refusal.lead, refusal.message);
  }
  return status;
}
