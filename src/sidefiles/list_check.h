#pragma once

#include <cstddef>

#include "base/path_text.h"
#include "base/setup_findings.h"
#include "sidefiles/select_table.h"

// The form list and the ID list in ZOENV, read as the run reads them, with nothing shown: a list
// that is no regular file, a link not to be followed, cannot be read, or holds more than 11
// lines is an error; a missing list is none (the run goes without it). A line without its ';'
// (it then serves as both parts) is a warning, and so is an empty form line (that form reads
// its template from standard input). `path` is set to where the list is looked for.
//
// The form list's rows are split into `table` (`count` of them, 0 without a usable list), for
// the caller to check the template each one names. False when the form list is there but is
// refused as no regular file or as a link not to be followed: a run reading it would be told so
// on the console.
bool checkFormList(SelectTable& table, std::size_t& count, PathText& path, SetupFindings& findings);
void checkIdList(SetupFindings& findings);
