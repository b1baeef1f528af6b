#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/fake_file_system.h"

// What a step left behind when it ended the run.
struct Ending {
  int exitCode = -1;  // -1: the body returned without ending the run
  std::string console;
  std::map<std::string, std::string> files;  // the watched files that still exist
  std::string note;                          // what the atEnd hook gave back
};

// Runs `body` in a forked child, since a step that ends the run ends the process. As the run
// ends (or the body returns) the child sends back the console bytes and the watched `paths` of
// `files`, so they can be compared byte for byte.
Ending runToEnd(FakeFileSystem& files, std::vector<std::string> paths,
                const std::function<void()>& body);

// The same; `atEnd` runs in the child as the run ends, before anything is read (to close the
// output, say), and the text it gives comes back as Ending::note.
Ending runToEnd(FakeFileSystem& files, std::vector<std::string> paths,
                const std::function<std::string()>& atEnd, const std::function<void()>& body);
