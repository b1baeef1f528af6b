#pragma once

#include <cstddef>

#include "sidefiles/select_table.h"

// Read the form list "zorek.sct" and the ID list "zorek.id" from the ZOENV directory into
// `table` (raw lines) and set `count` to the rows they filled, 0 to 11; a missing form list is
// silent, a missing ID list is reported. A list of more than 11 lines is a format error: false
// after its report, and the caller ends the run.
bool readFormList(SelectTable& table, std::size_t& count);
bool readIdList(SelectTable& table, std::size_t& count);
