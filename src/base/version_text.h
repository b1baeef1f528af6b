#pragma once

#include <string_view>

// ZOREK_VERSION comes from the build ("1.05"); the banner, `$P` and `$V` show it as "Ver1.05".
constexpr std::string_view kVersionText = "Ver" ZOREK_VERSION;
