#pragma once

#include <string_view>

// Writes the output from the env table, row by row. A template error ends the run inside.
void expandEnv();
// A template error on the console, in one line: envName, "(", line number, ")  ", then the
// message pieces and a line end.
void reportEnvError(std::string_view message, std::string_view more = {});
