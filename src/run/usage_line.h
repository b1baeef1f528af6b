#pragma once

#include <string_view>

// How the program is called: shown after a missing argument and by --help.
constexpr std::string_view kUsageLine = "ZOREK [input file]([output file])";
