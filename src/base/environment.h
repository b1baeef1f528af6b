#pragma once

#include <string_view>

#include "base/path_text.h"

// The environment of the run, set once at start (the entries stay owned by the caller).
void useEnvironment(const char* const* entries);

// The value of the first entry that begins with the name upper-cased (a-z only, a Shift-JIS
// pair kept as it is), cut to 31 bytes, and "="; empty when there is none. Letter case counts
// in the comparison itself.
std::string_view envLookup(std::string_view name);

// Where the variable puts its side files: its value, and a '/' after it when the value names an
// existing directory without one (ZOENV=examples is the directory examples). Any other value is
// a prefix joined as it is; unset, the current directory.
PathText sideFileDirectory(std::string_view variable);

// The side-file directory of the variable followed directly by the file name.
PathText sideFilePath(std::string_view variable, std::string_view fileName);
