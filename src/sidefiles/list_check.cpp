/*
 * Reads the form list and the ID list and turns what is wrong with them into findings. Both checks
 * load the raw lines through one shared reader, then warn of lines that lack a ';'. Only the form
 * list is then split into its parts, and a second pass looks for rows left without a path.
 */
#include "sidefiles/list_check.h"

#include "base/error_numbers.h"
#include "base/own_file_names.h"
#include "base/place_codes.h"
#include "base/text_file.h"
#include "sidefiles/select_lists.h"
#include "sidefiles/side_file.h"

namespace {

// Reads the list into `table`; `count` 0 when it is missing or refused. False when it is refused
// for what it is (no regular file, a link not followed).
bool readCheckedList(const OwnFileName& file, SelectTable& table, std::size_t& count,
                     PathText& path, SetupFindings& findings) {
  // Zeroed first, so that every early return below leaves the caller with no rows.
  count = 0;
  path = findOwnFile(file);
  // `end` is what gets opened once links are followed; findings keep naming `path`, where the list
  // was looked for.
  PathText end = path;
  std::string_view refused = followLinksAsARunWould(end);
  if (!refused.empty()) {
    findings.error(path.view(), 0, {refused});
    return false;
  }
  BufferedTextReader<4096> reader(module::kSelectList);
  FileStatus status = reader.openRegularEntryBounded(end);
  if (status.missing()) return true;
  if (status == FileSystem::kNotRegularFile) {
    bool directory = fileSystem().isDirectory(path);
    findings.error(path.view(), 0, {directory ? "is a directory" : "is not a regular file"});
    return false;
  }
  if (!status.ok()) {
    findings.failure(path.view(), 0, "cannot be read", status);
    return true;
  }
  if (!readListRows(reader, table, count)) {
    findings.error(path.view(), kListRows + 1,
                   {kListTooLong, "; the run stops with a format error"});
    // The rows already read are dropped, so a list that is too long gets no warnings about its
    // single lines.
    count = 0;
  }
  return true;
}

void warnOfMissingSemicolons(const SelectTable& table, std::size_t count, const PathText& path,
                             std::string_view serves, SetupFindings& findings) {
  for (std::size_t row = 0; row < count; ++row) {
    std::string_view line = table.rows[row].value.view();
    if (line.empty() || line.find(';') != std::string_view::npos) continue;
    findings.warning(path.view(), row + 1, {"no ';' in the line: ", serves});
  }
}

}  // namespace

bool checkFormList(SelectTable& table, std::size_t& count, PathText& path,
                   SetupFindings& findings) {
  bool readable = readCheckedList(own::kFormList, table, count, path, findings);
  // Must come before the split, which takes the ';' out of the rows: "forms/a.env;First" leaves
  // the value "forms/a.env".
  warnOfMissingSemicolons(table, count, path, "it is both the path and the label", findings);
  splitFormRows(table, count);
  for (std::size_t row = 0; row < count; ++row) {
    if (table.rows[row].value.empty()) {
      findings.warning(path.view(), row + 1,
                       {"no path: that form reads its template from standard input"});
    }
  }
  return readable;
}

void checkIdList(SetupFindings& findings) {
  SelectTable table;
  std::size_t count = 0;
  PathText path;
  // The result can be dropped, since a refusal is already among the findings and leaves `count` at
  // 0.
  readCheckedList(own::kIdList, table, count, path, findings);
  warnOfMissingSemicolons(table, count, path, "it is both the label and the address", findings);
}
