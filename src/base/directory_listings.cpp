#include "base/directory_listings.h"

#include <utility>

#include "base/letter_case.h"

const std::string* DirectoryListings::find(std::string_view directory) const {
  for (const Listing& listing : listings_) {
    if (listing.directory == directory) return &listing.names;
  }
  return nullptr;
}

const std::string& DirectoryListings::keep(std::string_view directory, std::string names) {
  for (Listing& listing : listings_) {
    if (listing.directory != directory) continue;
    listing.names = std::move(names);
    return listing.names;
  }
  listings_.push_back(Listing{std::string(directory), std::move(names)});
  return listings_.back().names;
}

std::string_view spellingAmong(const std::string& names, std::string_view name) {
  std::string_view all(names);
  std::string_view best;
  while (!all.empty()) {
    std::size_t end = all.find('\0');
    std::string_view candidate = all.substr(0, end);
    all.remove_prefix(end == std::string_view::npos ? all.size() : end + 1);
    if (candidate == name) return candidate;
    if (equalIgnoringLetterCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  return best;
}
