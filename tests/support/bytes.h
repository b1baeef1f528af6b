#pragma once

#include <string>
#include <string_view>

// A lone Ctrl-Z, the end of a DOS text, for building file contents.
inline const std::string kCtrlZText(1, '\x1A');

// The bytes as a C string literal would show them: CR, LF and every byte outside printable
// ASCII escaped, so that a failure message shows what really was there.
std::string printable(std::string_view bytes);
