#pragma once

#include <string_view>

#include "base/path_text.h"

// The program's own files: the variable that names the directory each lives in (empty for the
// current directory), its name there as the program spells it when it makes one, and what a
// refusal to take it as a message calls it.
struct OwnFileName {
  std::string_view variable;
  std::string_view name;
  std::string_view role;
};

// Each of the program's own files is one row of this list, which makes both its named constant
// and its place in own::kAll, so that no file can be named and left out of the files refused.
// clang-format off
#define ZOREK_OWN_FILES(row)                            \
  row(kCounter, "ZOENV", "zorek.bid", "BID counter")    \
  row(kHandOff, "", "zorek.cmd", "hand-off file")       \
  row(kTempFile, "ZOTMP", "Zorek.Tmp", "temp file")     \
  row(kEnvFile, "ZOENV", "ZOREK.ENV", "env file")       \
  row(kFormList, "ZOENV", "zorek.sct", "form list")     \
  row(kIdList, "ZOENV", "zorek.id", "ID list")
// clang-format on

namespace own {
#define ZOREK_OWN_FILE_CONSTANT(constant, variable, name, role) \
  inline constexpr OwnFileName constant{variable, name, role};
ZOREK_OWN_FILES(ZOREK_OWN_FILE_CONSTANT)
#undef ZOREK_OWN_FILE_CONSTANT

#define ZOREK_OWN_FILE_ENTRY(constant, variable, name, role) constant,
inline constexpr OwnFileName kAll[] = {ZOREK_OWN_FILES(ZOREK_OWN_FILE_ENTRY)};
#undef ZOREK_OWN_FILE_ENTRY
}  // namespace own

// Where the file is meant to be: in its variable's side-file directory (environment.h), or the
// bare name in the current directory. Spelled as the program spells it; the disk may differ in
// letter case (FileSystem::findIgnoringCase).
PathText ownFilePath(const OwnFileName& file);
// The same, spelled as the disk has it when it is there in another letter case.
PathText findOwnFile(const OwnFileName& file);
