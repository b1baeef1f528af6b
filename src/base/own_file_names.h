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

namespace own {
inline constexpr OwnFileName kCounter{"ZOENV", "zorek.bid", "BID counter"};
inline constexpr OwnFileName kHandOff{"", "zorek.cmd", "hand-off file"};
inline constexpr OwnFileName kTempFile{"ZOTMP", "Zorek.Tmp", "temp file"};
inline constexpr OwnFileName kEnvFile{"ZOENV", "ZOREK.ENV", "env file"};
inline constexpr OwnFileName kFormList{"ZOENV", "zorek.sct", "form list"};
inline constexpr OwnFileName kIdList{"ZOENV", "zorek.id", "ID list"};
inline constexpr OwnFileName kAll[] = {kCounter, kHandOff, kTempFile, kEnvFile, kFormList, kIdList};
}  // namespace own

// Where the file is meant to be: in its variable's side-file directory (environment.h), or the
// bare name in the current directory. Spelled as the program spells it; the disk may differ in
// letter case (FileSystem::findIgnoringCase).
PathText ownFilePath(const OwnFileName& file);
// The same, spelled as the disk has it when it is there in another letter case.
PathText findOwnFile(const OwnFileName& file);
