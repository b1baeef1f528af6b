#pragma once

#include <string_view>

#include "base/file_status.h"
#include "base/file_system.h"
#include "base/path_text.h"
#include "base/text_file.h"

// What the console says when a side file is refused for being no regular file: `lead` (the
// setup's directory, say), then `message`, on one line.
// A link not followed is told on the console too, unless `quietLink`.
struct SideFileRefusal {
  std::string_view lead;
  std::string_view message;
  bool quietLink = false;
};

// Follows the links at `path` to where the side file lives (FileSystem::followLinks): a link
// that others may have put in a directory they may change is never followed, so that nobody
// else's link can point a run at a file, at any hop of a chain. A link refused (kUntrusted) is
// told on standard error, naming `shownName`, and on the console ("NAME is a link in a shared
// directory") unless `quiet`.
FileSystem::LinkWalk followSideFileLinks(PathText& path, std::string_view shownName,
                                         bool quiet = false);

// For the setup check, which changes nothing and says everything on its own lines: the end of
// the links at `path` into `path`, as a run follows them, or what keeps a run from following
// them; empty when nothing does.
std::string_view followLinksAsARunWould(PathText& path);

// Opens the setup's side file at `path` for `reader`: only a regular file opens, nothing waits
// on a FIFO or a device, and no more than kSideFileReadLimit bytes of it are read
// (TextReader::openRegularEntryBounded), at the end of its links. A file that is no regular file,
// or a link not to be followed (followSideFileLinks), is refused before anything is read from it: a
// standard-error line says why (naming `shownName`), the console shows the refusal, and the result
// is FileSystem::kNotRegularFile, a refusal already told. Any other failure is the caller's to
// report, from the status given back. The links are followed and their end opened in one walk
// (TextReader::openRegularAtLinksEndBounded); `linksEnd`, when given, is set to where they ended.
FileStatus openSideFile(TextReader& reader, const PathText& path, std::string_view shownName,
                        const SideFileRefusal& refusal, PathText* linksEnd = nullptr);

// What openSideFile tells of an open that TextReader::openRegularAtLinksEndBounded gave
// `status` and `walk`: a link not followed, naming `linkName`, or no regular file, naming
// `fileName`; nothing otherwise.
void tellSideFileRefusal(const FileStatus& status, FileSystem::LinkWalk walk,
                         std::string_view linkName, std::string_view fileName,
                         const SideFileRefusal& refusal);
