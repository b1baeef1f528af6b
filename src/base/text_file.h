#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bounded_string.h"
#include "base/checksum.h"
#include "base/file_system.h"
#include "base/named_file.h"
#include "base/place_codes.h"

constexpr char kCtrlZ = 0x1A;

// A text file read line by line or block by block. A line ends at CR LF, at an LF alone (the
// files of Linux editors) or at a CR alone, and a Ctrl-Z ends the readable text; a block is
// passed on byte for byte. Read and close failures are fatal at `module`.
class TextReader : public NamedFile {
 public:
  TextReader(char* buffer, std::size_t capacity, std::uint16_t module)
      : NamedFile(module), buffer_(buffer), capacity_(capacity) {}

  // An open reader is closed first. "" reads standard input.
  FileStatus open(const PathText& path);
  // For a side file: only a regular file opens, never through a link (else
  // FileSystem::kNotRegularFile, and nothing waited for), and no more than kSideFileReadLimit bytes
  // are read from it, so a file that never ends cannot hold up the run. "" reads standard input,
  // under the same bound.
  FileStatus openRegularEntryBounded(const PathText& path);
  // The same at the end of the links at `path` (set to it), followed and opened in one walk
  // (FileSystem::openRegularAtLinksEnd); `walk` says how the links ended.
  FileStatus openRegularAtLinksEndBounded(PathText& path, FileSystem::LinkWalk& walk);

  // A second open of the file that `source` is open on, read from its start
  // (FileSystem::reopenForReading); `name` is what a failure names.
  FileStatus reopen(FileSystem::Handle source, const PathText& name);

  // At the end when no byte is left or the next byte is a Ctrl-Z; consumes nothing.
  bool atEnd();
  // The line up to the next CR, LF or Ctrl-Z (a longer one keeps what fits), then skips the
  // rest of the line with its line end (CR LF, LF or CR). At the end the text is empty and
  // nothing is consumed.
  template <std::size_t N>
  void readLine(BoundedString<N>& text);
  // The readable text from here on, up to a Ctrl-Z or the physical end, consumed without being
  // handed out: where it starts in the file and how long it is, and the text itself when it
  // all lay in the buffer at once. `continued`, when given, takes in the text as it passes.
  struct Span {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::string_view held;  // the whole text, or empty when it did not fit the buffer
  };
  Span skipReadable(Checksum* continued = nullptr);

 private:
  FileStatus openAs(const PathText& path, bool sideFile);
  void startAfresh(bool sideFile);
  bool fill();  // false at the physical end

  char* buffer_;
  std::size_t capacity_;
  std::uint64_t bufferOffset_ = 0;  // where in the file the buffer's bytes start
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool physicalEnd_ = false;
  std::uint64_t bytesLeft_ = kUnbounded;  // what may still be read before the file counts as ended
  static constexpr std::uint64_t kUnbounded = ~std::uint64_t{0};
};

// Far beyond any template, list, counter or hand-off file a setup holds.
constexpr std::uint64_t kSideFileReadLimit = 1024 * 1024;

template <std::size_t Size>
class BufferedTextReader : public TextReader {
 public:
  explicit BufferedTextReader(std::uint16_t module) : TextReader(storage_, Size, module) {}

 private:
  char storage_[Size];
};

// A DOS text file written through a buffer. A disk that takes only part of a write is error 101;
// every failure is fatal at `module`.
class TextWriter : public NamedFile {
 public:
  TextWriter(char* buffer, std::size_t capacity, std::uint16_t module)
      : NamedFile(module), buffer_(buffer), capacity_(capacity) {}

