#include "expand/env_error.h"

#include "base/number_text.h"
#include "base/path_text.h"
#include "console/console.h"

void reportEnvError(std::string_view envName, std::size_t lineNumber, std::string_view message,
                    std::string_view more) {
  PathText line(envName);
  line.append("(");
  line.append(NumberText(static_cast<std::int64_t>(lineNumber)).view());
  line.append(")  ");
  line.append(message);
  console().writeLine(line.view(), more);
}
