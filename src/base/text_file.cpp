#include "base/text_file.h"

#include <algorithm>
#include <cstring>

#include "base/diagnostic.h"
#include "base/error_numbers.h"
#include "base/number_text.h"
#include "base/pending_output.h"
#include "base/run_end.h"

// Both openers start from nothing and keep the name, which a failure later names.
void TextReader::startAfresh(bool sideFile) {
  bufferOffset_ = 0;
  position_ = length_ = 0;
  physicalEnd_ = false;
  bytesLeft_ = sideFile ? kSideFileReadLimit : kUnbounded;
}

FileStatus TextReader::openAs(const PathText& path, bool sideFile) {
  startAfresh(sideFile);
  std::string_view name = path.empty() ? std::string_view("standard input") : path.view();
  return openWith(name, [&](FileSystem::Handle& handle) {
    return sideFile ? fileSystem().openRegularEntryForReading(path, handle)
                    : fileSystem().openForReading(path, handle);
  });
}

FileStatus TextReader::open(const PathText& path) {
  return openAs(path, false);
}

FileStatus TextReader::openRegularEntryBounded(const PathText& path) {
  return openAs(path, true);
}

FileStatus TextReader::openRegularAtLinksEndBounded(PathText& path, FileSystem::LinkWalk& walk) {
  startAfresh(true);
  FileSystem::Handle opened = FileSystem::kNoHandle;
  FileStatus status = fileSystem().openRegularAtLinksEnd(path, walk, opened);
  // Named by where the links ended, as a failure of reading it names it.
  std::string_view name = path.empty() ? std::string_view("standard input") : path.view();
  return openWith(name, [&](FileSystem::Handle& handle) {
    handle = opened;
    return status;
  });
}

FileStatus TextReader::reopen(FileSystem::Handle source, const PathText& name) {
  startAfresh(false);
  return openWith(name.view(), [&](FileSystem::Handle& handle) {
    return fileSystem().reopenForReading(source, handle);
  });
}

bool TextReader::fill() {
  if (physicalEnd_ || !isOpen()) return false;
  std::size_t wanted = capacity_;
  if (bytesLeft_ < wanted) wanted = static_cast<std::size_t>(bytesLeft_);
  std::size_t got = 0;
  // Standard input may be a person at the terminal, reading what was just shown.
  if (handle() == FileSystem::kStandardInput) writePendingOutput();
  FileStatus status =
      wanted == 0 ? FileStatus{} : fileSystem().read(handle(), buffer_, wanted, got);
  if (!status.ok()) fail(status, site::kRead);
  bufferOffset_ += length_;
  position_ = 0;
  length_ = got;
  if (bytesLeft_ != kUnbounded) bytesLeft_ -= got;
  if (got == 0) physicalEnd_ = true;
  return got > 0;
}

bool TextReader::atEnd() {
  if (position_ == length_ && !fill()) return true;
  return buffer_[position_] == kCtrlZ;
}

TextReader::Span TextReader::skipReadable(Checksum* continued) {
  Span span;
  if (atEnd()) return span;
  span.offset = bufferOffset_ + position_;
  const char* start = buffer_ + position_;
  bool refilled = false;
  for (;;) {
    std::size_t available = length_ - position_;
    const void* stop = std::memchr(buffer_ + position_, kCtrlZ, available);
    std::size_t taken =
        stop == nullptr
            ? available
            : static_cast<std::size_t>(static_cast<const char*>(stop) - (buffer_ + position_));
    if (continued != nullptr) continued->add(buffer_ + position_, taken);
    position_ += taken;
    span.length += taken;
    if (stop != nullptr) break;
    // A read at the physical end puts nothing into the buffer, so what it held stays there.
    if (!fill()) break;
    refilled = true;
  }
  if (!refilled) span.held = std::string_view(start, span.length);
  return span;
}

FileStatus TextWriter::openToWrite(const PathText& path, bool over) {
  close();
  used_ = 0;
  sum_ = Checksum();
  size_ = 0;
  cutAt_ = kNotCut;
  sumKnown_ = true;
  keepsSum_ = over;
  namedFile_ = !path.empty();
  std::string_view name = path.empty() ? std::string_view("standard output") : path.view();
  return openWith(name, [&](FileSystem::Handle& handle) {
    return over ? fileSystem().openToWriteOver(path, handle) : fileSystem().create(path, handle);
  });
}

FileStatus TextWriter::create(const PathText& path) {
  return openToWrite(path, false);
}

FileStatus TextWriter::createOver(const PathText& path) {
  return openToWrite(path, true);
}

