/*
 * Runs ByteFile and its two copy functions against a fake file system and checks both the status
 * that comes back and the bytes left behind. A test seeds files, may limit the disk's room or arm
 * an operation to fail, then makes its calls and looks at the contents. Failures that the caller
 * must report are checked as a FileStatus with its reason. Those that end the run happen inside a
 * body given to runToEnd, whose exit code and console text are compared. Several tests that loop
 * over cases install a new FakeFileSystem per round, so room and armed failures do not carry over.
 */
#include "base/byte_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/error_numbers.h"
#include "base/text_file.h"
#include "console/console.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"
#include "support/run_to_end.h"

namespace {

class ByteFileTest : public FakeRunTest {
 protected:
  // Reads from where the file stands, not from its start, so after a copy that stopped early it
  // gives just what the copy left unread. `blockSize` must be above zero: a count of 0 reads 0
  // bytes, which the loop takes for the end.
  std::string readAll(ByteFile& file, std::size_t blockSize) {
    std::string got;
    std::vector<char> block(blockSize);
    // Zero alone ends the loop; a short block is still appended, by its count and not by the size
    // of the buffer.
    for (std::size_t count; (count = file.readBlock(block.data(), blockSize)) > 0;) {
      got.append(block.data(), count);
    }
    return got;
  }
};

TEST_F(ByteFileTest, AReadOnlyFileFailsToOpenWithFiveButReadsAsText) {
  files_.addFile("locked.txt", "body", true);
  ByteFile file(module::kStaging);
  EXPECT_EQ(file.open(PathText("locked.txt")), dos::kAccessDenied);
  EXPECT_FALSE(file.isOpen());
  // Creating is refused as well, and before anything is cut: the contents checked below are still
  // "body".
  EXPECT_EQ(file.create(PathText("locked.txt")), dos::kAccessDenied);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(files_.contents("locked.txt"), "body");
  EXPECT_EQ(files_.openHandles(), 0);

  // The same file opens through the text reader, so the refusals above come from asking to write,
  // not from a file that cannot be read.
  BufferedTextReader<128> reader(module::kStaging);
  EXPECT_EQ(reader.open(PathText("locked.txt")), dos::kOk);
  reader.close();
  EXPECT_TRUE(files_.standardOutput().empty());
}

TEST_F(ByteFileTest, AMissingFileFailsToOpenWithTwo) {
  ByteFile file(module::kStaging);
  EXPECT_EQ(file.open(PathText("missing.txt")), dos::kFileNotFound);
  EXPECT_FALSE(file.isOpen());
  // A failed open must not leave a new empty file behind; making one is the work of `create`.
  EXPECT_FALSE(files_.exists("missing.txt"));
}

TEST_F(ByteFileTest, OpenReadsAndWritesTheSameFile) {
  files_.addFile("data.bin", "0123456789");
  ByteFile file(module::kStaging);
  ASSERT_EQ(file.open(PathText("data.bin")), dos::kOk);
  char block[4];
  EXPECT_EQ(file.readBlock(block, 4), 4u);
  // Reads and writes share one position: after 4 bytes read, "ab" lands at offset 4 over "45", and
  // "6789" stays because opening cuts nothing.
  EXPECT_EQ(file.writeBlock("ab", 2), dos::kOk);
  file.close();
  EXPECT_EQ(files_.contents("data.bin"), "0123ab6789");
}

TEST_F(ByteFileTest, BlocksAreShortOnlyAtTheEnd) {
  // The length is given because the literal holds a NUL, at which a plain C string would stop
  // after "0123". The 10 bytes come back as blocks of 4, 4 and 2, then 0 however often it is
  // asked; neither the NUL nor 0x1A ends the file early.
  files_.addFile("data.bin", std::string("0123\0\x1A\r\n89", 10));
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
  files_.addFile("data.bin", "old bytes");
  ByteFile file(module::kStaging);
  ASSERT_EQ(file.create(PathText("data.bin")), dos::kOk);
  // Looked at before any write, so it is `create` itself that empties the file.
  EXPECT_EQ(files_.contents("data.bin"), "");
  EXPECT_EQ(file.writeBlock("new", 3), dos::kOk);
  file.close();
  EXPECT_EQ(files_.contents("data.bin"), "new");
  EXPECT_EQ(files_.openHandles(), 0);
}

// A disk that takes less is the caller's to report, with the system's reason for it; the run
// goes on.
TEST_F(ByteFileTest, AShortWriteIsAFullDiskWithItsReason) {
  for (int reason : {ENOSPC, EDQUOT, EFBIG}) {
    FakeFileSystem disk;
    useFileSystem(disk);
    // Room for 3 bytes: of "abcdef" only "abc" goes in, and the later "gh" finds no room at all.
    // Both writes must give the same error number, with the reason telling the three causes apart.
    disk.setDiskRoom(3, reason);
    ByteFile file(module::kStaging);
    ASSERT_EQ(file.create(PathText("data.bin")), dos::kOk);
    FileStatus first = file.writeBlock("abcdef", 6);
    EXPECT_EQ(first.error, dos::kDiskFull) << reason;
    EXPECT_EQ(first.reason, reason);
    FileStatus second = file.writeBlock("gh", 2);
    EXPECT_EQ(second.error, dos::kDiskFull) << reason;
    EXPECT_EQ(second.reason, reason);
    file.close();
    EXPECT_EQ(disk.contents("data.bin"), "abc");
    EXPECT_TRUE(disk.standardOutput().empty());
  }
}

TEST_F(ByteFileTest, ACountOfZeroTouchesNothing) {
  files_.addFile("data.bin", "abc");
  Ending ending = runToEnd(files_, {"data.bin"}, [&] {
    ByteFile file(module::kStaging);
    if (file.open(PathText("data.bin")) != dos::kOk) return;
    char block[4];
    // Armed failures would end the run if the system were asked at all.
    files_.failOperation(FakeFileSystem::Operation::kRead, dos::kReadFault);
    if (file.readBlock(block, 0) != 0) console().write("read something");
    files_.failOperation(FakeFileSystem::Operation::kWrite, dos::kWriteFault);
    if (!file.writeBlock("x", 0).ok()) console().write("wrote something");
  });
  // Here -1 goes with a body that returned by itself; a fatal failure would give its error number
  // instead, as in the next test.
  EXPECT_EQ(ending.exitCode, -1) << ending.console;
  EXPECT_EQ(ending.console, "");
  EXPECT_EQ(ending.files["data.bin"], "abc");
}

TEST_F(ByteFileTest, FailuresTheSystemReportsEndTheRun) {
  // One module makes all three calls, so the first half of the place stays 0110 while the second
  // half tells the operation: 0002 for a read, 0003 for a write, 0004 for a close.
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
    files_.addFile("data.bin", "abc");
    Ending ending = runToEnd(files_, {}, [&] {
      ByteFile file(module::kStaging);
      if (file.open(PathText("data.bin")) != dos::kOk) return;
      // Armed after the open, so that the open succeeds. The calls ahead of the armed one go
      // through: in the close case the read and the write both return, and `close` ends the run.
      files_.failOperation(c.operation, c.error);
      char block[4];
      file.readBlock(block, 4);
      // Any status but a full disk ends the run before it returns.
      (void)file.writeBlock("x", 1);
      file.close();
      // Reached only if no call ended the run; the extra text would then make the console
      // comparison fail.
      console().write("went on");
    });
    EXPECT_EQ(ending.exitCode, c.error);
    EXPECT_EQ(ending.console, c.console);
  }
}

