/*
 * Goes through the steps of a draw in bid_counter.cpp, turning what would stop or mislead a run
 * into findings. The links are settled first, then whether a regular file stands at their end; its
 * line is parsed and its writability asked about only after that. Findings carry the name in the
 * setup's directory, even when the trouble lies at a link's target.
 */
#include "sidefiles/bid_counter_check.h"

#include "base/own_file_names.h"
#include "base/place_codes.h"
#include "base/text_file.h"
#include "sidefiles/bid_counter.h"
#include "sidefiles/side_file.h"

namespace {

void checkCounterLine(const PathText& path, std::string_view shown, SetupFindings& findings) {
  BufferedTextReader<512> reader(module::kBidCounter);
  FileStatus status = reader.openRegularEntryBounded(path);
  if (!status.ok()) {
    findings.failure(shown, 0, "cannot be read", status);
    return;
  }
  BoundedString<255> line;
  reader.readLine(line);
  reader.close();
  // Digits can land here too: 65535 wraps to -1 in 16 bits. For -1, formatBid gives 00-1 and
  // nextCounter gives 0, while 40000 wraps to -25536 and passes without a warning.
  if (parseCounter(line.view()) == -1) {
    findings.warning(shown, 1,
                     {"holds no plain number: the next BID is 00-1, and the counter starts "
                      "again at 0"});
  }
}

// A counter of one name is replaced by a new file beside it; one of several names is written in
// place.
void checkCounterWritable(const PathText& path, const FileSystem::Identity& file,
                          std::string_view shown, SetupFindings& findings) {
  FileStatus status = fileSystem().checkWritable(path);
  if (!status.ok()) {
    findings.failure(shown, 0, "cannot be written", status);
    return;
  }
  if (file.links > 1) return;
  status = fileSystem().checkCanCreateBeside(path);
  if (!status.ok()) findings.failure(shown, 0, "cannot be replaced in its directory", status);
}

}  // namespace

void checkBidCounter(SetupFindings& findings) {
  PathText entry = findOwnFile(own::kCounter);
  PathText path = entry;
  std::string_view refused = followLinksAsARunWould(path);
  if (!refused.empty()) {
    findings.error(entry.view(), 0, {refused});
    return;
  }
  bool linked = path.view() != entry.view();
  FileSystem::Identity file = fileSystem().identify(path);
  if (!file.exists) {
    // A run ends at such a link instead of starting a second count at 1.
    if (linked) {
      findings.error(entry.view(), 0, {"a link to ", path.view(), ", which is not there"});
      return;
    }
    FileStatus status = fileSystem().checkCanCreateBeside(path);
    if (!status.ok()) findings.failure(entry.view(), 0, "is not there and cannot be made", status);
    return;
  }
  if (!file.regular) {
    findings.error(entry.view(), 0, {file.directory ? "is a directory" : "is not a regular file"});
    return;
  }
  // Neither check depends on the other's result, so an unreadable counter can also be reported as
  // unwritable.
  checkCounterLine(path, entry.view(), findings);
  checkCounterWritable(path, file, entry.view(), findings);
}
