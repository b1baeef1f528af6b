#pragma once

#include <cstdint>

#include "base/bounded_string.h"

constexpr std::int16_t kEnvRows = 80;
constexpr std::size_t kEnvRowWidth = 80;

// The loaded env file: one row a line, without the line ends, each cut to 80 bytes.
struct EnvTable {
  BoundedString<kEnvRowWidth> rows[kEnvRows];
};

EnvTable& envTable();
