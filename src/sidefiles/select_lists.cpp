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
};

constexpr ListKind kFormList = {"zorek.sct", "Found ZOREK.SCT",
                                "=====Select Form mode.=====", "ZOREK.SCT file Format Err.\x07"};
constexpr ListKind kIdList = {"zorek.id", "Found ZOREK.ID",
                              "=====Select ID mode.=====", "ZOREK.ID file Format Err.\x07"};

BufferedTextReader<4096>& listReader() {
  static BufferedTextReader<4096> reader(module::kSelectList);
  return reader;
}

bool openList(const ListKind& kind) {
  PathText path = sideFilePath("ZOENV", kind.fileName);
  fileSystem().findIgnoringCase(path);
  return listReader().open(path) == dos::kOk;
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
  if (!openList(kFormList)) return true;
  return readListLines(kFormList, table, count);
}

bool readIdList(SelectTable& table, std::size_t& count) {
  count = 0;
  if (!openList(kIdList)) {
    console().writeLine("ID file not found\x07");
    return true;
  }
  return readListLines(kIdList, table, count);
}