void TextWriter::writeThrough(std::string_view text) {
  if (!namedFile_) writePendingOutput();
  std::size_t put = 0;
  FileStatus status = fileSystem().write(handle(), text.data(), text.size(), put);
  if (keepsSum_) sum_.add(text.data(), put);
  size_ += put;
  if (!status.ok()) fail(status, site::kWrite);
}

Checksum TextWriter::flushedChecksum() {
  flush();
  return sum_;
}

bool TextWriter::written(std::uint64_t& size, std::uint32_t& checksum) const {
  size = size_;
  checksum = sum_.value();
  return keepsSum_ && sumKnown_ && used_ == 0;
}

void TextWriter::flush() {
  if (used_ == 0) return;
  std::size_t pending = used_;
  used_ = 0;
  writeThrough(std::string_view(buffer_, pending));
}

void TextWriter::write(std::string_view text) {
  // A piece at least as large as the buffer goes straight to the file: copying it through the
  // buffer would only cost a pass over the bytes.
  if (text.size() >= capacity_) {
    flush();
    writeThrough(text);
    return;
  }
  if (used_ + text.size() > capacity_) flush();
  std::memcpy(buffer_ + used_, text.data(), text.size());
  used_ += text.size();
}

void TextWriter::copyFrom(FileSystem::Handle source, std::uint64_t offset, std::uint64_t count,
                          std::uint16_t sourceModule, std::string_view sourceName,
                          const Checksum* copiedSum) {
  flush();
  if (!namedFile_) writePendingOutput();
  std::uint64_t wanted = count;
  FileSystem& files = fileSystem();
  // The kernel copies only within one file system; elsewhere asking it would cost a failed call
  // and a second pass over the bytes.
  bool byKernel = files.identify(source).device == files.identify(handle()).device;
  while (byKernel && count > 0) {
    std::size_t copied = 0;
    FileStatus status =
        files.copyRange(source, &offset, handle(),
                        std::min<std::uint64_t>(count, FileSystem::kKernelCopyStep), copied);
    if (status == FileSystem::kKernelCannot || (status.ok() && copied == 0)) break;
    if (!status.ok()) fail(status, site::kWrite);
    count -= copied;
    size_ += copied;
  }
  // Bytes the kernel copied are known only by the sum the caller took over them.
  if (count < wanted) {
    if (count == 0 && copiedSum != nullptr) {
      sum_ = *copiedSum;
    } else {
      sumKnown_ = false;
    }
  }
  while (count > 0) {
    std::size_t got = 0;
    FileStatus status =
        files.readAt(source, offset, buffer_, std::min<std::uint64_t>(count, capacity_), got);
    if (!status.ok()) fatalFileError(sourceName, status, Place{sourceModule, site::kRead});
    if (got == 0) return;
    writeThrough(std::string_view(buffer_, got));
    offset += got;
    count -= got;
  }
}

void TextWriter::writeChar(char c) {
  if (used_ == capacity_) flush();
  buffer_[used_++] = c;
}

void TextWriter::writeNumber(std::int64_t value) {
  write(NumberText(value).view());
}

void TextWriter::finish() {
  if (!isOpen()) return;
  flush();
  if (!namedFile_ || cutAt_ == size_) return;
  FileStatus status = fileSystem().cutAtPosition(handle());
  if (!status.ok()) fail(status, site::kWrite);
  cutAt_ = size_;
}

void TextWriter::syncToDisk() {
  if (!isOpen()) return;
  finish();
  FileStatus status = fileSystem().syncToDisk(handle());
  if (!status.ok()) fail(status, site::kSync);
}

void TextWriter::close() {
  if (!isOpen()) return;
  finish();
  NamedFile::close();
}

void TextWriter::closeQuietly() {
  if (!isOpen()) return;
  std::size_t put = 0;
  if (used_ > 0 && !namedFile_) writePendingOutput();
  // Nothing is told: the file is about to be replaced, and a failure that brought the run here
  // is told by the step that met it.
  if (used_ > 0) (void)fileSystem().write(handle(), buffer_, used_, put);
  used_ = 0;
  // Should the file stay as it is (a restore that cannot replace it), it holds what was
  // written and nothing of what it held before.
  if (namedFile_) (void)fileSystem().cutAtPosition(handle());
  abandon();
}

void copyReadableText(TextReader& reader, TextWriter& writer) {
  // The text's checksum is taken on from the writer's as the search for a Ctrl-Z reads it: the
  // kernel's copy that follows passes no byte through here.
  Checksum continued = writer.flushedChecksum();
  Checksum* taken = writer.keepsChecksum() ? &continued : nullptr;
  TextReader::Span span = reader.skipReadable(taken);
  if (span.length == 0) return;
  if (span.held.size() == span.length) {
    writer.write(span.held);
    return;
  }
  writer.copyFrom(reader.handle(), span.offset, span.length, reader.module(), reader.name(), taken);
}
