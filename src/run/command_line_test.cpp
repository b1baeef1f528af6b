/*
 * Checks how CommandLine sorts words into file names, options and option values, using tables of
 * argument lists. Each list gets a program name in front, because CommandLine skips the first argv
 * entry. It keeps only the argv pointer, so the vector behind it has to stay alive and unchanged
 * while the line is read; the results are copied into strings for comparison.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Split {
  std::vector<std::string> names;
  std::vector<std::string> options;
};

// Takes the list by value, so inserting the program name leaves the caller's table as it was.
// Besides splitting, it checks the bounds for every list it is given.
Split splitOf(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "zorek");
  CommandLine line(static_cast<int>(arguments.size()), arguments.data());
  Split split;
  for (std::size_t n = 1; n <= line.count(); ++n) split.names.emplace_back(line.argument(n));
  for (std::size_t n = 1; n <= line.optionCount(); ++n) {
    split.options.emplace_back(line.option(n));
  }
  // Past the ends there is nothing.
  EXPECT_TRUE(line.argument(0).empty());
  // With two names, argument(3) walks all the words without a match, and the position 0 that
  // results reads as empty text.
  EXPECT_TRUE(line.argument(line.count() + 1).empty());
  EXPECT_TRUE(line.option(line.optionCount() + 1).empty());
  return split;
}

// In the row in.txt, --, --help, -- the first double dash is dropped and ends the options, so both
// later words are names, the second double dash included.
TEST(CommandLineTest, TheFirstDoubleDashEndsTheOptions) {
  struct Case {
    std::vector<const char*> arguments;
    std::vector<std::string> names;
    std::vector<std::string> options;
  } cases[] = {
      {{}, {}, {}},
      {{"in.txt", "out.txt"}, {"in.txt", "out.txt"}, {}},
      {{"-v", "in.txt", "--bogus"}, {"in.txt"}, {"-v", "--bogus"}},
      {{"--", "-file"}, {"-file"}, {}},
      {{"--"}, {}, {}},
      {{"in.txt", "--", "--help", "--"}, {"in.txt", "--help", "--"}, {}},
      {{"-h", "--", "-x"}, {"-x"}, {"-h"}},
      // "-" alone names a file; "" is a name (standard output as the output).
      {{"-", "in.txt", ""}, {"-", "in.txt", ""}, {}},
      {{"-", "-x"}, {"-"}, {"-x"}},
      {{"./-file"}, {"./-file"}, {}},
  };
  for (const Case& c : cases) {
    Split split = splitOf(c.arguments);
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(argument) + " ";
    EXPECT_EQ(split.names, c.names) << shown;
    EXPECT_EQ(split.options, c.options) << shown;
  }
}

// An option that takes a value takes the next word, whatever it is, or what follows its '='.
TEST(CommandLineTest, AValueIsNeitherAnOptionNorAName) {
  // In --to --to x the second word is taken as a value before it is looked at as an option, so it
  // does not claim x, which stays a file name. In --to=a=b only the first equals sign splits,
  // which leaves the value a=b.
  struct Case {
    std::vector<const char*> arguments;
    std::vector<std::string> names;
    // Each option as name=value, or its name alone when it has no value.
    std::vector<std::string> options;
  } cases[] = {
      {{"--to", "ann", "in.txt"}, {"in.txt"}, {"--to=ann"}},
      {{"--to=ann", "in.txt"}, {"in.txt"}, {"--to=ann"}},
      {{"--to=", "in.txt"}, {"in.txt"}, {"--to="}},
      {{"--to=a=b"}, {}, {"--to=a=b"}},
      {{"--subject", "-x-", "in.txt"}, {"in.txt"}, {"--subject=-x-"}},
      // "--" as a value ends nothing; the next "--" does.
      {{"--to", "--", "--", "-in"}, {"-in"}, {"--to=--"}},
      {{"--to", "--to", "x"}, {"x"}, {"--to=--to"}},
      {{"in.txt", "--form", "2", "out.txt"}, {"in.txt", "out.txt"}, {"--form=2"}},
      {{"--postscript", "a", "--postscript", "b"}, {}, {"--postscript=a", "--postscript=b"}},
      // The last word: no value.
      {{"in.txt", "--to"}, {"in.txt"}, {"--to"}},
      // Others take none, with or without '='.
      {{"--help=full", "x"}, {"x"}, {"--help=full"}},
      {{"-h", "x"}, {"x"}, {"-h"}},
      {{"--", "--to", "x"}, {"--to", "x"}, {}},
  };
  for (const Case& c : cases) {
    // The table row is const, so a copy takes the program name; the copy lives until the end of
    // this pass, as the line needs.
    std::vector<const char*> arguments = c.arguments;
    arguments.insert(arguments.begin(), "zorek");
    CommandLine line(static_cast<int>(arguments.size()), arguments.data());
    std::vector<std::string> names;
    std::vector<std::string> options;
    for (std::size_t n = 1; n <= line.count(); ++n) names.emplace_back(line.argument(n));
    for (std::size_t n = 1; n <= line.optionCount(); ++n) {
      std::string option(line.optionName(n));
      // The equals sign is added only when a value was given, which keeps --to= with its empty
      // value apart from a final --to that has none.
      if (line.optionHasValue(n)) option += "=" + std::string(line.optionValue(n));
      options.push_back(option);
    }
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(argument) + " ";
    EXPECT_EQ(names, c.names) << shown;
    EXPECT_EQ(options, c.options) << shown;
  }
}

// The double dash counts as a word here, though it is neither an option nor a file name. The 4
// passed in includes the program name, so three words remain and word(4) is past the end.
TEST(CommandLineTest, EveryWordIsKeptInOrderForTheMessages) {
  const char* arguments[] = {"zorek", "in.txt", "--", "--help"};
  CommandLine line(4, arguments);
  ASSERT_EQ(line.wordCount(), 3u);
  EXPECT_EQ(line.word(1), "in.txt");
  EXPECT_EQ(line.word(2), "--");
  EXPECT_EQ(line.word(3), "--help");
  EXPECT_TRUE(line.word(4).empty());
}

}  // namespace
