#include "sidefiles/select_lists.h"

#include "base/diagnostic.h"
#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/text_file.h"
#include "console/console.h"

namespace {

struct ListKind {
  std::string_view fileName;
  std::string_view foundLine;
  std::string_view modeLine;
  std::string_view formatError;
  std::string_view notRegular;
};

constexpr ListKind kFormList = {"zorek.sct", "Found ZOREK.SCT",
                                "=====Select Form mode.=====", "ZOREK.SCT file Format Err.\x07",
                                "ZOREK.SCT is not a regular file\x07"};
constexpr ListKind kIdList = {"zorek.id", "Found ZOREK.ID",
                              "=====Select ID mode.=====", "ZOREK.ID file Format Err.\x07",
                              "ZOREK.ID is not a regular file\x07"};

constexpr std::string_view kListTooLong = "holds more than 11 lines";
static_assert(kListRows == 11, "the refusal names the number of rows");

BufferedTextReader<4096>& listReader() {
  static BufferedTextReader<4096> reader(module::kSelectList);
  return reader;
}

// The list's path, and 0 or the error of opening it. A list that is no regular file is refused
// with its message and then counts as missing.
FileStatus openList(const ListKind& kind, PathText& path) {
  path = sideFilePath("ZOENV", kind.fileName);
  fileSystem().findIgnoringCase(path);
  FileStatus error = listReader().openSideFile(path);
  if (error == FileSystem::kNotRegularFile) {
    noteNotRegularFile(path.view());
    console().writeLine(sideFileDirectory("ZOENV").view(), kind.notRegular);
  }
  return error;
}

// Reads the raw lines; false when there are more than the table holds.
bool readListLines(const ListKind& kind, const PathText& path, SelectTable& table,
                   std::size_t& count) {
  TextReader& reader = listReader();
  console().writeLine(kind.foundLine);
  console().writeLine(kind.modeLine);
  count = 0;
  while (!reader.atEnd()) {
    if (count == kListRows) {
      reader.close();
      noteFileRefusal(path.view(), kListTooLong);
      console().writeLine(kind.formatError);
      return false;
    }
    reader.readLine(table.rows[count].value);
    ++count;
  }
  reader.close();
  return true;
}

}  // namespace

bool readFormList(SelectTable& table, std::size_t& count) {
  count = 0;
  static PathText path;
  if (openList(kFormList, path) != dos::kOk) return true;
  return readListLines(kFormList, path, table, count);
}

bool readIdList(SelectTable& table, std::size_t& count) {
  count = 0;
  static PathText path;
  FileStatus error = openList(kIdList, path);
  if (error != dos::kOk) {
    if (error != FileSystem::kNotRegularFile) {
      noteFileFailure(path.view(), error);
      console().writeLine("ID file not found\x07");
    }
    return true;
  }
  return readListLines(kIdList, path, table, count);
}
