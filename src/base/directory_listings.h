#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/path_text.h"

// What a run has learnt of the directories it looked in, so that a case-insensitive lookup of a
// name that is not there (the usual answer for most of the run's own files) costs no listing of
// the directory at every step. Each listing keeps, in a fixed table whatever the directory's
// size, a mark for each name in it folded to one letter case: a name without its mark is surely
// not there (as listed); one with it may be, and is looked for on the disk. The file system that
// holds it marks each entry the run adds itself, and drops every listing where another run, or
// the user, may have changed one: a lock waited for, a wait for a key, a new run.
class DirectoryListings {
 public:
  // Which directory a listing is of, whatever name reached it.
  struct DirectoryId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
  };

  class NameMarks {
   public:
    void mark(std::string_view name);
    // False only when no name that equals `name` ignoring the case of a-z was marked.
    bool mayHold(std::string_view name) const;
    void clear() { bits_.reset(); }

   private:
    static constexpr std::size_t kBits = 1 << 15;
    std::bitset<kBits> bits_;
  };

  // The marks of `directory`, or null when it has not been listed since the last drop.
  const NameMarks* find(std::string_view directory) const;
  // Empty marks for `directory`, to be filled from a listing read now; a listing of another
  // directory may give way for it.
  NameMarks& start(std::string_view directory, DirectoryId id);
  // The run added the entry `name` in `directory`: every listing of that directory, by
  // whatever name it was listed, gets its mark. False when `directory` has no listing, so that
  // which listings show it is not known: the caller drops them all. (A removal needs nothing:
  // a mark left over only sends a lookup to the disk.)
  bool added(std::string_view directory, std::string_view name);
  void forget();

 private:
  static constexpr std::size_t kDirectories = 8;
  struct Listing {
    bool used = false;
    PathText directory;
    DirectoryId id;
    NameMarks marks;
  };
  std::array<Listing, kDirectories> listings_;
  std::size_t next_ = 0;  // the listing to give way next when all are used
};
