/*
 * Finds, opens and reads a list into the caller's table, one raw line a row and not yet split. The
 * two stage readers print a found line and a mode line first and report a list that is too long;
 * the third reads the form list without those lines and returns the outcome as a value. All share
 * one open step and one row loop, and set the count to 0 first, so a list that does not open
 * counts no rows.
 */
#include "sidefiles/select_lists.h"

#include "base/diagnostic.h"
#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/own_file_names.h"
#include "base/text_file.h"
#include "console/console.h"
#include "sidefiles/side_file.h"

namespace {

struct ListKind {
  const OwnFileName& file;
  std::string_view foundLine;
  std::string_view modeLine;
  std::string_view formatError;
  std::string_view notRegular;
};

constexpr ListKind kFormList = {own::kFormList, "Found ZOREK.SCT",
                                "=====Select Form mode.=====", "ZOREK.SCT file Format Err.\x07",
                                "ZOREK.SCT is not a regular file\x07"};
constexpr ListKind kIdList = {own::kIdList, "Found ZOREK.ID",
                              "=====Select ID mode.=====", "ZOREK.ID file Format Err.\x07",
                              "ZOREK.ID is not a regular file\x07"};

using ListReader = BufferedTextReader<4096>;

// Opens the list at `path` (set here), or gives the error of opening it. A list that is no
// regular file is refused with its message and then counts as missing.
FileStatus openList(const ListKind& kind, ListReader& reader, PathText& path) {
  path = findOwnFile(kind.file);
  PathText directory = sideFileDirectory(kind.file.variable);
  return openSideFile(reader, path, path.view(), {directory.view(), kind.notRegular});
}

// Reads the raw lines, shown as found; false when there are more than the table holds.
bool readListLines(const ListKind& kind, ListReader& reader, const PathText& path,
                   SelectTable& table, std::size_t& count) {
  // Both lines go out before the first row is read, so a failing read or a format error shows
  // below them.
  console().writeLine(kind.foundLine);
  console().writeLine(kind.modeLine);
  if (!readListRows(reader, table, count)) {
    noteFileRefusal(path.view(), kListTooLong);
    console().writeLine(kind.formatError);
    return false;
  }
  return true;
}

}  // namespace

bool readListRows(TextReader& reader, SelectTable& table, std::size_t& count) {
  count = 0;
  while (!reader.atEnd()) {
    // Reached only while input remains: exactly 11 lines end the loop through atEnd, while a
    // twelfth, even an empty one, is refused before it could land in row 11, which the ID menu
    // needs for CANCEL.
    if (count == kListRows) {
      reader.close();
      return false;
    }
    reader.readLine(table.rows[count].value);
    ++count;
  }
  reader.close();
  return true;
}

bool readFormList(SelectTable& table, std::size_t& count) {
  count = 0;
  ListReader reader(module::kSelectList);
  PathText path;
  if (openList(kFormList, reader, path) != dos::kOk) return true;
  return readListLines(kFormList, reader, path, table, count);
}

ListAhead readFormListAhead(SelectTable& table, std::size_t& count, PathText& path,
                            FileStatus& status) {
  count = 0;
  ListReader reader(module::kSelectList);
  status = openList(kFormList, reader, path);
  // Tested before the general failure, because this status is not ok either.
  if (status == FileSystem::kNotRegularFile) return ListAhead::kRefused;
  if (!status.ok()) return ListAhead::kNotOpened;
  if (!readListRows(reader, table, count)) return ListAhead::kTooLong;
  return ListAhead::kRead;
}

bool readIdList(SelectTable& table, std::size_t& count) {
  count = 0;
  ListReader reader(module::kSelectList);
  PathText path;
  FileStatus status = openList(kIdList, reader, path);
  if (!status.ok()) {
    // A list that is no regular file has had its refusal from openList, so it is not also reported
    // as not found.
    if (status != FileSystem::kNotRegularFile) {
      noteFileFailure(path.view(), status);
      console().writeLine("ID file not found\x07");
    }
    return true;
  }
  return readListLines(kIdList, reader, path, table, count);
}
