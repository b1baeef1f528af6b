#pragma once

#include <cstdint>

// Read the form list "zorek.sct" and the ID list "zorek.id" from the ZOENV directory into the
// select table (raw lines) and return how many rows they filled, 0 to 11. A list of more than
// 11 lines is a format error: the form list ends the run at once, the ID list through abortRun.
std::int16_t readFormList();
std::int16_t readIdList();
