#include "base/directory_listings.h"

#include <utility>

#include "base/letter_case.h"

namespace {

// Where `name` starts among `names`, or npos.
std::size_t placeOf(const std::string& names, std::string_view name) {
  std::string_view all(names);
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find('\0', at);
    if (all.substr(at, end - at) == name) return at;
    at = end + 1;
  }
  return std::string::npos;
}

}  // namespace

const std::string* DirectoryListings::find(std::string_view directory) const {
  for (const Listing& listing : listings_) {
    if (listing.directory == directory) return &listing.names;
  }
  return nullptr;
}

const std::string& DirectoryListings::keep(std::string_view directory, DirectoryId id,
                                           std::string names) {
  for (Listing& listing : listings_) {
    if (listing.directory != directory) continue;
    listing.id = id;
    listing.names = std::move(names);
    return listing.names;
  }
  listings_.push_back(Listing{std::string(directory), id, std::move(names)});
  return listings_.back().names;
}

bool DirectoryListings::change(std::string_view directory, std::string_view name, bool added) {
  const Listing* named = nullptr;
  for (const Listing& listing : listings_) {
    if (listing.directory == directory) named = &listing;
  }
  if (named == nullptr || name.empty()) return false;
  DirectoryId id = named->id;
  for (Listing& listing : listings_) {
    if (listing.id.device != id.device || listing.id.inode != id.inode) continue;
    std::size_t at = placeOf(listing.names, name);
    if (added && at == std::string::npos) {
      listing.names.append(name);
      listing.names.push_back('\0');
    } else if (!added && at != std::string::npos) {
      listing.names.erase(at, name.size() + 1);
    }
  }
  return true;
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
