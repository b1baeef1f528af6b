/*
 * Finds variables in a borrowed array of "NAME=value" entries that ends with a null pointer, and
 * builds side-file paths from their values. The views returned by envLookup point into those
 * entries, so they last only as long as the entries do.
 */
#include "base/environment.h"

#include <cstring>

#include "base/file_system.h"
#include "base/letter_case.h"

namespace {

const char* const* environmentEntries = nullptr;

// Bytes 0xA0 to 0xDF lie between the two ranges and stand alone, so the byte after one is still
// upper-cased.
bool isShiftJisLead(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

void useEnvironment(const char* const* entries) {
  environmentEntries = entries;
}

std::string_view envLookup(std::string_view name) {
  char key[33];
  std::size_t length = 0;
  std::size_t limit = name.size() < 31 ? name.size() : 31;
  for (std::size_t i = 0; i < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (isShiftJisLead(c)) {
      key[length++] = name[i];
      // The trailing byte stays as it is; a lead byte in the last place loses it.
      if (i + 1 < limit) key[length++] = name[++i];
      continue;
    }
    key[length++] = upperCaseByte(name[i]);
  }
  // At most 31 name bytes precede this, so it fits. Including "=" keeps ZOENV from matching
  // "ZOENVX=".
  key[length++] = '=';
  std::string_view wanted(key, length);
  if (environmentEntries == nullptr) return {};
  for (const char* const* entry = environmentEntries; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (text.substr(0, wanted.size()) == wanted) return text.substr(wanted.size());
  }
  return {};
}

PathText sideFileDirectory(std::string_view variable) {
  PathText directory(envLookup(variable));
  // The empty test must come first, since back() needs a character.
  if (!directory.empty() && directory.view().back() != '/' && fileSystem().isDirectory(directory)) {
    directory.append("/");
  }
  return directory;
}

PathText sideFilePath(std::string_view variable, std::string_view fileName) {
  PathText path = sideFileDirectory(variable);
  path.append(fileName);
  return path;
}