TEST_F(ByteFileTest, CopyBlocksCopiesEverythingThroughASmallBuffer) {
  // Lengths 0, 3, 4 and 15 against a buffer of 4: nothing, less than a block, exactly one block,
  // and three full blocks with a tail of 3.
  for (const std::string& body : {std::string(), std::string("abc"), std::string("abcd"),
                                  std::string("0123456789\x1A\r\n\0x", 15)}) {
    files_.addFile("source.bin", body);
    ByteFile source(module::kStaging);
    ByteFile target(module::kStaging);
    ASSERT_EQ(source.open(PathText("source.bin")), dos::kOk);
    ASSERT_EQ(target.create(PathText("target.bin")), dos::kOk);
    char buffer[4];
    EXPECT_EQ(copyBlocks(source, target, buffer, sizeof buffer), dos::kOk);
    source.close();
    target.close();
    EXPECT_EQ(files_.contents("target.bin"), body);
  }
}

TEST_F(ByteFileTest, CopyBlocksStopsAtTheFirstShortWrite) {
  files_.addFile("source.bin", "abcdefghijkl");
  files_.setDiskRoom(5, EDQUOT);
  ByteFile source(module::kStaging);
  ByteFile target(module::kStaging);
  ASSERT_EQ(source.open(PathText("source.bin")), dos::kOk);
  ASSERT_EQ(target.create(PathText("target.bin")), dos::kOk);
  char buffer[4];
  FileStatus copied = copyBlocks(source, target, buffer, sizeof buffer);
  EXPECT_EQ(copied.error, dos::kDiskFull);
  EXPECT_EQ(copied.reason, EDQUOT);
  // The second block went over short; nothing more was read after it.
  EXPECT_EQ(files_.contents("target.bin"), "abcde");
  // The source stands at 8, after two blocks of 4. With room for 5, "abcd" and "e" were written;
  // "fgh" had been read already and is not given back.
  EXPECT_EQ(readAll(source, 4), "ijkl");
  source.close();
  target.close();
  EXPECT_TRUE(files_.standardOutput().empty());
}

