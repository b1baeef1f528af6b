#pragma once

#include <cstddef>
#include <string_view>

#include "base/file_status.h"
#include "base/path_text.h"
#include "base/text_file.h"

#include "sidefiles/select_table.h"

// Read the form list "zorek.sct" and the ID list "zorek.id" from the ZOENV directory into
// `table` (raw lines) and set `count` to the rows they filled, 0 to 11; a missing form list is
// silent, a missing ID list is reported. A list of more than 11 lines is a format error: false
// after its report, and the caller ends the run.
bool readFormList(SelectTable& table, std::size_t& count);
bool readIdList(SelectTable& table, std::size_t& count);

inline constexpr std::string_view kListTooLong = "holds more than 11 lines";
static_assert(kListRows == 11, "the refusal names the number of rows");

// The raw lines of the open list into `table`, counted in `count`; the reader is closed after.
// False when there are more than 11.
bool readListRows(TextReader& reader, SelectTable& table, std::size_t& count);

// The form list read ahead of its stage, for a form named on the command line: the rows that
// readFormList reads, with no console line but a refusal's (a list that is no regular file, told
// as at its stage). `path`: the list's, as found; `status`: why it did not open.
enum class ListAhead { kRead, kNotOpened, kRefused, kTooLong };
ListAhead readFormListAhead(SelectTable& table, std::size_t& count, PathText& path,
                            FileStatus& status);
