/*
 * Runs checkArguments and nameInputAndOutput over tables of words, against the fixture's files and
 * captured output. The first test compares the verdict, the console text and standard error; the
 * second compares the two names stored in the run's state.
 */
#include "run/file_arguments.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "run/run_state.h"
#include "support/fixtures.h"

namespace {

class FileArgumentsTest : public FakeRunTest {
 protected:
  // The words are kept in a member because CommandLine holds only a pointer to them. Each call
  // refills that member, so a CommandLine from an earlier call must not be used afterwards.
  CommandLine commandLine(std::initializer_list<const char*> words) {
    arguments_.assign(1, "zorek");
    arguments_.insert(arguments_.end(), words.begin(), words.end());
    return CommandLine(static_cast<int>(arguments_.size()), arguments_.data());
  }

 private:
  std::vector<const char*> arguments_;
};

TEST_F(FileArgumentsTest, TheCommandLineIsChecked) {
  struct Case {
    std::initializer_list<const char*> words;
    bool accepted;
    const char* shown;
    const char* told;
  } cases[] = {
      {{},
       false,
       "No Parameters on command line\x07\r\nZOREK [input file]([output file])\r\n",
       "zorek: missing input file name\nTry 'zorek --help'.\n"},
      {{"zorek.tmp"},
       false,
       "ZOREK.TMP is can not proc.\x07\r\n",
       "zorek: zorek.tmp: is the temp copy that each run writes over\n"},
      {{"Zorek.tmp", "OUT.TXT"},
       false,
       "ZOREK.TMP is can not proc.\x07\r\n",
       "zorek: Zorek.tmp: is the temp copy that each run writes over\n"},
      {{"IN.TXT"}, true, "", ""},
      {{"--", "-x"}, true, "", ""},
  };
  // The file's spelling differs in letter case from both refused words, so neither is an exact
  // match for it.
  files_.addFile("Zorek.Tmp", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Both outputs gather text across rows; clearing them lets each row be compared alone.
    files_.standardOutput().clear();
    files_.standardError().clear();
    EXPECT_EQ(checkArguments(commandLine(c.words)), c.accepted);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(files_.standardError(), c.told);
  }
}

// In the row with --to, ann is the option's value and the double dash makes -in and -out plain
// names, so -in is the first name.
TEST_F(FileArgumentsTest, TheOutputIsTheInputUnlessNamed) {
  struct Case {
    std::initializer_list<const char*> words;
    const char* input;
    const char* output;
  } cases[] = {
      {{"IN.TXT"}, "IN.TXT", "IN.TXT"},
      {{"IN.TXT", "OUT.TXT"}, "IN.TXT", "OUT.TXT"},
      {{"IN.TXT", ""}, "IN.TXT", ""},  // standard output
      {{"--to", "ann", "--", "-in", "-out"}, "-in", "-out"},
      {{"--", "-in"}, "-in", "-in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // Each row assigns both names anew, so nothing carries over from the row before.
    nameInputAndOutput(commandLine(c.words), run().names);
    EXPECT_EQ(run().names.inputName.view(), c.input);
    EXPECT_EQ(run().names.outputName.view(), c.output);
  }
}

}  // namespace