// Whichever way the copy went, a full disk comes back with the system's reason for it.
TEST_F(ByteFileTest, CopyByKernelFallsBackStepByStepToTheSameBytes) {
  using Operation = FakeFileSystem::Operation;
  constexpr int kCannot = FileSystem::kKernelCannot;
  const std::string body("0123456789\x1A\r\n\0x", 15);
  const FileStatus whole;
  const FileStatus quota{dos::kDiskFull, EDQUOT};
  const FileStatus noRoom{dos::kDiskFull, ENOSPC};
  // The two errors choose the way taken: a clone that cannot leads to the kernel's copy, and a
  // kernel copy that cannot leads to blocks through the buffer. A full disk met on any way ends
  // the copy there, with no try of the next. The body is 15 bytes, so room for 15 is a whole copy
  // and room for 14 a full disk.
  struct Case {
    const char* name;
    FileStatus cloneError;  // ok: the clone works
    int rangeError;         // 0: the kernel copy works
    std::string body;
    std::size_t diskRoom;
    int fullReason;  // why the disk takes no more, once it is full
    FileStatus copied;
  } cases[] = {
      {"shared blocks", {}, 0, body, 1000, ENOSPC, whole},
      {"kernel copy", kCannot, 0, body, 1000, ENOSPC, whole},
      {"blocks", kCannot, kCannot, body, 1000, ENOSPC, whole},
      {"empty file, read to be sure", kCannot, 0, "", 1000, ENOSPC, whole},
      {"clone over quota", quota, 0, body, 1000, ENOSPC, quota},
      {"kernel copy over quota", kCannot, 0, body, 6, EDQUOT, quota},
      {"kernel copy on a full disk", kCannot, 0, body, 6, ENOSPC, noRoom},
      {"blocks past the size limit", kCannot, kCannot, body, 6, EFBIG, {dos::kDiskFull, EFBIG}},
      {"kernel copy exactly up to the size limit", kCannot, 0, body, 15, EFBIG, whole},
      {"kernel copy a byte past the size limit",
       kCannot,
       0,
       body,
       14,
       EFBIG,
       {dos::kDiskFull, EFBIG}},
      {"blocks on a full disk", kCannot, kCannot, body, 6, ENOSPC, noRoom},
  };
  for (const Case& c : cases) {
    FakeFileSystem disk;
    useFileSystem(disk);
    disk.addFile("source.bin", c.body);
    ByteFile source(module::kStaging);
    ByteFile target(module::kStaging);
    ASSERT_EQ(source.open(PathText("source.bin")), dos::kOk);
    ASSERT_EQ(target.create(PathText("target.bin")), dos::kOk);
    // Set after both files exist, so the limit is met by the copy and not by the setting up.
    disk.setDiskRoom(c.diskRoom, c.fullReason);
    if (!c.cloneError.ok()) disk.failOperation(Operation::kClone, c.cloneError);
    if (c.rangeError != 0) disk.failOperation(Operation::kCopyRange, c.rangeError);
    char buffer[4];
    FileStatus copied = copyByKernelOrBuffer(source, target, buffer, sizeof buffer);
    EXPECT_EQ(copied.error, c.copied.error) << c.name;
    // Compared apart from the number, since quota, size limit and lack of space all share
    // kDiskFull.
    EXPECT_EQ(copied.reason, c.copied.reason) << c.name;
    source.close();
    target.close();
    // After a full disk the target may hold part of the body, so its bytes are checked for whole
    // copies alone; the source must be unchanged either way.
    if (copied.ok()) {
      EXPECT_EQ(disk.contents("target.bin"), c.body) << c.name;
    }
    EXPECT_EQ(disk.contents("source.bin"), c.body) << c.name;
    EXPECT_TRUE(disk.standardOutput().empty()) << c.name;
  }
}

