#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/fake_file_system.h"
#include "console/fake_terminal.h"
#include "console/terminal.h"

// Puts what a run shares back to its start: the in-memory disk and the scripted keyboard in
// place, no environment, no end hooks, a fresh run record and console input, and the console
// at a line start with nothing shown yet.
void startOnFakes(FakeFileSystem& files, Terminal& keys);

// A test on those fakes; `Keys` is the scripted keyboard.
template <class Keys = FakeTerminal>
class FakeRunTestWith : public testing::Test {
 protected:
  void SetUp() override { startOnFakes(files_, keys_); }

  // What the console showed.
  const std::string& shown() { return files_.standardOutput(); }

  FakeFileSystem files_;
  Keys keys_;
};

using FakeRunTest = FakeRunTestWith<>;

// An expansion under way: the env file ZOREK.ENV, the output open on the in-memory disk, and
// the place of its temp copy.
class ExpansionTest : public FakeRunTest {
 protected:
  static constexpr const char* kOutputName = "OUT.TXT";
  static constexpr const char* kTempName = "Zorek.Tmp";

  void SetUp() override;

  // What reached the output, once it is closed.
  std::string written();
};
