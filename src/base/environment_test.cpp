#include "base/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_file_system.h"

namespace {

class EnvironmentTest : public testing::Test {
 protected:
  void SetUp() override { useFileSystem(files_); }
  void TearDown() override { useEnvironment(nullptr); }

  // Entries in the order the system keeps them.
  void given(std::vector<std::string> entries) {
    entries_ = std::move(entries);
    pointers_.clear();
    for (const std::string& entry : entries_) pointers_.push_back(entry.c_str());
    pointers_.push_back(nullptr);
    useEnvironment(pointers_.data());
  }

 private:
  std::vector<std::string> entries_;
  std::vector<const char*> pointers_;

 protected:
  FakeFileSystem files_;
};

TEST_F(EnvironmentTest, LooksUpTheNameUpperCased) {
  const std::string thirtyOne(31, 'A');
  given({
      "PATH=/bin",
      "ZOENVX=/longer name/",
      "zoenv=/stored in lower case/",
      "ZOENV=/env/",
      "ZOENV=/second/",
      "A`{Z=symbols",
      "K\xB1=half-width",
      "\x82\x61=shift-jis pair",
      thirtyOne + "=cut",
      std::string(30, 'S') + "\x82=lead last",
      "EMPTY=",
  });
  struct Case {
    std::string name;
    std::string value;
  } cases[] = {
      {"ZOENV", "/env/"},
      {"zoenv", "/env/"},
      {"ZoEnV", "/env/"},
      // Only a to z change: the bytes next to them and those from 0x80 stay.
      {"a`{z", "symbols"},
      {"k\xB1", "half-width"},
      // The byte after a Shift-JIS lead byte is kept even when it looks like a letter.
      {"\x82\x61", "shift-jis pair"},
      {thirtyOne + "BBBB", "cut"},
      {std::string(30, 's') + "\x82\x61", "lead last"},
      {"EMPTY", ""},
      {"UNSET", ""},
      {"", ""},
      {"ZOENV=", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(envLookup(c.name), c.value) << "name " << c.name;
}

TEST_F(EnvironmentTest, AnEntryStoredInLowerCaseIsNotFound) {
  given({"zoenv=/lower/", "Zoenv=/mixed/"});
  EXPECT_EQ(envLookup("zoenv"), "");
  EXPECT_EQ(envLookup("Zoenv"), "");
}

TEST_F(EnvironmentTest, TheShiftJisTrailByteIsNotUpperCased) {
  // Upper-casing the trail byte would find the first entry.
  given({"\x82\x41=wrong", "\x82\x61=right"});
  EXPECT_EQ(envLookup("\x82\x61"), "right");
}

TEST_F(EnvironmentTest, NoEnvironmentFindsNothing) {
  useEnvironment(nullptr);
  EXPECT_EQ(envLookup("ZOENV"), "");
  given({});
  EXPECT_EQ(envLookup("ZOENV"), "");
}

// A value that names a directory is that directory, with or without its '/'; any other value is
// a prefix put right in front of the name.
TEST_F(EnvironmentTest, SideFilePathUsesADirectoryOrJoinsWithNothingBetween) {
  const std::string longDirectory = "/" + std::string(300, 'd') + "/";
  files_.addDirectory("/env");
  files_.addDirectory("setup");
  files_.addFile("/envfile", "");
  given({"ZOENV=/env/", "NOSLASH=/env", "RELATIVE=setup", "PREFIX=/env/my-", "FILE=/envfile",
         "NODIR=/nothere", "LONG=" + longDirectory});
  struct Case {
    const char* variable;
    std::string path;
  } cases[] = {
      {"ZOENV", "/env/zorek.bid"},
      {"zoenv", "/env/zorek.bid"},
      {"NOSLASH", "/env/zorek.bid"},
      {"RELATIVE", "setup/zorek.bid"},
      {"PREFIX", "/env/my-zorek.bid"},
      {"FILE", "/envfilezorek.bid"},
      {"NODIR", "/notherezorek.bid"},
      {"UNSET", "zorek.bid"},
      // A path is never cut to the length of a joined text.
      {"LONG", longDirectory + "zorek.bid"},
  };
  for (const Case& c : cases) {
    PathText path = sideFilePath(c.variable, "zorek.bid");
    EXPECT_EQ(path.view(), c.path) << c.variable;
    EXPECT_FALSE(path.tooLong()) << c.variable;
  }
}

TEST_F(EnvironmentTest, SideFileDirectoryIsWhatTheFileNameFollows) {
  files_.addDirectory("setup");
  given({"ZOENV=setup", "ZOTMP=tmp-"});
  EXPECT_EQ(sideFileDirectory("ZOENV").view(), "setup/");
  EXPECT_EQ(sideFileDirectory("ZOTMP").view(), "tmp-");
  EXPECT_EQ(sideFileDirectory("UNSET").view(), "");
}

TEST_F(EnvironmentTest, SideFilePathTooLongForTheSystemIsMarkedNotCut) {
  given({"ZOENV=/" + std::string(4100, 'd') + "/"});
  EXPECT_TRUE(sideFilePath("ZOENV", "zorek.bid").tooLong());
  given({"ZOENV=/" + std::string(4080, 'd') + "/"});
  EXPECT_TRUE(sideFilePath("ZOENV", "a-name-that-passes-the-limit").tooLong());
}

}  // namespace