// A copy to be synced goes to the disk piece by piece as the kernel makes it: the pieces follow
// each other from the start, all but the short last one, which the sync writes at once. Other
// copies leave the disk to the system.
TEST_F(ByteFileTest, ACopyToBeSyncedIsSentToTheDiskAsItIsMade) {
  using Writebacks = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
  constexpr std::uint64_t kStep = kWritebackStep;
  // Two full steps of 8388608 bytes and 3 more. The pieces expected are offset and length, (0,
  // 8388608) and (8388608, 8388608); the 3 bytes at 16777216 get no piece of their own.
  const std::string body(2 * kStep + 3, 'x');
  struct Case {
    const char* name;
    ThenSynced thenSynced;
    bool clone;
    Writebacks writebacks;
  } cases[] = {
      {"synced", ThenSynced::kYes, false, {{0, kStep}, {kStep, kStep}}},
      {"not synced", ThenSynced::kNo, false, {}},
      {"shared blocks, nothing to write", ThenSynced::kYes, true, {}},
  };
  for (const Case& c : cases) {
    FakeFileSystem disk;
    useFileSystem(disk);
    disk.addFile("source.bin", body);
    ByteFile source(module::kStaging);
    ByteFile target(module::kStaging);
    ASSERT_EQ(source.open(PathText("source.bin")), dos::kOk);
    ASSERT_EQ(target.create(PathText("target.bin")), dos::kOk);
    // A clone that works would end the copy before any bytes are moved, so the cases about pieces
    // have to turn it away first.
    if (!c.clone) disk.failOperation(FakeFileSystem::Operation::kClone, FileSystem::kKernelCannot);
    char buffer[4];
    EXPECT_EQ(copyByKernelOrBuffer(source, target, buffer, sizeof buffer, c.thenSynced), dos::kOk)
        << c.name;
    source.close();
    target.close();
    // Compared as a plain condition, so a mismatch does not print two bodies of 16 MB.
    EXPECT_TRUE(disk.contents("target.bin") == body) << c.name;
    EXPECT_EQ(disk.file("target.bin").writebacks, c.writebacks) << c.name;
  }
}

TEST_F(ByteFileTest, CopyByKernelFailuresEndTheRunAsAWriteFailureDoes) {
  for (FakeFileSystem::Operation failing :
       {FakeFileSystem::Operation::kClone, FakeFileSystem::Operation::kCopyRange}) {
    FakeFileSystem disk;
    useFileSystem(disk);
    disk.addFile("source.bin", "abc");
    Ending ending = runToEnd(disk, {"source.bin"}, [&] {
      ByteFile source(module::kStaging);
      ByteFile target(module::kStaging);
      if (source.open(PathText("source.bin")) != dos::kOk) return;
      if (target.create(PathText("target.bin")) != dos::kOk) return;
      // The kernel's copy is tried only after the clone reports that it cannot, so that answer is
      // needed for the second failure to be met at all. In the clone's own round the write fault
      // must end the run instead of leading on to the next way.
      if (failing == FakeFileSystem::Operation::kCopyRange) {
        disk.failOperation(FakeFileSystem::Operation::kClone, FileSystem::kKernelCannot);
      }
      disk.failOperation(failing, dos::kWriteFault);
      char buffer[4];
      // A failure other than a full disk ends the run before it returns.
      (void)copyByKernelOrBuffer(source, target, buffer, sizeof buffer);
      console().write("went on");
    });
    EXPECT_EQ(ending.exitCode, 160);
    // The same number and place as a failed writeBlock gives, though no block was written through
    // the buffer.
    EXPECT_EQ(ending.console, "Runtime error 160 at 0110:0003.\r\n");
    EXPECT_EQ(ending.files["source.bin"], "abc");
  }
}

}  // namespace
