#pragma once

#include <cstddef>

#include "base/bounded_string.h"

constexpr std::size_t kEnvRows = 80;
constexpr std::size_t kEnvRowWidth = 80;

// The loaded env file: one row a line, without the line ends, each cut to 80 bytes.
struct EnvTable {
  BoundedString<kEnvRowWidth> rows[kEnvRows];
  std::size_t rowCount = 0;
};
