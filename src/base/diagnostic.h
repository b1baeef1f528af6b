#pragma once

#include <string_view>

#include "base/place_codes.h"

// A line on standard error beside a console message about a file, in the form Linux tools use:
//   zorek: nodir/out.txt: No such file or directory
// The console keeps its own lines exactly; this one says which file and why. It is written at
// once, so it stands even when the run is killed right after. A failure to write it is dropped:
// the console line is the one the run's outcome rests on.

// The failed operation on `path` gave `errorNumber` (error_numbers.h). The reason is the one the
// system gave for that failure when the file system kept it, else the usual text for the number.
// An empty path is standard input or output, as for the file objects.
void noteFileFailure(std::string_view path, int errorNumber);
// A refusal of the program's own about `path`, in its own words ("holds more than 11 lines").
void noteFileRefusal(std::string_view path, std::string_view reason);
// A side file refused for being no regular file: a directory says so, anything else (a device,
// a FIFO, a socket) is "Not a regular file".
void noteNotRegularFile(std::string_view path);
// noteFileFailure, then the run-time error line and exit code of fatalError (run_end.h).
[[noreturn]] void fatalFileError(std::string_view path, int errorNumber, Place place);

// The system's reason (an errno value) for the failure being mapped onto an error number; kept
// for the next note, which uses it only if it gives the same error number.
void keepSystemReason(int errnoValue);
// Forgets a kept reason, for a harness that runs again.
void forgetSystemReason();
