#include "base/byte_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/error_numbers.h"
#include "base/fake_file_system.h"
#include "base/run_end.h"
#include "base/text_file.h"

namespace {

// A step that ends the process runs in a forked child; at its exit the child sends back the
// console bytes and the watched files, so they can be compared byte for byte.
struct Ending {
  int exitCode = -1;  // -1: the body returned without ending the run
  std::string console;
  std::map<std::string, std::string> files;  // the watched files that still exist
};

FakeFileSystem* endingFiles = nullptr;
std::vector<std::string> endingPaths;
int endingChannel = -1;
char endingMark = 'X';

void sendText(std::string& message, const std::string& text) {
  message += std::to_string(text.size());
  message += ':';
  message += text;
}

void sendEnding() {
  std::string message(1, endingMark);
  sendText(message, endingFiles->standardOutput());
  for (const std::string& path : endingPaths) {
    sendText(message, endingFiles->exists(path) ? "+" + endingFiles->contents(path) : "-");
  }
  std::size_t sent = 0;
  while (sent < message.size()) {
    ssize_t put = ::write(endingChannel, message.data() + sent, message.size() - sent);
    if (put <= 0) break;
    sent += static_cast<std::size_t>(put);
  }
}

std::string takeText(std::string& message) {
  std::size_t colon = message.find(':');
  std::size_t size = std::stoul(message.substr(0, colon));
  std::string text = message.substr(colon + 1, size);
  message.erase(0, colon + 1 + size);
  return text;
}

Ending runToEnd(FakeFileSystem& files, std::vector<std::string> paths,
                const std::function<void()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) std::abort();
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    endingFiles = &files;
    endingPaths = paths;
    endingChannel = channel[1];
    setEndHooks(EndHooks{});
    std::atexit(sendEnding);
    body();
    endingMark = 'R';
    sendEnding();
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string message;
  char block[4096];
  for (ssize_t got; (got = ::read(channel[0], block, sizeof block)) > 0;) {
    message.append(block, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  Ending ending;
  if (!WIFEXITED(status) || message.empty()) {
    ADD_FAILURE() << "the child did not end normally, status " << status;
    return ending;
  }
  if (message[0] == 'X') ending.exitCode = WEXITSTATUS(status);
  message.erase(0, 1);
  ending.console = takeText(message);
  for (const std::string& path : paths) {
    std::string entry = takeText(message);
    if (entry[0] == '+') ending.files[path] = entry.substr(1);
  }
  return ending;
}

class ByteFileTest : public testing::Test {
 protected:
  void SetUp() override { useFileSystem(files); }

  std::string readAll(ByteFile& file, std::size_t blockSize) {
    std::string got;
    std::vector<char> block(blockSize);
    for (std::size_t count; (count = file.readBlock(block.data(), blockSize)) > 0;) {
      got.append(block.data(), count);
    }
    return got;
  }

  FakeFileSystem files;
};

TEST_F(ByteFileTest, AReadOnlyFileFailsToOpenWithFiveButReadsAsText) {
  files.addFile("locked.txt", "body", true);
  ByteFile file(module::kStaging);
  EXPECT_EQ(file.open(PathText("locked.txt")), dos::kAccessDenied);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.create(PathText("locked.txt")), dos::kAccessDenied);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(files.contents("locked.txt"), "body");
  EXPECT_EQ(files.openHandles(), 0);

  BufferedTextReader<128> reader(module::kStaging);
  EXPECT_EQ(reader.open(PathText("locked.txt")), dos::kOk);
  reader.close();
  EXPECT_TRUE(files.standardOutput().empty());
}

TEST_F(ByteFileTest, AMissingFileFailsToOpenWithTwo) {
  ByteFile file(module::kStaging);
  EXPECT_EQ(file.open(PathText("missing.txt")), dos::kFileNotFound);
  EXPECT_FALSE(file.isOpen());
  EXPECT_FALSE(files.exists("missing.txt"));
}

TEST_F(ByteFileTest, OpenReadsAndWritesTheSameFile) {
  files.addFile("data.bin", "0123456789");
  ByteFile file(module::kStaging);
  ASSERT_EQ(file.open(PathText("data.bin")), dos::kOk);
  char block[4];
  EXPECT_EQ(file.readBlock(block, 4), 4u);
  EXPECT_EQ(file.writeBlock("ab", 2), 2u);
  file.close();
  EXPECT_EQ(files.contents("data.bin"), "0123ab6789");
}

TEST_F(ByteFileTest, BlocksAreShortOnlyAtTheEnd) {
  files.addFile("data.bin", std::string("0123\0\x1A\r\n89", 10));
  ByteFile file(module::kStaging);
  ASSERT_EQ(file.open(PathText("data.bin")), dos::kOk);
  char block[4];
  EXPECT_EQ(file.readBlock(block, 4), 4u);
  EXPECT_EQ(file.readBlock(block, 4), 4u);
  EXPECT_EQ(std::string(block, 4), std::string("\0\x1A\r\n", 4));
  EXPECT_EQ(file.readBlock(block, 4), 2u);
  EXPECT_EQ(file.readBlock(block, 4), 0u);
  EXPECT_EQ(file.readBlock(block, 4), 0u);
}

TEST_F(ByteFileTest, CreateCutsAnExistingFileToNothing) {
  files.addFile("data.bin", "old bytes");
  ByteFile file(module::kStaging);
  ASSERT_EQ(file.create(PathText("data.bin")), dos::kOk);
  EXPECT_EQ(files.contents("data.bin"), "");
  EXPECT_EQ(file.writeBlock("new", 3), 3u);
  file.close();
  EXPECT_EQ(files.contents("data.bin"), "new");
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(ByteFileTest, AShortWriteIsACountNotAFailure) {
  files.setDiskRoom(3);
  ByteFile file(module::kStaging);
  ASSERT_EQ(file.create(PathText("data.bin")), dos::kOk);
  EXPECT_EQ(file.writeBlock("abcdef", 6), 3u);
  EXPECT_EQ(file.writeBlock("gh", 2), 0u);
  file.close();
  EXPECT_EQ(files.contents("data.bin"), "abc");
  EXPECT_TRUE(files.standardOutput().empty());
}

TEST_F(ByteFileTest, ACountOfZeroTouchesNothing) {
  files.addFile("data.bin", "abc");
  Ending ending = runToEnd(files, {"data.bin"}, [&] {
    ByteFile file(module::kStaging);
    if (file.open(PathText("data.bin")) != dos::kOk) return;
    char block[4];
    // Armed failures would end the run if the system were asked at all.
    files.failOperation(FakeFileSystem::Operation::kRead, dos::kReadFault);
    if (file.readBlock(block, 0) != 0) console().write("read something");
    files.failOperation(FakeFileSystem::Operation::kWrite, dos::kWriteFault);
    if (file.writeBlock("x", 0) != 0) console().write("wrote something");
  });
  EXPECT_EQ(ending.exitCode, -1) << ending.console;
  EXPECT_EQ(ending.console, "");
  EXPECT_EQ(ending.files["data.bin"], "abc");
}

TEST_F(ByteFileTest, FailuresTheSystemReportsEndTheRun) {
  struct Case {
    FakeFileSystem::Operation operation;
    int error;
    const char* console;
  } cases[] = {
      {FakeFileSystem::Operation::kRead, dos::kReadFault, "Runtime error 161 at 0110:0002.\r\n"},
      {FakeFileSystem::Operation::kWrite, dos::kWriteFault, "Runtime error 160 at 0110:0003.\r\n"},
      {FakeFileSystem::Operation::kClose, dos::kGeneralFailure,
       "Runtime error 162 at 0110:0004.\r\n"},
  };
  for (const Case& c : cases) {
    files.addFile("data.bin", "abc");
    Ending ending = runToEnd(files, {}, [&] {
      ByteFile file(module::kStaging);
      if (file.open(PathText("data.bin")) != dos::kOk) return;
      files.failOperation(c.operation, c.error);
      char block[4];
      file.readBlock(block, 4);
      file.writeBlock("x", 1);
      file.close();
      console().write("went on");
    });
    EXPECT_EQ(ending.exitCode, c.error);
    EXPECT_EQ(ending.console, c.console);
  }
}

TEST_F(ByteFileTest, CopyBlocksCopiesEverythingThroughASmallBuffer) {
  for (const std::string& body : {std::string(), std::string("abc"), std::string("abcd"),
                                  std::string("0123456789\x1A\r\n\0x", 15)}) {
    files.addFile("source.bin", body);
    ByteFile source(module::kStaging);
    ByteFile target(module::kStaging);
    ASSERT_EQ(source.open(PathText("source.bin")), dos::kOk);
    ASSERT_EQ(target.create(PathText("target.bin")), dos::kOk);
    char buffer[4];
    EXPECT_TRUE(copyBlocks(source, target, buffer, sizeof buffer));
    source.close();
    target.close();
    EXPECT_EQ(files.contents("target.bin"), body);
  }
}

TEST_F(ByteFileTest, CopyBlocksStopsAtTheFirstShortWrite) {
  files.addFile("source.bin", "abcdefghijkl");
  files.setDiskRoom(5);
  ByteFile source(module::kStaging);
  ByteFile target(module::kStaging);
  ASSERT_EQ(source.open(PathText("source.bin")), dos::kOk);
  ASSERT_EQ(target.create(PathText("target.bin")), dos::kOk);
  char buffer[4];
  EXPECT_FALSE(copyBlocks(source, target, buffer, sizeof buffer));
  // The second block went over short; nothing more was read after it.
  EXPECT_EQ(files.contents("target.bin"), "abcde");
  EXPECT_EQ(readAll(source, 4), "ijkl");
  source.close();
  target.close();
  EXPECT_TRUE(files.standardOutput().empty());
}

}  // namespace
