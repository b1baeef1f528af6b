#include "expand/env_loader.h"

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/text_file.h"
#include "expand/env_error.h"
#include "sidefiles/side_file.h"

bool readEnvRows(TextReader& reader, EnvTable& table) {
  table.rowCount = 0;
  while (!reader.atEnd()) {
    if (table.rowCount == kEnvRows) {
      reader.close();
      return false;
    }
    reader.readLine(table.rows[table.rowCount]);
    ++table.rowCount;
  }
  reader.close();
  return true;
}

bool loadEnv(const PathText& envName, EnvTable& table) {
  BufferedTextReader<4096> reader(module::kEnvLoader);
  table.rowCount = 0;
  // The name stays as settled for the messages; the file may be spelled otherwise on disk.
  PathText path = envName;
  fileSystem().findIgnoringCase(path);
  FileStatus status =
      openSideFile(reader, path, envName.view(), {envName.view(), " is not a regular file\x07"});
  if (status == FileSystem::kNotRegularFile) return false;
  if (!status.ok()) {
    // The run refuses the template as not found; this says why.
    noteFileFailure(envName.view(), status);
    return true;
  }
  if (!readEnvRows(reader, table)) {
    reportEnvError(envName.view(), kEnvRows + 1, kEnvTooLong);
    return false;
  }
  if (table.rowCount == 0) noteFileRefusal(envName.view(), "holds no template lines");
  return true;
}
