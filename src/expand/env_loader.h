#pragma once

#include <cstdint>

// Reads the env file `envName` whole into the env table and returns the number of rows filled;
// 0 when it cannot be opened or holds no line. A file of more than 80 lines ends the run.
std::int16_t loadEnv();
