/*
 * Answers whether a directory may hold a name from hashed bits in a small fixed table. A caller
 * fills the marks that start hands out, find gives them back for lookups, and added updates them
 * until forget drops them.
 */
#include "base/directory_listings.h"

#include "base/letter_case.h"

namespace {

// The listing of `directory` by that name among `listings`, or null.
template <class Listings>
auto* listingNamed(Listings& listings, std::string_view directory) {
  for (auto& listing : listings) {
    if (listing.used && listing.directory.view() == directory) return &listing;
  }
  // Both returns must have one type for auto* to deduce, const or not as the table is.
  return static_cast<decltype(&*listings.begin())>(nullptr);
}

// FNV-1a over the name with a-z folded, so that spellings that differ in case alone share it.
std::uint64_t foldedHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash = (hash ^ static_cast<unsigned char>(upperCaseByte(c))) * 1099511628211ull;
  }
  return hash;
}

}  // namespace

void DirectoryListings::NameMarks::mark(std::string_view name) {
  std::uint64_t hash = foldedHash(name);
  bits_.set(hash % kBits);
  // A second bit from the hash's upper half makes a false "may hold" rarer: both bits must be set.
  bits_.set((hash >> 32) % kBits);
}

bool DirectoryListings::NameMarks::mayHold(std::string_view name) const {
  std::uint64_t hash = foldedHash(name);
  return bits_.test(hash % kBits) && bits_.test((hash >> 32) % kBits);
}

const DirectoryListings::NameMarks* DirectoryListings::find(std::string_view directory) const {
  const Listing* listing = listingNamed(listings_, directory);
  return listing == nullptr ? nullptr : &listing->marks;
}

DirectoryListings::NameMarks& DirectoryListings::start(std::string_view directory, DirectoryId id) {
  Listing* chosen = listingNamed(listings_, directory);
  for (Listing& listing : listings_) {
    if (chosen == nullptr && !listing.used) chosen = &listing;
  }
  if (chosen == nullptr) {
    // With no slot free, slots are reused in turn: in a new table the ninth directory takes slot
    // 0, the tenth slot 1. Marks returned earlier for that slot then describe the new directory.
    chosen = &listings_[next_];
    next_ = (next_ + 1) % kDirectories;
  }
  chosen->used = true;
  chosen->directory.assign(directory);
  chosen->id = id;
  chosen->marks.clear();
  return chosen->marks;
}

bool DirectoryListings::added(std::string_view directory, std::string_view name) {
  const Listing* named = listingNamed(listings_, directory);
  if (named == nullptr || name.empty()) return false;
  DirectoryId id = named->id;
  for (Listing& listing : listings_) {
    // Compares identity, not text, so "./" and "/work/" both get the mark when they are one
    // directory.
    if (listing.used && listing.id.device == id.device && listing.id.inode == id.inode) {
      listing.marks.mark(name);
    }
  }
  return true;
}

void DirectoryListings::forget() {
  // The old marks stay in place, unreachable through find, until start clears them.
  for (Listing& listing : listings_) listing.used = false;
}
