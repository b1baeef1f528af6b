/*
 * Runs both list checks against a fake file system in which ZOENV points at "setup/", and compares
 * the recorded findings with the exact texts expected. The cases cover odd lines, missing lists,
 * and lists that are refused or too long. Where a list exists, the console must also stay empty.
 */
#include "sidefiles/list_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/environment.h"
#include "support/fixtures.h"
#include "support/recorded_findings.h"

namespace {

using Lines = std::vector<std::string>;

class ListCheckTest : public FakeRunTest {
 protected:
  void SetUp() override {
    FakeRunTest::SetUp();
    files_.addDirectory("setup");
    useEnvironment(kEnvironment);
  }
  void TearDown() override { useEnvironment(nullptr); }

  static constexpr const char* kEnvironment[] = {"ZOENV=setup/", nullptr};
  RecordedFindings findings_;
  SelectTable table_;
  // Starts at a value no check yields, so that a 0 seen later proves the check set it.
  std::size_t count_ = 99;
  PathText path_;
};

// The rows come back split as the run splits them, for the caller to check each form's file.
TEST_F(ListCheckTest, FormRowsAreSplitAndOddLinesWarned) {
  files_.addFile("setup/Zorek.SCT", "forms/a.env;First\r\n forms/b.env\r\n;Typed\r\n");
  checkFormList(table_, count_, path_, findings_);
  EXPECT_EQ(path_.view(), "setup/Zorek.SCT");
  ASSERT_EQ(count_, 3u);
  EXPECT_EQ(table_.rows[0].value.view(), "forms/a.env");
  EXPECT_EQ(table_.rows[1].value.view(), "forms/b.env");
  EXPECT_EQ(table_.rows[2].value.view(), "");
  EXPECT_EQ(findings_.lines,
            (Lines{"setup/Zorek.SCT:2: warning: no ';' in the line: it is both the path and the "
                   "label",
                   "setup/Zorek.SCT:3: warning: no path: that form reads its template from "
                   "standard input"}));
  EXPECT_EQ(shown(), "");
}

TEST_F(ListCheckTest, AMissingListIsNoFinding) {
  checkFormList(table_, count_, path_, findings_);
  checkIdList(findings_);
  EXPECT_EQ(count_, 0u);
  EXPECT_EQ(findings_.lines, Lines{});
}

TEST_F(ListCheckTest, ListsTheRunRefuses) {
  std::string twelve;
  // One line over the limit of 11. Each has its ';', so the length is the only thing to report.
  for (int n = 0; n < 12; ++n) twelve += "Name;addr\r\n";
  files_.addFile("setup/zorek.id", twelve);
  files_.addSpecial("setup/zorek.sct");
  checkFormList(table_, count_, path_, findings_);
  checkIdList(findings_);
  EXPECT_EQ(count_, 0u);
  EXPECT_EQ(findings_.lines,
            (Lines{"setup/zorek.sct: is not a regular file",
                   "setup/zorek.id:12: holds more than 11 lines; the run stops with a format "
                   "error"}));
  EXPECT_EQ(shown(), "");
}

}  // namespace
