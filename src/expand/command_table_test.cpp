#include "expand/command_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

#include "base/system_clock.h"
#include "expand/date_texts.h"
#include "run/run_state.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"

namespace {

// A run whose output file is open on an in-memory disk, with the clock snapshot of
// Tuesday 1 March 1994, 09:07:03.
class CommandTableTest : public ExpansionTest {
 protected:
  void SetUp() override {
    ExpansionTest::SetUp();
    setClock();
  }

  // The clock reading of the run: 09:07:03 on the date given, in Japan.
  void setClock(int year = 1994, int month = 3, int day = 1, int dayOfWeek = 2) {
    ClockReading& clock = run().tables.clock;
    clock.year = year;
    clock.month = month;
    clock.day = day;
    clock.dayOfWeek = dayOfWeek;
    clock.hour = 9;
    clock.minute = 7;
    clock.second = 3;
    clock.zoneOffsetMinutes = 9 * 60;
  }

  // The body staged for `$I`.
  void stage(const std::string& body) {
    files_.addFile(kTempName, body);
    ASSERT_EQ(run().files.stagedReader.open(PathText(kTempName)), 0);
  }

  // Runs the command letters in turn; "|", "[" and "]" are written as they are, to mark where
  // one command's text ends.
  std::string commands(std::string_view letters) {
    for (char letter : letters) {
      if (letter == '|' || letter == '[' || letter == ']') {
        run().files.outputWriter.writeChar(letter);
      } else {
        EXPECT_EQ(runCommand(letter), CommandResult::kDone) << letter;
      }
    }
    return written();
  }
};

struct RowCase {
  char letter;
  const char* written;
};

// Names the row in test listings by its letter, not by the bytes of its pointer.
void PrintTo(const RowCase& row, std::ostream* out) {
  *out << "$" << row.letter;
}

class CommandRowTest : public CommandTableTest, public testing::WithParamInterface<RowCase> {};

TEST_P(CommandRowTest, WritesItsTextWithNoLineEnd) {
  run().tables.answers.to.assign("ann@example.org");
  run().tables.answers.toKnown = true;
  run().tables.answers.subject.assign("Minutes");
  run().tables.answers.subjectKnown = true;
  run().tables.answers.bid.assign("0042");
  run().tables.answers.bidDrawn = true;
  stage("Body line\r\n");
  keys_.setScript("late\r");

  EXPECT_EQ(commands(std::string(1, GetParam().letter)), GetParam().written);
}

// 1994-03-01, a Tuesday, 09:07:03; letters match in either case, the symbols stand for themselves.
const RowCase kRows[] = {
    {'@', "ann@example.org"},
    {'D', " 1 Mar.1994"},
    {'d', " 1 Mar.1994"},
    {';', ";"},
    {'8', "Date: Tue,  1 Mar 94 09:07:03 +0900"},
    {'J', "1994/03/01"},
    {'j', "1994/03/01"},
    {'W', "Tue"},
    {'w', "Tue"},
    {'T', "09:07"},
    {'t', "09:07"},
    {'$', "$"},
    {'I', "Body line\r\n"},
    {'i', "Body line\r\n"},
    {'S', "Minutes"},
    {'s', "Minutes"},
    {'B', "0042"},
    {'b', "0042"},
    {'P', "processed by ZOREK Ver1.05"},
    {'p', "processed by ZOREK Ver1.05"},
    {'V', "ZOREK.EXE Ver1.05"},
    {'v', "ZOREK.EXE Ver1.05"},
    {'E', "late"},
    {'e', "late"},
    {'F', "OUT.TXT"},
    {'f', "OUT.TXT"},
};

std::string rowName(const testing::TestParamInfo<RowCase>& info) {
  switch (info.param.letter) {
    case '@':
      return "At";
    case ';':
      return "Semicolon";
    case '$':
      return "Dollar";
    case '8':
      return "Eight";
    default:
      return std::string(info.param.letter >= 'a' ? "Lower_" : "Upper_") + info.param.letter;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, CommandRowTest, testing::ValuesIn(kRows), rowName);

TEST_F(CommandTableTest, ProcessedByCarriesTheHandOffSuffix) {
  run().tables.answers.processedBySuffix.assign(" & MIRAL.EXE");
  EXPECT_EQ(commands("P"), "processed by ZOREK Ver1.05 & MIRAL.EXE");
}

TEST_F(CommandTableTest, DollarsAndSemicolonsArePlainText) {
  EXPECT_EQ(commands("$$;$"), "$$;$");
}

TEST_F(CommandTableTest, SundayNinthOfJanuary2005) {
  setClock(2005, 1, 9, 0);
  EXPECT_EQ(commands("8|D|J|W"), "Date: Sun,  9 Jan 05 09:07:03 +0900| 9 Jan.2005|2005/01/09|Sun");
}

// The zone is the reading's own offset; hours and minutes are each two digits, and a zone west
// of Greenwich with half an hour keeps its minutes positive after the minus sign.
TEST_F(CommandTableTest, DateLineEndsInTheZoneOffsetOfTheReading) {
  struct Case {
    int offsetMinutes;
    const char* zone;
  } cases[] = {
      {9 * 60, "+0900"},      {0, "+0000"},           {-5 * 60, "-0500"},        {-4 * 60, "-0400"},
      {5 * 60 + 30, "+0530"}, {5 * 60 + 45, "+0545"}, {-(3 * 60 + 30), "-0330"}, {14 * 60, "+1400"},
      {-12 * 60, "-1200"},    {-30, "-0030"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    renewRun();
    setClock();
    run().tables.clock.zoneOffsetMinutes = c.offsetMinutes;
    openOutput();
    EXPECT_EQ(commands("8"), std::string("Date: Tue,  1 Mar 94 09:07:03 ") + c.zone);
  }
}

TEST_F(CommandTableTest, DateFormsOverYearsDaysAndMonths) {
  struct Case {
    int year, month, day;
    const char* dateLine;  // $8 up to the time
    const char* dayMonthYear;
    const char* yearMonthDay;
  } cases[] = {
      {1994, 3, 5, "Date: Tue,  5 Mar 94 ", " 5 Mar.1994", "1994/03/05"},
      {1994, 3, 10, "Date: Tue, 10 Mar 94 ", "10 Mar.1994", "1994/03/10"},
      {2000, 12, 31, "Date: Tue, 31 Dec 00 ", "31 Dec.2000", "2000/12/31"},
      {2010, 10, 9, "Date: Tue,  9 Oct 10 ", " 9 Oct.2010", "2010/10/09"},
      {2005, 1, 1, "Date: Tue,  1 Jan 05 ", " 1 Jan.2005", "2005/01/01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    renewRun();
    setClock(c.year, c.month, c.day, 2);
    openOutput();
    EXPECT_EQ(this->commands("8|D|J"),
              std::string(c.dateLine) + "09:07:03 +0900|" + c.dayMonthYear + "|" + c.yearMonthDay);
  }
}

// The date commands over moments the system clock gives, in UTC, against the C library's own
// English names of the same moments: every month, every weekday, a leap day and a year's end.
TEST_F(CommandTableTest, DatesOfRealMomentsNameTheirDayAndMonth) {
  const char* oldZone = std::getenv("TZ");
  std::string savedZone = oldZone != nullptr ? oldZone : "";
  setenv("TZ", "UTC", 1);
  tzset();
  std::vector<std::time_t> moments;
  for (int month = 0; month < 12; ++month) moments.push_back(1736932023 + month * 2629746);
  moments.push_back(1709197200);  // 2024-02-29 09:00
  moments.push_back(946684799);   // 1999-12-31 23:59:59
  for (std::time_t moment : moments) {
    SCOPED_TRACE(moment);
    std::tm utc{};
    gmtime_r(&moment, &utc);
    char expected[96];
    std::strftime(expected, sizeof expected, "Date: %a, %e %b %y %H:%M:%S +0000|%e %b.%Y|%a|%H:%M",
                  &utc);
    renewRun();
    run().tables.clock = clockReadingAt(moment);
    openOutput();
    EXPECT_EQ(commands("8|D|W|T"), expected);
  }
  if (oldZone != nullptr) {
    setenv("TZ", savedZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(TwoDigits, PutsAZeroInFrontOfOneDigitOnly) {
  struct Case {
    std::uint16_t n;
    const char* text;
  } cases[] = {{0, "00"},  {7, "07"},    {9, "09"},      {10, "10"},      {42, "42"},
               {99, "99"}, {100, "100"}, {2005, "2005"}, {65535, "65535"}};
  for (const Case& c : cases) EXPECT_EQ(twoDigits(c.n).view(), c.text) << c.n;
}

// The copy goes a buffer's worth at a time; a Ctrl-Z anywhere, at a block's edge included,
// ends it.
TEST_F(CommandTableTest, InputCopyStopsAtTheFirstCtrlZ) {
  std::string body;
  for (int line = 0; body.size() < 300 * 1024; ++line) {
    body += "line " + std::to_string(line) + " \x82\xa0 tab\t\r\n";
  }
  const std::size_t block = kStreamBufferSize;
  const std::size_t stops[] = {0, 1, block - 1, block, block + 1, 2 * block, body.size()};
  for (std::size_t stop : stops) {
    SCOPED_TRACE(stop);
    renewRun();
    openOutput();
    std::string staged = body.substr(0, stop);
    if (stop < body.size()) staged += std::string("\x1A", 1) + "after the end\r\n";
    stage(staged);
    std::string copied = commands("I");
    EXPECT_EQ(copied.size(), stop);
    EXPECT_TRUE(copied == body.substr(0, stop));
  }
}

TEST_F(CommandTableTest, ASecondInputCopyWritesNothing) {
  stage("first\r\nlast line without end\x1Ahidden");
  EXPECT_EQ(commands("I|I|"), "first\r\nlast line without end||");
}

TEST_F(CommandTableTest, AnEmptyInputCopiesNothing) {
  stage("");
  EXPECT_EQ(commands("[I]"), "[]");
}

// A character that is no command writes nothing and is left to the expander to report (the
// report itself: line_expansion_test.cpp). `$C` is the expander's, not a command.
TEST_F(CommandTableTest, NoCommandWritesNothing) {
  const char letters[] = {'Q', 'x', '1', 'A', ' ', 'C', 'c', 'Z', '\x81'};
  for (char letter : letters) {
    SCOPED_TRACE(testing::Message() << "letter " << static_cast<int>(letter));
    EXPECT_EQ(runCommand(letter), CommandResult::kNoSuchCommand);
  }
  EXPECT_EQ(written(), "");
  EXPECT_EQ(shown(), "");
}

// An empty PostScript says so, for the expander to drop a row's line end.
TEST_F(CommandTableTest, AnEmptyPostScriptIsTold) {
  keys_.setScript("\r");
  EXPECT_EQ(runCommand('e'), CommandResult::kEmptyPostScript);
  EXPECT_EQ(written(), "");
}

}  // namespace
