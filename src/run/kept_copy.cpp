#include "run/kept_copy.h"

#include <cerrno>
#include <cstdio>

#include "base/byte_file.h"
#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "base/letter_case.h"
#include "base/number_text.h"
#include "base/own_file_names.h"
#include "console/console.h"
#include "run/run_state.h"

namespace {

constexpr std::size_t kUniquePartSize = 6;
constexpr std::string_view kNoteSuffix = ".for";
constexpr std::string_view kLinkSuffix = ".t";

bool isLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

PathText withSuffix(const PathText& name, std::string_view suffix) {
  PathText joined(name.view());
  joined.append(suffix);
  return joined;
}

void say(std::string_view text, bool quiet) {
  if (quiet) {
    console().writeQuietly(text);
  } else {
    console().write(text);
  }
}

// A name as a shell word: in single quotes, a quote inside written as '\''.
void sayQuoted(std::string_view name, bool quiet) {
  say("'", quiet);
  for (std::size_t start = 0;;) {
    std::size_t quote = name.find('\'', start);
    say(name.substr(start, quote - start), quiet);
    if (quote == std::string_view::npos) break;
    say("'\\''", quiet);
    start = quote + 1;
  }
  say("'", quiet);
}

void sayRemoval(const PathText& copyName, bool quiet) {
  say("rm ", quiet);
  sayQuoted(copyName.view(), quiet);
  say(" ", quiet);
  sayQuoted(noteNameOf(copyName).view(), quiet);
}

// The output's name as it holds from any working directory.
PathText fullName(const PathText& name) {
  if (name.view().starts_with('/')) return name;
  PathText full;
  if (fileSystem().currentDirectory(full) != dos::kOk) return name;
  if (!full.view().ends_with('/')) full.append("/");
  full.append(name.view());
  return full;
}

}  // namespace

void removeIfSame(const PathText& path, const FileSystem::Identity& file) {
  // A name that stays is litter of this run's, which a later run clears without a word.
  bool same = false;
  (void)fileSystem().removeIfSame(path, file, same);
}

KeptName classifyKeptName(std::string_view entry, std::string_view tempName) {
  std::size_t base = tempName.size() + 1 + kUniquePartSize;
  if (entry.size() < base || !equalIgnoringLetterCase(entry.substr(0, tempName.size()), tempName) ||
      entry[tempName.size()] != '.') {
    return KeptName::kOther;
  }
  for (char c : entry.substr(tempName.size() + 1, kUniquePartSize)) {
    if (!isLetterOrDigit(c)) return KeptName::kOther;
  }
  std::string_view rest = entry.substr(base);
  if (rest.empty()) return KeptName::kCopy;
  if (rest == kNoteSuffix) return KeptName::kNote;
  if (rest == kLinkSuffix) return KeptName::kLinkInMaking;
  return KeptName::kOther;
}

PathText findTempPath() {
  return findOwnFile(own::kTempFile);
}

PathText noteNameOf(const PathText& copyName) {
  return withSuffix(copyName, kNoteSuffix);
}

PathText linkNameOf(const PathText& copyName) {
  return withSuffix(copyName, kLinkSuffix);
}

void showKeptBody(std::string_view before, std::string_view target, std::string_view between,
                  const PathText& copyName, bool quiet, std::string_view aside) {
  say(before, quiet);
  say(target, quiet);
  say(between, quiet);
  say(copyName.view(), quiet);
  if (!aside.empty()) {
    say("\r\n  ", quiet);
    say(aside, quiet);
  }
  say("\r\n  to put it back: cp ", quiet);
  sayQuoted(copyName.view(), quiet);
  say(" ", quiet);
  sayQuoted(target, quiet);
  say(" && ", quiet);
  sayRemoval(copyName, quiet);
  say("\r\n  to clear it:    ", quiet);
  sayRemoval(copyName, quiet);
  say("\r\n", quiet);
}

FileStatus writeKeptNote(RunNames& names, BodyFiles& files) {
  names.keptTarget = fullName(names.outputName);
  // The output's name, then the copy's size: a later run trusts a copy that its note matches.
  // The last line end marks the note whole: a note cut short by a crash names nothing.
  PathText text(names.keptTarget.view());
  text.append("\n");
  text.append(
      NumberText(static_cast<std::int64_t>(fileSystem().identify(files.tempFile.handle()).size))
          .view());
  text.append("\n");
  if (text.tooLong()) return FileStatus{dos::kPathNotFound, ENAMETOOLONG};
  ByteFile& note = files.noteFile;
  FileStatus written = note.writeBlock(text.c_str(), text.size());
  if (!written.ok()) {
    note.abandon();
    return written;
  }
  note.syncToDisk();
  // Held open: the record of the finished message goes through this handle too.
  return dos::kOk;
}

PathText finishedRecord(std::uint64_t size, std::uint32_t checksum, std::string_view bid) {
  PathText line(NumberText(static_cast<std::int64_t>(size)).view());
  char hex[16];
  std::snprintf(hex, sizeof hex, " %08x", static_cast<unsigned>(checksum));
  line.append(hex);
  if (!bid.empty()) {
    line.append(" ");
    line.append(bid);
  }
  line.append("\n");
  return line;
}

void recordFinishedMessage(const RunNames& names, BodyFiles& files, const Answers& answers) {
  if (!names.keptNoted || !files.noteFile.isOpen()) return;
  std::uint64_t size = 0;
  std::uint32_t checksum = 0;
  // Not known: the note stays as it was, and a later run takes the file for one cut short.
  if (!files.outputWriter.written(size, checksum)) return;
  FileSystem& disk = fileSystem();
  PathText line = finishedRecord(size, checksum, answers.bidDrawn ? answers.bid.view() : "");
  std::size_t put = 0;
  FileStatus error = disk.write(files.noteFile.handle(), line.c_str(), line.size(), put);
  // On the disk before the message's own flush: a message found whole is then always known.
  if (error.ok()) error = disk.syncToDisk(files.noteFile.handle());
  if (!error.ok()) noteFileFailure(noteNameOf(names.keptName).view(), error);
}

void releaseKeptCopy(RunNames& names, BodyFiles& files) {
  if (names.keptName.empty()) return;
  files.stagedReader.abandon();
  files.stagedCopy.abandon();
  files.noteFile.abandon();
  // The note goes first: a copy without one is litter that any later run may clear. Each name
  // goes only while it still is this run's file: in a directory that others may change, it
  // may be someone else's by now.
  if (names.keptNoted) removeIfSame(noteNameOf(names.keptName), names.keptNote);
  names.keptNoted = false;
  names.keptNote = FileSystem::Identity{};
  removeIfSame(linkNameOf(names.keptName), files.tempCopy);
  removeIfSame(names.keptName, files.tempCopy);
  names.keptName.assign("");
  files.tempCopy = FileSystem::Identity{};
  files.tempFile.abandon();
}

void settleKeptCopy(RunNames& names, BodyFiles& files, const EndFlags& ending) {
  if (names.keptName.empty()) return;
  if (ending.bodyAway) {
    showKeptBody("The body of ", names.outputName.view(), " is kept in ", names.keptName, true);
    return;
  }
  releaseKeptCopy(names, files);
}
