#include "base/text_file.h"

#include <cstring>

#include "base/error_numbers.h"
#include "base/number_text.h"
#include "base/run_end.h"

int TextReader::open(const PathText& path) {
  close();
  position_ = length_ = 0;
  physicalEnd_ = false;
  bytesLeft_ = kUnbounded;
  FileSystem::Handle handle = FileSystem::kNoHandle;
  int error = fileSystem().openForReading(path, handle);
  if (error == dos::kOk) handle_ = handle;
  return error;
}

int TextReader::openSideFile(const PathText& path) {
  close();
  position_ = length_ = 0;
  physicalEnd_ = false;
  bytesLeft_ = kSideFileReadLimit;
  FileSystem::Handle handle = FileSystem::kNoHandle;
  int error = fileSystem().openRegularForReading(path, handle);
  if (error == dos::kOk) handle_ = handle;
  return error;
}

void TextReader::close() {
  if (!isOpen()) return;
  FileSystem::Handle handle = handle_;
  handle_ = FileSystem::kNoHandle;
  int error = fileSystem().close(handle);
  if (error != dos::kOk) fatalError(error, Place{module_, site::kClose});
}

void TextReader::abandon() {
  if (!isOpen()) return;
  fileSystem().close(handle_);
  handle_ = FileSystem::kNoHandle;
}

bool TextReader::fill() {
  if (physicalEnd_ || !isOpen()) return false;
  std::size_t wanted = capacity_;
  if (bytesLeft_ < wanted) wanted = static_cast<std::size_t>(bytesLeft_);
  std::size_t got = 0;
  int error = wanted == 0 ? dos::kOk : fileSystem().read(handle_, buffer_, wanted, got);
  if (error != dos::kOk) fatalError(error, Place{module_, site::kRead});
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

std::string_view TextReader::takeBlock() {
  if (atEnd()) return {};
  std::string_view rest(buffer_ + position_, length_ - position_);
  std::size_t stop = rest.find(kCtrlZ);
  if (stop != std::string_view::npos) rest = rest.substr(0, stop);
  position_ += rest.size();
  return rest;
}

int TextWriter::create(const PathText& path) {
  close();
  used_ = 0;
  FileSystem::Handle handle = FileSystem::kNoHandle;
  int error = fileSystem().create(path, handle);
  if (error == dos::kOk) handle_ = handle;
  return error;
}

void TextWriter::writeThrough(std::string_view text) {
  std::size_t put = 0;
  int error = fileSystem().write(handle_, text.data(), text.size(), put);
  if (error == dos::kOk && put < text.size()) error = dos::kDiskFull;
  if (error != dos::kOk) fatalError(error, Place{module_, site::kWrite});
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

void TextWriter::writeChar(char c) {
  if (used_ == capacity_) flush();
  buffer_[used_++] = c;
}

void TextWriter::writeNumber(std::int64_t value) {
  write(NumberText(value).view());
}

void TextWriter::close() {
  if (!isOpen()) return;
  flush();
  FileSystem::Handle handle = handle_;
  handle_ = FileSystem::kNoHandle;
  int error = fileSystem().close(handle);
  if (error != dos::kOk) fatalError(error, Place{module_, site::kClose});
}

void TextWriter::closeQuietly() {
  if (!isOpen()) return;
  std::size_t put = 0;
  if (used_ > 0) fileSystem().write(handle_, buffer_, used_, put);
  used_ = 0;
  FileSystem::Handle handle = handle_;
  handle_ = FileSystem::kNoHandle;
  fileSystem().close(handle);
}
