#pragma once

#include <string_view>

#include "base/bounded_string.h"
#include "base/path_text.h"

// How ZOENV or ZOTMP places the side files: a directory, or (the DOS rule) a prefix put in front
// of each file name as it stands.
struct SideFileVariable {
  enum class Use {
    kUnset,        // the current directory
    kDirectory,    // names one, with or without its '/'
    kNoDirectory,  // ends in '/' but names none
    kPrefix,       // names no directory and has no '/' at its end: "pre_" gives "pre_ZOREK.ENV"
  };
  std::string_view name;
  std::string_view value;
  Use use = Use::kUnset;
};
SideFileVariable readSideFileVariable(std::string_view name);

// What a variable that names no directory does ("'zorke' names no directory, so ..."): empty when
// it names one or is unset. `example` is the name it made of one of its files ("zorkeZOREK.ENV").
BoundedString<512> noDirectoryText(const SideFileVariable& variable, std::string_view example);

// "the current directory (/home/ann)", or without the name when it cannot be had.
BoundedString<512> currentDirectoryText();

// Where a form's path that is not found names a file of ZOENV's directory by its last part, that
// file's path from the current directory (the setup was copied and its list names the old
// place); else empty.
PathText formPathInSetup(const PathText& formPath);

// Lines on standard error beside the console's own, where a user gets stuck:
// The env file `envName` was not found: where it was looked for, and why there.
void hintEnvFileNotFound(const PathText& envName);
// The temp copy could not be made: what ZOTMP made of its name, when it names no directory.
void hintTempPlace();
