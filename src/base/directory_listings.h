#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The names in each directory that a run has looked in, listed once, so that the
// case-insensitive lookups of the run's own files (findIgnoringCase) read a directory once
// rather than at every step. The file system that holds it brings a listing up to date with
// each entry the run adds or removes there itself, and drops every listing where it cannot
// say which directory changed, and where another run may have changed one: a lock waited
// for, a new run.
class DirectoryListings {
 public:
  // Which directory a listing is of, whatever name reached it.
  struct DirectoryId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
  };

  // The names of `directory`, each followed by a NUL, or null when it has not been listed
  // since the last drop.
  const std::string* find(std::string_view directory) const;
  // Keeps `names` (as find gives them) as the listing of `directory`, in place of an older one.
  const std::string& keep(std::string_view directory, DirectoryId id, std::string names);
  // The run added (`added`) or removed the entry `name` in `directory`: every listing of that
  // directory, by whatever name it was listed, is brought up to date. False when `directory`
  // has no listing, so that which listings show it is not known: the caller drops them all.
  bool change(std::string_view directory, std::string_view name, bool added);
  void forget() { listings_.clear(); }

 private:
  struct Listing {
    std::string directory;
    DirectoryId id;
    std::string names;
  };
  std::vector<Listing> listings_;
};

// The spelling of `name` among `names` (as DirectoryListings::find gives them): `name` itself
// when it is there, else the smallest that equals it ignoring the case of a-z, so that the
// choice does not depend on the directory's order; empty when none does.
std::string_view spellingAmong(const std::string& names, std::string_view name);
