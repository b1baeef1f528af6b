#include "sidefiles/select_lists.h"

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

BufferedTextReader<4096>& listReader() {
  static BufferedTextReader<4096> reader(module::kSelectList);
  return reader;
}

enum class ListOpen { kOpened, kMissing, kRefused };

// A list that is no regular file is refused with its message and then counts as missing.
ListOpen openList(const ListKind& kind) {
  PathText path = sideFilePath("ZOENV", kind.fileName);
  fileSystem().findIgnoringCase(path);
  int error = listReader().openSideFile(path);
  if (error == FileSystem::kNotRegularFile) {
    console().writeLine(envLookup("ZOENV"), kind.notRegular);
    return ListOpen::kRefused;
  }
  return error == dos::kOk ? ListOpen::kOpened : ListOpen::kMissing;
}

// Reads the raw lines; false when there are more than the table holds.
bool readListLines(const ListKind& kind, SelectTable& table, std::size_t& count) {
  TextReader& reader = listReader();
  console().writeLine(kind.foundLine);
  console().writeLine(kind.modeLine);
  count = 0;
  while (!reader.atEnd()) {
    if (count == kListRows) {
      reader.close();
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
  if (openList(kFormList) != ListOpen::kOpened) return true;
  return readListLines(kFormList, table, count);
}

bool readIdList(SelectTable& table, std::size_t& count) {
  count = 0;
  ListOpen opened = openList(kIdList);
  if (opened == ListOpen::kMissing) console().writeLine("ID file not found\x07");
  if (opened != ListOpen::kOpened) return true;
  return readListLines(kIdList, table, count);
}
