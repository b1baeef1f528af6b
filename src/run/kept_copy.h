#pragma once

#include <cstdint>
#include <string_view>

#include "base/file_status.h"
#include "base/file_system.h"
#include "base/path_text.h"
#include "run/run_state.h"

// Each run keeps its copy of the body under a name of its own beside the temp path (the temp
// name, a dot and six letters or digits), locked while the run lives. While the output that the
// body belongs to is cut and not yet whole again, a note beside the copy (its name and ".for")
// holds the full name of that output, so that a later run can tell where the body belongs
// if this one dies. The temp path itself only ever gets a second name of the newest copy.

// What the name `entry` (a last component) is beside the temp file named `tempName` (also a
// last component): letter case aside, as the program finds its own files.
enum class KeptName { kOther, kCopy, kNote, kLinkInMaking };
KeptName classifyKeptName(std::string_view entry, std::string_view tempName);

// Where the temp file (own::kTempFile) is, spelled as it is found on the disk.
PathText findTempPath();

// Removes the entry `path` when it still is `file` (looked at as itself, never through a link):
// in a directory that others may change, a name the run made may be someone else's by now.
void removeIfSame(const PathText& path, const FileSystem::Identity& file);

PathText noteNameOf(const PathText& copyName);
PathText linkNameOf(const PathText& copyName);

// The lines that tell where a body is ("<before><target><between><copy>"), then `aside` on a line
// of its own when there is one, then the plain commands that put it back or clear it. `quiet` for
// the run's last words, where a console failure must change nothing.
void showKeptBody(std::string_view before, std::string_view target, std::string_view between,
                  const PathText& copyName, bool quiet, std::string_view aside = {});

// This run's copy (`names.keptName`) is the body's home while the output is cut: the note, made
// with the copy (`files.noteFile`, `names.keptNoted`), gets the full name of that file
// (`names.keptTarget`, set here) and the copy's size. 0, or the failure (101 when the disk took
// only part of it).
FileStatus writeKeptNote(RunNames& names, BodyFiles& files);
// The message just finished over the output (`files.outputWriter`, finished and not yet
// flushed): its size and CRC-32C, taken as it was written, are recorded in the note, with the
// BID when `answers` drew one, and the note flushed: from then on a later run can tell that
// whole message from one cut short. A failure is told on standard error and changes nothing
// else: the note still names the body's home. The record is written through the note's handle
// in `files`.
void recordFinishedMessage(const RunNames& names, BodyFiles& files, const Answers& answers);
// The record's line: the size, the checksum in eight hex digits, then " BID" when there is one.
PathText finishedRecord(std::uint64_t size, std::uint32_t checksum, std::string_view bid);
// This run's copy, its note and its link in the making are removed (the temp path keeps its
// own name of the body), so a failed staging leaves no litter; the run's files on the copy are
// closed and `names.keptName` emptied.
void releaseKeptCopy(RunNames& names, BodyFiles& files);
// The run's end: a body that is home lets its copy go (the temp path keeps its other name);
// one that is not (`ending.bodyAway`) has its copy named in the last lines, with the way to put
// it back.
void settleKeptCopy(RunNames& names, BodyFiles& files, const EndFlags& ending);
