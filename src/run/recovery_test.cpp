#include "run/recovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_system.h"
#include "run/body_locks.h"
#include "run/staging.h"
#include "support/fixtures.h"

namespace {

constexpr const char* kBody = "the body\r\n";
constexpr const char* kCopy = "Zorek.Tmp.Ab12Cd";
constexpr const char* kNote = "Zorek.Tmp.Ab12Cd.for";

const std::string kNamed =
    "A run that did not finish left the body of /work/OTHER.TXT in Zorek.Tmp.Ab12Cd\r\n"
    "  /work/OTHER.TXT is empty now\r\n"
    "  to put it back: cp 'Zorek.Tmp.Ab12Cd' '/work/OTHER.TXT' && rm 'Zorek.Tmp.Ab12Cd' "
    "'Zorek.Tmp.Ab12Cd.for'\r\n"
    "  to clear it:    rm 'Zorek.Tmp.Ab12Cd' 'Zorek.Tmp.Ab12Cd.for'\r\n";

// A run on "zorek /work/IN.TXT" that finds what earlier runs left beside the temp path.
class RecoveryTest : public FakeRunTest {
 protected:
  void SetUp() override {
    FakeRunTest::SetUp();
    runUnderTest().commandLine = CommandLine(2, arguments_);
    files_.addFile("/work/IN.TXT", "");  // cut by the run that died
    files_.addFile("/work/OTHER.TXT", "");
    ASSERT_TRUE(openInput(runUnderTest()));
  }

 private:
  const char* arguments_[3] = {"zorek", "/work/IN.TXT", nullptr};
};

TEST_F(RecoveryTest, ACopyWithAWholeNoteIsNamedAndKept) {
  files_.addFile(kCopy, kBody);
  files_.addFile(kNote, "/work/OTHER.TXT\n");
  EXPECT_TRUE(reportLeftCopies(runUnderTest()));
  EXPECT_EQ(shown(), kNamed);
  EXPECT_TRUE(files_.exists(kCopy));
  EXPECT_TRUE(files_.exists(kNote));
}

TEST_F(RecoveryTest, ACopyOfThisRunsOwnBodyHoldsTheRunBack) {
  files_.addFile(kCopy, kBody);
  files_.addFile(kNote, "/work/IN.TXT\n");
  EXPECT_FALSE(reportLeftCopies(runUnderTest()));
  EXPECT_TRUE(shown().ends_with(
      "/work/IN.TXT is left as it is until that copy is put back or cleared\x07\r\n"));
  EXPECT_EQ(files_.contents(kCopy), kBody);
}

// Copies that never were, or no longer are, the only home of a body go without a word;
// a copy that a live run holds is let be.
TEST_F(RecoveryTest, LitterIsClearedAndLiveCopiesLetBe) {
  struct Case {
    const char* name;
    const char* note;  // nullptr: none
    const char* target;
    bool live;
    bool cleared;
  } cases[] = {
      {"no note: the input was never cut", nullptr, "", false, true},
      {"a note cut short by the crash", "/work/OTH", "", false, true},
      {"the file already holds the body again", "/work/OTHER.TXT\n", kBody, false, true},
      {"a run still going", "/work/OTHER.TXT\n", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.standardOutput().clear();
    files_.addFile(kCopy, kBody);
    if (c.note != nullptr) files_.addFile(kNote, c.note);
    files_.addFile("/work/OTHER.TXT", c.target);
    FileSystem::Handle live = c.live ? files_.lockAsAnotherRun(kCopy) : FileSystem::kNoHandle;
    EXPECT_TRUE(reportLeftCopies(runUnderTest()));
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(files_.exists(kCopy), !c.cleared);
    EXPECT_EQ(files_.exists(kNote), !c.cleared && c.note != nullptr);
    if (live != FileSystem::kNoHandle) fileSystem().close(live);
    fileSystem().remove(PathText(kCopy));
    fileSystem().remove(PathText(kNote));
  }
}

TEST_F(RecoveryTest, ANoteWhoseCopyWasRemovedGoes) {
  files_.addFile(kNote, "/work/OTHER.TXT\n");
  files_.addFile("Zorek.Tmp.bak", "the user's own file");
  EXPECT_TRUE(reportLeftCopies(runUnderTest()));
  EXPECT_FALSE(files_.exists(kNote));
  EXPECT_TRUE(files_.exists("Zorek.Tmp.bak"));
}

TEST_F(RecoveryTest, ASecondRunOnTheSameBodyIsRefused) {
  FileSystem::Handle other = files_.lockAsAnotherRun("/work/IN.TXT");
  EXPECT_FALSE(lockBody(runUnderTest()));
  EXPECT_EQ(shown(), "/work/IN.TXT is being prepared by another run\x07\r\n");
  fileSystem().close(other);
}

}  // namespace
