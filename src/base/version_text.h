#pragma once

#include <string_view>

// The version the banner, `$P` and `$V` show.
constexpr std::string_view kVersionText = "Ver1.05";
