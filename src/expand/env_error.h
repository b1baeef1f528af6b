#pragma once

#include <cstddef>
#include <string_view>

// A template error on the console, in one line: the env file's name, "(", the line number
// (from 1, every line of the file counted), ")  ", then the message pieces and a line end. On
// standard error the same as "zorek: FILE:LINE: message", without the bell.
void reportEnvError(std::string_view envName, std::size_t lineNumber, std::string_view message,
                    std::string_view more = {});
