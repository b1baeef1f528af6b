#include "base/diagnostic.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/error_numbers.h"
#include "base/path_text.h"
#include "base/run_end.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"
#include "support/run_to_end.h"

namespace {

// On a wired run, so that a fatal error ends it as the program does, not through whatever an
// earlier test left wired.
class DiagnosticTest : public FakeRunTest {
 protected:
  const std::string& written() { return files_.standardError(); }
};

// With no reason of the system's, the number says it in the words Linux uses for it.
TEST_F(DiagnosticTest, AnErrorNumberAloneGivesItsUsualReason) {
  struct Case {
    int errorNumber;
    const char* reason;
  } cases[] = {
      {dos::kFileNotFound, "No such file or directory"},
      {dos::kPathNotFound, "No such file or directory"},
      {dos::kTooManyOpenFiles, "Too many open files"},
      {dos::kAccessDenied, "Permission denied"},
      {dos::kDiskFull, "No space left on device"},
      {dos::kWriteProtected, "Read-only file system"},
      {dos::kReadFault, "Input/output error"},
      {dos::kGeneralFailure, "Input/output error"},
      {77, "error 77"},
  };
  for (const Case& c : cases) {
    files_.standardError().clear();
    noteFileFailure("dir/out.txt", FileStatus{c.errorNumber});
    EXPECT_EQ(written(), std::string("zorek: dir/out.txt: ") + c.reason + "\n") << c.errorNumber;
  }
}

// The system's own reason is told with its failure; the same number without one is told in the
// number's usual words.
TEST_F(DiagnosticTest, TheSystemsReasonIsToldWithItsOwnFailure) {
  FileStatus failure = statusFromErrno(EISDIR, IoDirection::kOpen);
  EXPECT_EQ(failure, dos::kAccessDenied);
  noteFileFailure("out.txt", failure);
  noteFileFailure("out.txt", FileStatus{dos::kAccessDenied});
  EXPECT_EQ(written(), "zorek: out.txt: Is a directory\nzorek: out.txt: Permission denied\n");
}

// A status put together by hand from a number and another failure's reason.
TEST_F(DiagnosticTest, AReasonThatCannotCauseTheNumberIsNotTold) {
  noteFileFailure("in.txt", FileStatus{dos::kFileNotFound, EISDIR});
  EXPECT_EQ(written(), "zorek: in.txt: No such file or directory\n");
}

TEST_F(DiagnosticTest, AMissingDirectoryOnThePathIsTheSystemsMissingFile) {
  noteFileFailure("nodir/out.txt", FileStatus{dos::kPathNotFound, ENOENT});
  EXPECT_EQ(written(), "zorek: nodir/out.txt: No such file or directory\n");
}

TEST_F(DiagnosticTest, ARefusalIsToldInTheProgramsWords) {
  noteFileRefusal("zorek.id", "holds more than 11 lines");
  noteFileFailure("zorek.bid", FileStatus{dos::kAccessDenied});
  EXPECT_EQ(written(),
            "zorek: zorek.id: holds more than 11 lines\nzorek: zorek.bid: Permission denied\n");
}

// The name goes out byte for byte, a NUL included; one too long for the line is cut, and the
// line still ends.
TEST_F(DiagnosticTest, TheNameIsWrittenAsItIsAndTheLineAlwaysEnds) {
  noteFileFailure(std::string_view("a\0b", 3), FileStatus{dos::kFileNotFound});
  EXPECT_EQ(written(), std::string("zorek: a") + '\0' + "b: No such file or directory\n");

  files_.standardError().clear();
  std::string huge(PathText::kCapacity + 1000, 'x');
  noteFileFailure(huge, FileStatus{dos::kFileNotFound});
  ASSERT_FALSE(written().empty());
  EXPECT_EQ(written().back(), '\n');
  EXPECT_EQ(written().compare(0, 10, "zorek: xxx"), 0);
}

TEST_F(DiagnosticTest, AProblemIsOneLineOfItsPiecesAndAUsageProblemPointsToHelp) {
  noteProblem({"ZOREK.ENV", ":", "7", ": ", "command Error $Q"});
  noteUsageProblem({"unknown option '", "-v", "'"});
  EXPECT_EQ(written(),
            "zorek: ZOREK.ENV:7: command Error $Q\n"
            "zorek: unknown option '-v'\nTry 'zorek --help'.\n");
}

// An argument too long for the buffer is cut, and the line that points to --help still follows.
TEST_F(DiagnosticTest, AHugeArgumentIsCutAndTheHelpLineStays) {
  std::string huge(PathText::kCapacity + 1000, 'x');
  noteUsageProblem({"unknown option '-", huge, "'"});
  const std::string help = "\nTry 'zorek --help'.\n";
  ASSERT_GT(written().size(), help.size());
  EXPECT_EQ(written().compare(0, 24, "zorek: unknown option '-"), 0);
  EXPECT_EQ(written().substr(written().size() - help.size()), help);
  EXPECT_EQ(written().find('\n'), written().size() - help.size());
}

// The line is on standard error before the run ends with the error number.
TEST_F(DiagnosticTest, AFatalFileErrorTellsTheFileThenEndsTheRun) {
  Ending ending = runToEnd(
      files_, {}, [this] { return files_.standardError(); },
      [] {
        fatalFileError("nodir/out.txt", dos::kPathNotFound, Place{0x0100, 0x0001});
      });
  EXPECT_EQ(ending.exitCode, dos::kPathNotFound);
  EXPECT_EQ(ending.note, "zorek: nodir/out.txt: No such file or directory\n");
}

}  // namespace
