/*
 * Hands out views into the caller's own argument array, which must therefore outlive them.
 */
#include "base/arguments.h"

namespace {
int storedCount = 0;
const char* const* storedValues = nullptr;
}  // namespace

void useArguments(int count, const char* const* values) {
  // Entry 0, the program name, is not counted: 3 entries give 2.
  storedCount = count > 0 ? count - 1 : 0;
  storedValues = values;
}

int argumentCount() {
  return storedCount;
}

std::string_view argument(int n) {
  if (n < 1 || n > storedCount || storedValues == nullptr) return {};
  return std::string_view(storedValues[n]);
}
