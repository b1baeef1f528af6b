#pragma once

#include <string_view>

// The command line as the system hands it over, already split; no quote processing.
void useArguments(int count, const char* const* values);
int argumentCount();
// The n-th argument, from 1; empty beyond the count.
std::string_view argument(int n);
