#pragma once

#include <string_view>

#include "base/file_status.h"
#include "base/path_text.h"
#include "base/text_file.h"

// What the console says when a side file is refused for being no regular file: `lead` (the
// setup's directory, say), then `message`, on one line.
struct SideFileRefusal {
  std::string_view lead;
  std::string_view message;
};

// True when `path` is no symbolic link, or one that may be followed: in a directory that is
// sticky and writable by everyone, only a link of this user's or of the directory's owner is
// (the rule careful kernels apply themselves), so that nobody else's link there can point a
// run at a file. Else "NAME is a link in a shared directory" and a standard-error line say so,
// naming `shownName`, and the result is false.
bool acceptLink(const PathText& path, std::string_view shownName);

// Opens the setup's side file at `path` for `reader`: only a regular file opens, nothing waits
// on a FIFO or a device, and no more than kSideFileReadLimit bytes of it are read
// (TextReader::openSideFile). A file that is no regular file, or a link not to be followed
// (acceptLink), is refused before anything is read from it: a standard-error line says why
// (naming `shownName`), the console shows the refusal, and the result is
// FileSystem::kNotRegularFile, a refusal already told. Any other failure is the caller's to
// report, from the status given back.
FileStatus openSideFile(TextReader& reader, const PathText& path, std::string_view shownName,
                        const SideFileRefusal& refusal);