  // An open writer is closed first. "" writes standard output. An existing file is cut to
  // nothing, so whatever stops the writing leaves a file no longer than what was written.
  FileStatus create(const PathText& path);
  // The same, but an existing file is written over from its start and cut to what was written
  // by finish: its blocks are used again in place (FileSystem::openToWriteOver). Only for a file
  // whose bytes are safe elsewhere until the writing is done.
  FileStatus createOver(const PathText& path);
  void write(std::string_view text);
  void writeChar(char c);
  void writeNumber(std::int64_t value);
  void writeLineEnd() { write("\r\n"); }
  // Appends `count` bytes of the file `source` from `offset` on, what is buffered first. The
  // kernel copies them where it can (sharing blocks where the file system allows); elsewhere
  // they pass through this writer's buffer, and a read failure is fatal at `sourceModule`.
  // A source that ends early ends the copy. `copiedSum`, when given, is checksum() taken on
  // over those bytes: what the kernel copies passes no byte through here.
  void copyFrom(FileSystem::Handle source, std::uint64_t offset, std::uint64_t count,
                std::uint16_t sourceModule, std::string_view sourceName,
                const Checksum* copiedSum = nullptr);
  // Writes out what is buffered; then the checksum of all that this opening has written.
  Checksum flushedChecksum();
  // The size and checksum of what this opening wrote, as finish leaves the file; false when
  // they are not known (a kernel copy given no checksum, cut short or taken over halfway).
  // Only a file opened by createOver keeps them: only a message written over its own body
  // is ever told apart from a torn one.
  bool written(std::uint64_t& size, std::uint32_t& checksum) const;
  bool keepsChecksum() const { return keepsSum_; }
  // Writes out what is buffered and ends the file there, so that it holds exactly what was
  // written, whatever it held before; the file stays open.
  void finish();
  // finish, then waits until what was written is on the disk; a failure is fatal as a write's.
  void syncToDisk();
  // finish, then close.
  void close();
  // Writes out what it can, ends the file there and closes, reporting nothing: for a file about
  // to be replaced.
  void closeQuietly();

 private:
  FileStatus openToWrite(const PathText& path, bool over);
  void flush();
  void writeThrough(std::string_view text);

  char* buffer_;
  std::size_t capacity_;
  bool namedFile_ = false;  // opened by name, not standard output, which is never cut
  std::size_t used_ = 0;
  // What reached the file since the opening: a whole message is told from a torn one by it.
  Checksum sum_;
  std::uint64_t size_ = 0;
  bool sumKnown_ = true;
  bool keepsSum_ = false;
  // What the file had been written when finish last cut it there: a finish with nothing
  // written since finds it so already.
  static constexpr std::uint64_t kNotCut = ~std::uint64_t{0};
  std::uint64_t cutAt_ = kNotCut;
};

template <std::size_t Size>
class BufferedTextWriter : public TextWriter {
 public:
  explicit BufferedTextWriter(std::uint16_t module) : TextWriter(storage_, Size, module) {}

 private:
  char storage_[Size];
};

// Writes the rest of the readable text of `reader` to `writer`, a small text from the reader's
// buffer, a larger one by the kernel where it can.
void copyReadableText(TextReader& reader, TextWriter& writer);

template <std::size_t N>
void TextReader::readLine(BoundedString<N>& text) {
  text.clear();
  if (atEnd()) return;
  // The text: everything up to a CR or a Ctrl-Z, handed over a buffer's worth at a time.
  for (;;) {
    if (position_ == length_ && !fill()) return;
    std::string_view rest(buffer_ + position_, length_ - position_);
    std::size_t stop = rest.find_first_of(std::string_view("\r\n\x1A", 3));
    if (stop == std::string_view::npos) {
      text.append(rest);
      position_ = length_;
      continue;
    }
    text.append(rest.substr(0, stop));
    position_ += stop;
    char end = buffer_[position_];
    if (end == kCtrlZ) return;
    ++position_;
    if (end == '\n') return;
    break;  // a CR, which an LF may follow
  }
  // One LF right after the CR belongs to the line end.
  if ((position_ < length_ || fill()) && buffer_[position_] == '\n') ++position_;
}
