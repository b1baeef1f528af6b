#pragma once

#include <cstddef>
#include <string_view>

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
