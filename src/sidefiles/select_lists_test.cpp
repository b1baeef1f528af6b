/*
 * Checks the list readers against a fake file system and a fixed environment: what lands in the
 * shared table, what the console shows, and how the run ends when a list is too long or a read
 * fails. Every test starts from a table filled with marker texts, so a row that was not written
 * can be told from one that was. The helpers come in two kinds: one expects success and gives the
 * row count, the other ends the run on false and is called inside runToEnd.
 */
#include "sidefiles/select_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/run_end.h"
#include "run/run_state.h"
#include "sidefiles/select_table.h"
#include "support/bytes.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"
#include "support/run_to_end.h"

namespace {

// Expected in full even for an empty list, since both lines are printed before any row is read.
const char kFormHeader[] = "Found ZOREK.SCT\r\n=====Select Form mode.=====\r\n";
const char kIdHeader[] = "Found ZOREK.ID\r\n=====Select ID mode.=====\r\n";

// Every line ends in CR LF, the last one too, so listOf(11, "id") is exactly 11 lines, id0;L to
// id10;L, and one more line end after it makes an empty twelfth.
std::string listOf(int lines, const char* stem) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += std::string(stem) + std::to_string(i) + ";L\r\n";
  return text;
}

class SelectListsTest : public FakeRunTest {
 protected:
  void SetUp() override {
    FakeRunTest::SetUp();
    useEnvironment(environment_);
    markTable();
  }
  // The output writer belongs to the shared run state and one test opens it, so it is closed here.
  // The environment is unset because it points into this fixture, which is about to be destroyed.
  void TearDown() override {
    run().files.outputWriter.closeQuietly();
    useEnvironment(nullptr);
  }

  SelectTable& table() { return run().tables.lists; }

  // A list that keeps within its limits: the rows it filled.
  int readForms() {
    std::size_t count = 0;
    EXPECT_TRUE(readFormList(table(), count));
    return static_cast<int>(count);
  }
  int readIds() {
    std::size_t count = 0;
    EXPECT_TRUE(readIdList(table(), count));
    return static_cast<int>(count);
  }
  // As the run does it: a list that breaks the limits ends the run after its report.
  void readFormsOrEnd() {
    std::size_t count = 0;
    if (!readFormList(table(), count)) endRun(1);
  }
  void readIdsOrEnd() {
    std::size_t count = 0;
    if (!readIdList(table(), count)) endRun(1);
  }

  // The table is shared by the whole run; its rows start out showing what they held.
  void markTable() {
    // Goes one past the last list row, so that row 11 is marked too: after a full list the tests
    // look there to see that nothing was written beyond row 10.
    for (std::size_t i = 0; i <= kListRows; ++i) {
      table().rows[i].value.assign("old value " + std::to_string(i));
      table().rows[i].label.assign("old label " + std::to_string(i));
    }
  }

  // Copies the texts out of the table, so a result stays as it was when a later read fills the
  // same rows.
  std::vector<std::string> values(int rows) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < static_cast<std::size_t>(rows); ++i) {
      texts.emplace_back(table().rows[i].value.view());
    }
    return texts;
  }

 private:
  const char* environment_[2] = {"ZOENV=/env/", nullptr};
};

TEST_F(SelectListsTest, AMissingFormListIsSilent) {
  EXPECT_EQ(readForms(), 0);
  EXPECT_EQ(files_.standardOutput(), "");
  // The count alone would not show it: the marker still in row 0 proves that a missing list leaves
  // the table untouched.
  EXPECT_EQ(values(1), std::vector<std::string>{"old value 0"});
}

TEST_F(SelectListsTest, AMissingIdListIsReported) {
  EXPECT_EQ(readIds(), 0);
  EXPECT_EQ(files_.standardOutput(), "ID file not found\x07\r\n");
}

TEST_F(SelectListsTest, FormListLinesFillTheValues) {
  using Values = std::vector<std::string>;
  const std::string hundred(100, 'h');
  // The cases cover where a list ends: at once, at a Ctrl-Z, or after a last line that has no line
  // end. An empty line in the middle still takes a row. Of the 106 bytes in the long line, 80 are
  // kept and the other 26 are dropped, not carried into the next row.
  struct Case {
    std::string file;
    int count;
    Values values;
  } cases[] = {
      {"", 0, {}},
      {kCtrlZText + "a;b\r\n", 0, {}},
      {"a;b\r\n", 1, {"a;b"}},
      {"a;b\r\nc;d", 2, {"a;b", "c;d"}},
      {"a;b\r\n\r\nc;d\r\n", 3, {"a;b", "", "c;d"}},
      {"a;b\r\n" + kCtrlZText + "c;d\r\n", 1, {"a;b"}},
      // A long line keeps its first 80 bytes; the next line starts the next row.
      {hundred + ";label\r\nnext;n\r\n", 2, {hundred.substr(0, 80), "next;n"}},
      {listOf(11, "form"),
       11,
       {"form0;L", "form1;L", "form2;L", "form3;L", "form4;L", "form5;L", "form6;L", "form7;L",
        "form8;L", "form9;L", "form10;L"}},
  };
  for (const Case& c : cases) {
    // A new file system for each case starts with no output and no open handles, so both checks
    // below concern this case alone.
    FakeFileSystem fresh;
    useFileSystem(fresh);
    fresh.addFile("/env/zorek.sct", c.file);
    // Marked again because the case before has overwritten rows; without this the check of the
    // first row past the count could meet an older case's line.
    markTable();
    EXPECT_EQ(readForms(), c.count) << c.file;
    EXPECT_EQ(values(c.count), c.values) << c.file;
    EXPECT_EQ(fresh.standardOutput(), kFormHeader) << c.file;
    EXPECT_EQ(fresh.openHandles(), 0);
    // Rows past the count and every label are left as they were.
    EXPECT_EQ(table().rows[static_cast<std::size_t>(c.count)].value.view(),
              "old value " + std::to_string(c.count));
    EXPECT_EQ(table().rows[0].label.view(), "old label 0");
  }
}

