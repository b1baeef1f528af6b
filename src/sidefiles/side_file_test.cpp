#include "sidefiles/side_file.h"

#include <gtest/gtest.h>

#include "base/error_numbers.h"
#include "support/fixtures.h"

namespace {

class SideFileTest : public FakeRunTest {};

// A side file is read through a link only where nobody but its user could have put the link;
// the refusal names the file on the console and on standard error, and nothing is read.
TEST_F(SideFileTest, AnotherUsersLinkInASharedDirectoryIsRefused) {
  files_.addFile("/home/a/precious", "secret\r\n");
  files_.addLink("/tmp/setup/zorek.sct", "/home/a/precious", true);
  BufferedTextReader<64> reader(module::kSelectList);
  FileStatus status = openSideFile(reader, PathText("/tmp/setup/zorek.sct"), "/tmp/setup/zorek.sct",
                                   {"/tmp/setup/", "ZOREK.SCT is not a regular file\x07"});
  EXPECT_EQ(status, FileSystem::kNotRegularFile);
  EXPECT_FALSE(reader.isOpen());
  EXPECT_EQ(shown(), "/tmp/setup/zorek.sct is a link in a shared directory\x07\r\n");
  EXPECT_EQ(files_.standardError(),
            "zorek: /tmp/setup/zorek.sct: a link in a shared directory, not followed\n");
}

TEST_F(SideFileTest, ALinkOfTheUsersOwnIsFollowed) {
  files_.addFile("/shared/forms", "f.env;Form\r\n");
  files_.addLink("/tmp/setup/zorek.sct", "/shared/forms");
  BufferedTextReader<64> reader(module::kSelectList);
  PathText path("/tmp/setup/zorek.sct");
  ASSERT_EQ(fileSystem().followLinks(path), FileSystem::LinkWalk::kEnd);
  EXPECT_EQ(openSideFile(reader, path, path.view(), {"", "refused\x07"}), dos::kOk);
  BoundedString<80> line;
  reader.readLine(line);
  EXPECT_EQ(line.view(), "f.env;Form");
  reader.close();
  EXPECT_EQ(shown(), "");
}

}  // namespace
