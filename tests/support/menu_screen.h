#pragma once

#include <string>

// What a menu writes to draw a row highlighted or normal, and to move the cursor.
std::string highlighted(const std::string& label);
std::string normal(const std::string& label);
std::string repeated(const std::string& piece, int times);
std::string up(int lines);
std::string down(int lines);