// The two lists are read one after the other into the same table, so the form row is checked
// before the ID list replaces it.
TEST_F(SelectListsTest, ListsAreFoundIgnoringCase) {
  files_.addFile("/env/ZOREK.SCT", "upper.env;Upper\r\n");
  files_.addFile("/env/Zorek.Id", "Bob;bob@host\r\nAnn;ann@host\r\n");
  EXPECT_EQ(readForms(), 1);
  EXPECT_EQ(values(1), std::vector<std::string>{"upper.env;Upper"});
  EXPECT_EQ(readIds(), 2);
  EXPECT_EQ(values(2), (std::vector<std::string>{"Bob;bob@host", "Ann;ann@host"}));
  EXPECT_EQ(files_.standardOutput(), std::string(kFormHeader) + kIdHeader);
}

TEST_F(SelectListsTest, AnIdListOfElevenLinesIsRead) {
  files_.addFile("/env/zorek.id", listOf(11, "id"));
  EXPECT_EQ(readIds(), 11);
  EXPECT_EQ(values(11).back(), "id10;L");
  EXPECT_EQ(files_.standardOutput(), kIdHeader);
  EXPECT_EQ(files_.openHandles(), 0);
}

TEST_F(SelectListsTest, AFormListOfTwelveLinesEndsTheRun) {
  // The twelfth line may be an empty one: an extra line end at the end of the file.
  for (const std::string& list : {listOf(12, "form"), listOf(11, "form") + "\r\n"}) {
    files_.addFile("/env/zorek.sct", list);
    // The reader that ends the run is called here, because the plain one would only record a
    // failed expectation and go on.
    Ending ending = runToEnd(files_, {}, [this] { readFormsOrEnd(); });
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(ending.console, std::string(kFormHeader) + "ZOREK.SCT file Format Err.\x07\r\n");
  }
}

TEST_F(SelectListsTest, AnIdListOfTwelveLinesRestoresTheOutputAndEndsTheRun) {
  // Sets up a run stopped midway: a staged copy open for reading and an output file holding only
  // part of its text. outputCreated is set by hand, since the test creates the output itself.
  run().names.outputName.assign("out.txt");
  run().names.tempPath.assign("Zorek.Tmp");
  files_.addFile("Zorek.Tmp", "the body\r\n");
  ASSERT_EQ(run().files.stagedCopy.openForReading(run().names.tempPath), dos::kOk);
  ASSERT_EQ(run().files.outputWriter.create(run().names.outputName), dos::kOk);
  run().files.outputWriter.write("half an expansion");
  run().ending.outputCreated = true;
  files_.addFile("/env/zorek.id", listOf(11, "id") + "\r\n");

  Ending ending = runToEnd(files_, {"out.txt", "Zorek.Tmp"}, [this] { readIdsOrEnd(); });
  EXPECT_EQ(ending.exitCode, 1);
  EXPECT_EQ(ending.console, std::string(kIdHeader) +
                                "ZOREK.ID file Format Err.\x07\r\n"
                                "Save to zorek.tmp ->out.txt\r\n");
  // The half-written text has been replaced by the staged copy's content, and the staged copy
  // itself is still there.
  EXPECT_EQ(ending.files["out.txt"], "the body\r\n");
  EXPECT_EQ(ending.files["Zorek.Tmp"], "the body\r\n");
}

TEST_F(SelectListsTest, AReadFailureAfterTheOpenEndsTheRun) {
  files_.addFile("/env/zorek.sct", "a;b\r\n");
  files_.failOperation(FakeFileSystem::Operation::kRead, dos::kReadFault);
  Ending ending = runToEnd(files_, {}, [this] { readFormsOrEnd(); });
  EXPECT_EQ(ending.exitCode, 161);
  // The open succeeded, so the header is already out when the first read fails, and the run ends
  // inside the reader with 161 instead of the 1 that a format error gives.
  EXPECT_EQ(ending.console, std::string(kFormHeader) + "Runtime error 161 at 0320:0002.\r\n");
}

}  // namespace
