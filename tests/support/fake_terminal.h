#pragma once

#include <string>

#include "console/terminal.h"

// Keys from a script, for unit tests. A byte 0xFE in the script stands for a pause long enough
// to end an escape sequence; the end of the script is the end of the input.
class FakeTerminal final : public Terminal {
 public:
  static constexpr char kPause = static_cast<char>(0xFE);

  explicit FakeTerminal(std::string script = "") : script_(std::move(script)) {}
  void setScript(std::string script) {
    script_ = std::move(script);
    position_ = 0;
  }
  void setScreenColumns(int columns) { columns_ = columns; }
  void setInputIsTerminal(bool terminal) { inputIsTerminal_ = terminal; }
  bool inKeyMode() const { return keyMode_; }
  int keyModeEntries() const { return keyModeEntries_; }

  int readByte(int timeoutMilliseconds) override {
    if (position_ >= script_.size()) return kEndOfInput;
    if (script_[position_] == kPause) {
      if (timeoutMilliseconds >= 0) {
        ++position_;
        return kTimedOut;
      }
      ++position_;
      return readByte(timeoutMilliseconds);
    }
    return static_cast<unsigned char>(script_[position_++]);
  }
  int lastError() const override { return 0; }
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
  bool inputIsTerminal() override { return inputIsTerminal_; }
  int screenColumns() override { return columns_; }

 private:
  std::string script_;
  std::size_t position_ = 0;
  int columns_ = 0;
  bool keyMode_ = false;
  int keyModeEntries_ = 0;
  int depth_ = 0;
  bool inputIsTerminal_ = false;
};
