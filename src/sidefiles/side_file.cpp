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

std::string_view followLinksAsARunWould(PathText& path) {
  switch (fileSystem().followLinks(path)) {
    case FileSystem::LinkWalk::kEnd:
      return {};
    case FileSystem::LinkWalk::kUntrusted:
      return "a link in a shared directory, which the run does not follow";
    case FileSystem::LinkWalk::kTooLong:
      return "its links go round in a circle, or are too many";
  }
  return {};
}

FileStatus openSideFile(TextReader& reader, const PathText& path, std::string_view shownName,
                        const SideFileRefusal& refusal) {
  PathText end(path);
  FileSystem::LinkWalk walk = followSideFileLinks(end, shownName);
  if (walk == FileSystem::LinkWalk::kUntrusted) return FileSystem::kNotRegularFile;
  if (walk == FileSystem::LinkWalk::kTooLong) return FileStatus{dos::kPathNotFound, ELOOP};
  // The end of the links is opened as itself: a link put there since is refused, not followed.
  FileStatus status = reader.openRegularEntryBounded(end);
  if (status == FileSystem::kNotRegularFile) {
    noteNotRegularFile(shownName);
    console().writeLine(refusal.lead, refusal.message);
  }
  return status;
}
