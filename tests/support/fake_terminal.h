#pragma once

#include <deque>
#include <functional>
#include <limits>
#include <string>

#include "console/terminal.h"

// Keys from a script, for unit tests. A byte 0xFE in the script stands for a pause that ends
// any wait shorter than setPauseMilliseconds (unless set, every wait), a byte 0xFD for the
// window taking the next size queued with queueResize, a byte 0xFB for the run continued after
// a stop made from outside (SIGSTOP), as often as queueContinue asked for one; the end of the
// script is the end of the input, or with hangUpAtEnd the terminal hanging up, or with
// failAtEnd a read that fails. On a terminal, in key mode, Ctrl-Z asks for a stop, as SIGTSTP
// does.
class FakeTerminal final : public Terminal {
 public:
  static constexpr char kPause = static_cast<char>(0xFE);
  static constexpr char kResize = static_cast<char>(0xFD);
  static constexpr char kContinue = static_cast<char>(0xFB);
  static constexpr char kSuspendKey = 0x1A;

  explicit FakeTerminal(std::string script = "") : script_(std::move(script)) {}
  void setScript(std::string script) {
    script_ = std::move(script);
    position_ = 0;
  }
  void setScreenColumns(int columns) { columns_ = columns; }
  void setScreenRows(int rows) { rows_ = rows; }
  void queueResize(int columns, int rows) { sizes_.push_back({columns, rows}); }
  void queueContinue() { ++continues_; }
  void hangUpAtEnd() { hangsUp_ = true; }
  void failAtEnd(FileStatus failure) { endFailure_ = failure; }
  // How long a pause lasts: a wait that long or longer reads on past it. Unless set, longer
  // than any wait.
  void setPauseMilliseconds(int milliseconds) { pauseMilliseconds_ = milliseconds; }
  // Called at each read before anything is read, and when a queued size is taken.
  void watchReads(std::function<void()> watcher) { beforeRead_ = std::move(watcher); }
  void watchResizes(std::function<void(int columns, int rows)> watcher) {
    onResize_ = std::move(watcher);
  }
  void setInputIsTerminal(bool terminal) { inputIsTerminal_ = terminal; }
  bool inKeyMode() const { return keyMode_; }
  int keyModeEntries() const { return keyModeEntries_; }

  int readByte(int timeoutMilliseconds, FileStatus& failure) override {
    if (beforeRead_) beforeRead_();
    if (position_ >= script_.size() && !endFailure_.ok()) {
      failure = endFailure_;
      return kFailed;
    }
    if (position_ >= script_.size()) return hangsUp_ ? kHungUp : kEndOfInput;
    if (script_[position_] == kPause) {
      if (timeoutMilliseconds >= 0 && timeoutMilliseconds < pauseMilliseconds_) {
        ++position_;
        return kTimedOut;
      }
      ++position_;
      return readByte(timeoutMilliseconds, failure);
    }
    if (script_[position_] == kResize && !sizes_.empty()) {
      ++position_;
      columns_ = sizes_.front().columns;
      rows_ = sizes_.front().rows;
      sizes_.pop_front();
      if (onResize_) onResize_(columns_, rows_);
      return kResized;
    }
    if (script_[position_] == kContinue && continues_ > 0) {
      ++position_;
      --continues_;
      return kContinued;
    }
    if (script_[position_] == kSuspendKey && inputIsTerminal_ && keyMode_) {
      ++position_;
      return kStopAsked;
    }
    return static_cast<unsigned char>(script_[position_++]);
  }
  void beginKeyInput() override {
    if (depth_++ == 0) ++keyModeEntries_;
    keyMode_ = true;
  }
  void endKeyInput() override {
    if (depth_ > 0 && --depth_ > 0) return;
    keyMode_ = false;
  }
  void restoreMode() override {
    depth_ = 0;
    keyMode_ = false;
  }
  // Stopped with the terminal as it was found, then key mode as before.
  void stopHere() override {
    ++stops_;
    bool wasInKeyMode = keyMode_;
    keyMode_ = false;
    if (onStop_) onStop_();
    keyMode_ = wasInKeyMode;
    if (keyMode_) ++keyModeEntries_;
  }
  int stops() const { return stops_; }
  // Called while stopped.
  void watchStops(std::function<void()> watcher) { onStop_ = std::move(watcher); }
  bool inputIsTerminal() override { return inputIsTerminal_; }
  // Unless told otherwise, a fake with a width is a terminal and one without is a file.
  void setOutputIsTerminal(bool terminal) { outputIsTerminal_ = terminal ? 1 : 0; }
  bool outputIsTerminal() override {
    return outputIsTerminal_ < 0 ? columns_ > 0 : outputIsTerminal_ == 1;
  }
  int screenColumns() override { return columns_; }
  int screenRows() override { return rows_; }
  void forgetResize() override {}

 private:
  std::string script_;
  std::size_t position_ = 0;
  struct Size {
    int columns;
    int rows;
  };
  std::deque<Size> sizes_;
  std::function<void()> beforeRead_;
  std::function<void(int, int)> onResize_;
  std::function<void()> onStop_;
  int stops_ = 0;
  int continues_ = 0;
  bool hangsUp_ = false;
  FileStatus endFailure_;
  int pauseMilliseconds_ = std::numeric_limits<int>::max();
  int columns_ = 0;
  int rows_ = 0;
  bool keyMode_ = false;
  int keyModeEntries_ = 0;
  int depth_ = 0;
  bool inputIsTerminal_ = false;
  int outputIsTerminal_ = -1;
};
