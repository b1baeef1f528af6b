#pragma once

#include <string>
#include <string_view>
#include <vector>

// The names in each directory that a run has looked in, listed once, so that the
// case-insensitive lookups of the run's own files (findIgnoringCase) read a directory once
// rather than at every step. The file system that holds it drops every listing when the run
// adds or removes an entry anywhere (two names may reach one directory) and where another run
// may have changed one: a lock waited for, a new run.
class DirectoryListings {
 public:
  // The names of `directory`, each followed by a NUL, or null when it has not been listed
  // since the last drop.
  const std::string* find(std::string_view directory) const;
  // Keeps `names` (as find gives them) as the listing of `directory`, in place of an older one.
  const std::string& keep(std::string_view directory, std::string names);
  void forget() { listings_.clear(); }

 private:
  struct Listing {
    std::string directory;
    std::string names;
  };
  std::vector<Listing> listings_;
};

// The spelling of `name` among `names` (as DirectoryListings::find gives them): `name` itself
// when it is there, else the smallest that equals it ignoring the case of a-z, so that the
// choice does not depend on the directory's order; empty when none does.
std::string_view spellingAmong(const std::string& names, std::string_view name);
