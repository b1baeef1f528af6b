#include "base/directory_listings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Id = DirectoryListings::DirectoryId;

TEST(NameMarksTest, AMarkStandsForEverySpellingOfItsNameAndNoOther) {
  DirectoryListings::NameMarks marks;
  marks.mark("Zorek.Tmp");
  EXPECT_TRUE(marks.mayHold("ZOREK.TMP"));
  EXPECT_TRUE(marks.mayHold("zorek.tmp"));
  EXPECT_FALSE(marks.mayHold("zorek.tm"));
  EXPECT_FALSE(marks.mayHold("ZOREK.ENV"));
  // Bytes from 0x80 up have no case: a Latin-1 capital is another name.
  marks.mark("\xE0.env");
  EXPECT_FALSE(marks.mayHold("\xC0.env"));
}

// An entry the run adds is marked in every listing of its directory, by whatever name that
// was listed, and in no other directory's; a directory with no listing says so.
TEST(DirectoryListingsTest, AnAddedEntryIsMarkedUnderEveryNameOfItsDirectory) {
  DirectoryListings listings;
  listings.start("/work/", Id{1, 10});
  listings.start("./", Id{1, 10});
  listings.start("/tmp/", Id{1, 20});
  EXPECT_TRUE(listings.added("/work/", "NEW.ENV"));
  EXPECT_TRUE(listings.find("./")->mayHold("new.env"));
  EXPECT_TRUE(listings.find("/work/")->mayHold("new.env"));
  EXPECT_FALSE(listings.find("/tmp/")->mayHold("new.env"));
  EXPECT_FALSE(listings.added("/elsewhere/", "NEW.ENV"));
}

// A directory listed again starts from nothing; past the table's size the oldest listing
// gives way, and the others stay as they were.
TEST(DirectoryListingsTest, AListingStartsAfreshAndTheOldestGivesWay) {
  DirectoryListings listings;
  listings.start("/a/", Id{1, 1}).mark("old");
  EXPECT_FALSE(listings.start("/a/", Id{1, 1}).mayHold("old"));
  listings.forget();
  for (int i = 0; i < 9; ++i) {
    std::string directory = "/d" + std::to_string(i) + "/";
    listings.start(directory, Id{1, static_cast<std::uint64_t>(i)}).mark("name");
  }
  EXPECT_EQ(listings.find("/d0/"), nullptr);
  for (int i = 1; i < 9; ++i) {
    std::string directory = "/d" + std::to_string(i) + "/";
    ASSERT_NE(listings.find(directory), nullptr) << directory;
    EXPECT_TRUE(listings.find(directory)->mayHold("NAME")) << directory;
  }
  listings.forget();
  EXPECT_EQ(listings.find("/d5/"), nullptr);
}

}  // namespace
