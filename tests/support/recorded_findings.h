#pragma once

#include <string>
#include <vector>

#include "base/setup_findings.h"

// The findings of a check as its lines would read, without the "zorek: " in front.
class RecordedFindings final : public SetupFindings {
 public:
  void add(Kind kind, std::string_view file, std::size_t line,
           std::initializer_list<std::string_view> text) override {
    std::string entry(file);
    if (line > 0) entry += ":" + std::to_string(line);
    entry += kind == Kind::kWarning ? ": warning: " : ": ";
    for (std::string_view piece : text) entry += piece;
    lines.push_back(entry);
  }
  std::vector<std::string> lines;
};
