/*
 * Opens a side file through its links and turns a refusal into messages. Opening and telling are
 * separate steps, so code that opens through the reader itself can hand its status and walk to the
 * same telling code. Nothing is remembered between calls; the outcome travels in the status and
 * the walk.
 */
#include "sidefiles/side_file.h"

#include <cerrno>

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "console/console.h"

namespace {

// A link not followed, told on standard error and, unless `quiet`, on the console.
void tellLinkRefused(std::string_view shownName, bool quiet) {
  noteFileRefusal(shownName, "a link in a shared directory, not followed");
  if (!quiet) console().writeLine(shownName, " is a link in a shared directory\x07");
}

}  // namespace

FileSystem::LinkWalk followSideFileLinks(PathText& path, std::string_view shownName, bool quiet) {
  FileSystem::LinkWalk walk = fileSystem().followLinks(path);
  if (walk == FileSystem::LinkWalk::kUntrusted) tellLinkRefused(shownName, quiet);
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
                        const SideFileRefusal& refusal, PathText* linksEnd) {
  // The walk moves its path along to the links' end, and the caller's is const, so a copy is
  // walked.
  PathText end(path);
  FileSystem::LinkWalk walk = FileSystem::LinkWalk::kEnd;
  // The links are followed and their end opened as itself in one walk: a link put there since
  // is refused, not followed.
  FileStatus status = reader.openRegularAtLinksEndBounded(end, walk);
  // Set even when the open failed.
  if (linksEnd != nullptr) *linksEnd = end;
  tellSideFileRefusal(status, walk, shownName, shownName, refusal);
  return status;
}

void tellSideFileRefusal(const FileStatus& status, FileSystem::LinkWalk walk,
                         std::string_view linkName, std::string_view fileName,
                         const SideFileRefusal& refusal) {
  // The walk is judged before the status: a refused link also gives kNotRegularFile, and would
  // otherwise be told as a file that is not regular.
  if (walk == FileSystem::LinkWalk::kUntrusted) {
    tellLinkRefused(linkName, refusal.quietLink);
    return;
  }
  // Told by the caller, from the status.
  if (walk == FileSystem::LinkWalk::kTooLong) return;
  if (status == FileSystem::kNotRegularFile) {
    noteNotRegularFile(fileName);
    console().writeLine(refusal.lead, refusal.message);
  }
}
