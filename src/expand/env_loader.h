#pragma once

#include "base/path_text.h"
#include "base/text_file.h"
#include "expand/env_table.h"

// Reads the env file `envName` whole into `table`; its row count is 0 when the file cannot be
// opened or holds no line. A file of more than 80 lines is refused before anything is staged
// or written (expanding part of a template would post a message without its tail): false
// after its report.
bool loadEnv(const PathText& envName, EnvTable& table);

inline constexpr std::string_view kEnvTooLong = "Env file has more than 80 lines\x07";

// The rows of the open template, up to its end, into `table`; the reader is closed after. False
// when it has more than 80 lines.
bool readEnvRows(TextReader& reader, EnvTable& table);
