/*
 * Runs command lines through the check, store and settle steps against a fake file system, then
 * looks at the answers in the run's record and at what was written to the standard streams.
 */
#include "run/preset_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_state.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"

namespace {

// Adds the program name that a real argv starts with. The words come by reference because
// CommandLine is given a pointer into the vector, which the test keeps alive beside it.
CommandLine lineOf(std::vector<const char*>& words) {
  words.insert(words.begin(), "zorek");
  return CommandLine(static_cast<int>(words.size()), words.data());
}

// What a setup check reads too: the answers given, in the run's record, before anything runs.
class PresetOptionsTest : public FakeRunTest {
 protected:
  PresetAnswers& preset() { return run().tables.answers.preset; }
};

// "--postscript=" is a value that happens to be empty, so it takes the second place; "-x-" is the
// Subject's value despite its dash.
TEST_F(PresetOptionsTest, EachValueIsKeptInItsPlaceInOrder) {
  std::vector<const char*> words = {"--postscript",  "one",       "in.txt",
                                    "--to=ann",      "--form",    "Rep",
                                    "--postscript=", "--subject", "-x-"};
  CommandLine line = lineOf(words);
  ASSERT_TRUE(checkPresetOptions(line));
  ASSERT_TRUE(takePresetOptions(line, preset()));
  EXPECT_TRUE(preset().toGiven);
  EXPECT_EQ(preset().to.view(), "ann");
  EXPECT_TRUE(preset().subjectGiven);
  EXPECT_EQ(preset().subject.view(), "-x-");
  ASSERT_EQ(preset().postScriptCount, 2u);
  EXPECT_EQ(preset().postScripts[0].view(), "one");
  EXPECT_EQ(preset().postScripts[1].view(), "");
  EXPECT_TRUE(preset().formGiven);
  EXPECT_EQ(preset().formAsGiven, "Rep");
  EXPECT_EQ(files_.standardError(), "");
}

TEST_F(PresetOptionsTest, NothingGivenAsksEverything) {
  // After "--" the word "--to" is a file name; read as an option it would fail the check for want
  // of a value.
  std::vector<const char*> words = {"in.txt", "--", "--to"};
  CommandLine line = lineOf(words);
  ASSERT_TRUE(checkPresetOptions(line));
  ASSERT_TRUE(takePresetOptions(line, preset()));
  EXPECT_FALSE(preset().toGiven || preset().subjectGiven || preset().formGiven);
  EXPECT_EQ(preset().postScriptFor(0), nullptr);
  ASSERT_TRUE(settlePresetForm(preset(), run().tables.lists));
  EXPECT_EQ(files_.standardOutput(), "");
}

TEST_F(PresetOptionsTest, TheFormIsFoundInTheListReadAheadWithoutAWord) {
  files_.addFile("zorek.sct", "a.env;Bulletin\r\nb.env;Reply\r\nc.env;Report\r\n");
  // "Rep" begins both Reply and Report; "Repo" singles out the third row, which is formRow 2
  // counted from 0.
  std::vector<const char*> words = {"--form", "Repo"};
  CommandLine line = lineOf(words);
  ASSERT_TRUE(takePresetOptions(line, preset()));
  ASSERT_TRUE(settlePresetForm(preset(), run().tables.lists));
  EXPECT_EQ(preset().formRow, 2u);
  // Split, as the stage that uses it needs.
  EXPECT_EQ(run().tables.lists.rows[2].value.view(), "c.env");
  EXPECT_EQ(files_.standardOutput(), "");
  EXPECT_EQ(files_.openHandles(), 0);
}

}  // namespace
