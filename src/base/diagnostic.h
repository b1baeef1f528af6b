#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "base/file_status.h"
#include "base/place_codes.h"

// A line on standard error beside a console message about a file, in the form Linux tools use:
//   zorek: nodir/out.txt: No such file or directory
// The console keeps its own lines exactly; this one says which file and why. It is written at
// once, so it stands even when the run is killed right after. A failure to write it is dropped:
// the console line is the one the run's outcome rests on.

// The failed operation on `path` ended in `status`. The reason is the one the system gave for
// that failure, else the usual text for its error number. An empty path is standard input or
// output, as for the file objects.
void noteFileFailure(std::string_view path, const FileStatus& status);
// The reason noteFileFailure gives for `status` ("No such file or directory"), into `text`.
void describeFailure(const FileStatus& status, char* text, std::size_t capacity);
// A refusal of the program's own about `path`, in its own words ("holds more than 11 lines").
void noteFileRefusal(std::string_view path, std::string_view reason);
// A side file refused for being no regular file: a directory says so, anything else (a device,
// a FIFO, a socket) is "Not a regular file".
void noteNotRegularFile(std::string_view path);
// Any other line of the program's own: "zorek: " and the pieces one after the other, e.g.
//   noteProblem({"ZOREK.ENV", ":", "7", ": ", "command Error $Q"});
void noteProblem(std::initializer_list<std::string_view> pieces);
// An argument refused before the run begins: noteProblem's line, then one that points to the
// summary of the arguments ("Try 'zorek --help'.").
void noteUsageProblem(std::initializer_list<std::string_view> pieces);
// noteFileFailure, then the run-time error line and exit code of fatalError (run_end.h).
[[noreturn]] void fatalFileError(std::string_view path, const FileStatus& status, Place place);
