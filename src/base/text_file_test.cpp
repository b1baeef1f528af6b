/*
 * Checks the text reader, the text writer and the copy between them against a fake file system
 * held in memory. A test puts bytes under a name, opens a reader or creates a writer on it, and
 * compares the lines, spans or file contents that come out. Small buffer capacities are chosen so
 * that refills and flushes fall in the middle of lines and line ends. The writer holds bytes back,
 * so contents are compared after a close or finish unless the waiting itself is under test.
 * Failures that end the run happen inside runToEnd, whose result carries the exit code and console
 * text to compare.
 */
#include "base/text_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/error_numbers.h"
#include "console/console.h"
#include "support/bytes.h"
#include "support/fake_file_system.h"
#include "support/fixtures.h"
#include "support/run_to_end.h"

namespace {

using TextFileTest = FakeRunTest;

// Every line of `bytes` as the line rule reads it, through a buffer of `capacity` bytes so that
// line ends and Ctrl-Z fall on every place relative to a refill.
std::vector<std::string> readAllLines(FakeFileSystem& files, const std::string& bytes,
                                      std::size_t capacity) {
  // Callers loop over cases with the same name, so this replaces the file of the case before.
  files.addFile("in.txt", bytes);
  // The reader works in this storage, so it is declared first and outlives the reader.
  std::vector<char> buffer(capacity);
  TextReader reader(buffer.data(), capacity, module::kEnvLoader);
  // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a function
  // returning a vector cannot do.
  EXPECT_EQ(reader.open(PathText("in.txt")), dos::kOk);
  std::vector<std::string> lines;
  // The cap of 100 turns a reader that fails to reach its end into a failed comparison instead of
  // a hang; the longest expected list has three lines.
  while (!reader.atEnd() && lines.size() < 100) {
    BoundedString<80> line;
    reader.readLine(line);
    // Copied into a std::string, because the view points into `line`, which ends with this pass of
    // the loop.
    lines.emplace_back(line.view());
  }
  reader.close();
  return lines;
}

TEST_F(TextFileTest, LineRuleSplitsAtAnyLineEndAndStopsAtCtrlZ) {
  using Lines = std::vector<std::string>;
  // Longer than the 80 characters a line can hold. The first 80 are kept and the other 20 are
  // dropped together with the line end, so the next line starts at "B" or "C", not at the leftover
  // x's.
  const std::string hundred(100, 'x');
  struct Case {
    // Ctrl-Z is joined in as kCtrlZText where a hex digit follows, since "\x1AB" would be one long
    // escape. Bytes holding a NUL are given with their length, or the string would stop there.
    std::string bytes;
    // A line end closes a line and opens none: "A\r\nB\r\n" gives two lines, not three. A lone
    // "\n" gives one empty line, while a Ctrl-Z in first place gives no line at all.
    Lines lines;
  } cases[] = {
      {"A\r\nB", {"A", "B"}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},
      {"A\nB\r\n", {"A", "B"}},
      {"A\rB", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\n\nB", {"A", "", "B"}},
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\r\n\nB", {"A", "", "B"}},
      // An LF before a CR is a line end of its own: the CR then ends an empty line.
      {"A\n\rB", {"A", "", "B"}},
      {"\n", {""}},
      {"A\n" + kCtrlZText + "B\n", {"A"}},
      {"", {}},
      {"\x1A", {}},
      {"A" + kCtrlZText + "B\r\n", {"A"}},
      {"A\r" + kCtrlZText + "B", {"A"}},
      {"A\r\nB\x1A\r\nC\r\n", {"A", "B"}},
      {std::string("\0B\r\n", 4), {std::string("\0B", 2)}},
      {hundred + "\r\nB\r\n", {hundred.substr(0, 80), "B"}},
      {hundred + "\nC\rB", {hundred.substr(0, 80), "C", "B"}},
      {hundred + "\rC\nB", {hundred.substr(0, 80), "C", "B"}},
  };
  // With 1 byte, the CR and LF of a pair come in separate refills. With 2, "A\r\nB" splits between
  // CR and LF; with 3, it splits just after the pair. The longest case, 105 bytes, fits whole in
  // 128.
  for (std::size_t capacity : {1u, 2u, 3u, 128u}) {
    for (const Case& c : cases) {
      EXPECT_EQ(readAllLines(files_, c.bytes, capacity), c.lines)
          << "bytes \"" << c.bytes << "\", buffer " << capacity;
    }
  }
}

TEST_F(TextFileTest, AtTheEndALineIsEmptyAndNothingMoves) {
  files_.addFile("in.txt", "A\r\n" + kCtrlZText + "after\r\n");
  BufferedTextReader<128> reader(module::kEnvLoader);
  ASSERT_EQ(reader.open(PathText("in.txt")), dos::kOk);
  BoundedString<80> line;
  reader.readLine(line);
  EXPECT_EQ(line.view(), "A");
  // Repeated because a read at the end must leave the reader where it is; one that stepped over
  // the Ctrl-Z would show "after" on the next pass.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(reader.atEnd());
    // Filled beforehand so that a readLine that leaves its argument untouched at the end is
    // caught.
    line.assign("stale");
    reader.readLine(line);
    EXPECT_TRUE(line.empty());
  }
  // The Ctrl-Z was never consumed: nothing after it is ever read.
  EXPECT_EQ(reader.skipReadable().length, 0u);
}

TEST_F(TextFileTest, EmptyFileIsAtItsEndAtOnce) {
  files_.addFile("in.txt", "");
  BufferedTextReader<128> reader(module::kEnvLoader);
  ASSERT_EQ(reader.open(PathText("in.txt")), dos::kOk);
  EXPECT_TRUE(reader.atEnd());
  BoundedString<80> line;
  line.assign("stale");
  reader.readLine(line);
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(reader.skipReadable().length, 0u);
}

TEST_F(TextFileTest, BlocksGiveEveryByteThenNothing) {
  for (std::size_t capacity : {1u, 128u}) {
    // The explicit length 5 keeps the NUL and the 0xFF after it. Neither ends the text; a reader
    // that treated NUL as an end would report 3 bytes.
    files_.addFile("in.txt", std::string("A\r\n\0\xFF", 5));
    std::vector<char> buffer(capacity);
    TextReader reader(buffer.data(), capacity, module::kEnvLoader);
    ASSERT_EQ(reader.open(PathText("in.txt")), dos::kOk);
    // The span is a place in the file, an offset and a length, not a piece of the buffer. That is
    // why one call can cover all 5 bytes with a 1-byte buffer.
    TextReader::Span span = reader.skipReadable();
    EXPECT_EQ(span.offset, 0u) << "buffer " << capacity;
    EXPECT_EQ(span.length, 5u) << "buffer " << capacity;
    EXPECT_EQ(reader.skipReadable().length, 0u);
    EXPECT_TRUE(reader.atEnd());
  }
}

TEST_F(TextFileTest, BlocksGoOnWhereTheLineEnded) {
  files_.addFile("in.txt", "one\r\ntwo\r\n\x1A");
  // With 2-byte blocks the LF of "one\r\n" arrives together with the "t" of "two", so the reader
  // holds a byte beyond the line when the line ends.
  BufferedTextReader<2> reader(module::kEnvLoader);
  ASSERT_EQ(reader.open(PathText("in.txt")), dos::kOk);
  BoundedString<80> line;
  reader.readLine(line);
  TextReader::Span rest = reader.skipReadable();
  // "one\r\n" takes offsets 0 to 4, so the rest starts at 5, although the block holding the LF
  // reaches to 6: the offset counts bytes consumed, not bytes buffered. The length 5 is "two\r\n",
  // without the Ctrl-Z.
  EXPECT_EQ(rest.offset, 5u);
  EXPECT_EQ(rest.length, 5u);
}

// Copies the readable text of in.txt to out.txt through a reader buffer of `capacity` bytes,
// after `before` written to out.txt; then copies once more, which must add nothing.
std::string copiedText(FakeFileSystem& files, std::size_t capacity, const std::string& before) {
  std::vector<char> buffer(capacity);
  TextReader reader(buffer.data(), capacity, module::kStagedInput);
  // The 5 bytes of "head:" fit in these 8 and are still waiting when the copy starts. Whoever
  // moves the body, they have to reach the file ahead of it.
  BufferedTextWriter<8> writer(module::kOutput);
  EXPECT_EQ(reader.open(PathText("in.txt")), dos::kOk);
  EXPECT_EQ(writer.create(PathText("out.txt")), dos::kOk);
  writer.write(before);
  copyReadableText(reader, writer);
  EXPECT_TRUE(reader.atEnd());
  copyReadableText(reader, writer);
  // Marks where the writer goes on: it must land right behind the copied text, even when the bytes
  // did not pass through the writer's buffer.
  writer.write("|");
  // Without the close, the "|" would still be in the buffer when the contents are taken.
  writer.close();
  reader.close();
  return files.contents("out.txt");
}

TEST_F(TextFileTest, CopyReadableTextStopsAtTheFirstCtrlZWhoeverMovesTheBytes) {
  struct Case {
    std::string bytes;
    std::string readable;
  } cases[] = {
      {"abcdefghij", "abcdefghij"},
      {"abc" + kCtrlZText + "def", "abc"},
      {"abcd" + kCtrlZText + "ef", "abcd"},
      {kCtrlZText + "abc", ""},
      {"", ""},
      {"a\r\nb\r\n" + std::string(1, '\0') + "c", "a\r\nb\r\n" + std::string(1, '\0') + "c"},
      {std::string(40, 'x') + kCtrlZText + kCtrlZText, std::string(40, 'x')},
  };
  // The kernel copies a text larger than the buffer, or cannot and the buffer carries it.
  for (bool kernelCannot : {false, true}) {
    // At capacity 4, "abc" puts the Ctrl-Z last in the first block and "abcd" puts it first in the
    // second. The 40 x's exceed the buffers of 1 and 4 bytes but fit in 128.
    for (std::size_t capacity : {1u, 4u, 128u}) {
      for (const Case& c : cases) {
        files_.addFile("in.txt", c.bytes);
        if (kernelCannot) {
          // This result is a refusal, not an error that ends the run: the copy falls back to the
          // buffer and must give the same text.
          files_.failOperation(FakeFileSystem::Operation::kCopyRange, FileSystem::kKernelCannot);
        }
        EXPECT_EQ(copiedText(files_, capacity, "head:"), "head:" + c.readable + "|")
            << "bytes \"" << c.bytes << "\", buffer " << capacity << ", kernel cannot "
            << kernelCannot;
      }
    }
  }
}

// A file written over keeps the size and checksum of all that reached it, whoever moved the
// bytes: the writer, or the kernel for a body whose checksum the search for its Ctrl-Z took.
// A file made new keeps none: only a message written over its body is checked later.
TEST_F(TextFileTest, AFileWrittenOverKnowsTheChecksumOfWhatItHolds) {
  const std::string body = std::string(300, 'b') + "\r\n" + kCtrlZText + "tail";
  for (bool kernelCannot : {false, true}) {
    // The file is 307 bytes: 16 needs many refills to find the Ctrl-Z, while 1024 holds it all at
    // once.
    for (std::size_t capacity : {std::size_t{16}, std::size_t{1024}}) {
      SCOPED_TRACE(std::to_string(capacity) + (kernelCannot ? ", kernel cannot" : ""));
      files_.addFile("in.txt", body);
      // Longer than the 316 bytes written over it (10 + 302 + 4), so leftover old bytes would
      // spoil both the contents and the size.
      files_.addFile("out.txt", std::string(900, 'o'));
      if (kernelCannot) {
        files_.failOperation(FakeFileSystem::Operation::kCopyRange, FileSystem::kKernelCannot);
      }
      std::vector<char> buffer(capacity);
      TextReader reader(buffer.data(), capacity, module::kStagedInput);
      BufferedTextWriter<8> writer(module::kOutput);
      ASSERT_EQ(reader.open(PathText("in.txt")), dos::kOk);
      ASSERT_EQ(writer.createOver(PathText("out.txt")), dos::kOk);
      writer.write("BID 0041\r\n");
      copyReadableText(reader, writer);
      writer.write("--\r\n");
      // Puts out what is buffered and cuts the old tail, so the size and checksum asked for next
      // describe the file as it stands, with the writer still open.
      writer.finish();
      std::uint64_t size = 0;
      std::uint32_t checksum = 0;
      ASSERT_TRUE(writer.written(size, checksum));
      const std::string& held = files_.contents("out.txt");
      // Worked out afresh from the bytes in the file, so the writer's running checksum is compared
      // with something independent of it.
      Checksum expected;
      expected.add(held.data(), held.size());
      EXPECT_EQ(held, "BID 0041\r\n" + std::string(300, 'b') + "\r\n--\r\n");
      EXPECT_EQ(size, held.size());
      EXPECT_EQ(checksum, expected.value());
      writer.close();
      reader.close();
    }
  }
  BufferedTextWriter<8> made(module::kOutput);
  ASSERT_EQ(made.create(PathText("new.txt")), dos::kOk);
  made.write("text");
  made.finish();
  std::uint64_t size = 0;
  std::uint32_t checksum = 0;
  EXPECT_FALSE(made.written(size, checksum));
  made.close();
}

TEST_F(TextFileTest, CopyReadableTextGoesOnAfterALine) {
  files_.addFile("in.txt", "head\r\nbody\r\n" + kCtrlZText + "tail");
  // Blocks of 4 are "head" and "\r\nbo", so the start of the body is already in the reader's
  // buffer when the copy begins. Those two bytes must come out once, neither lost nor doubled.
  BufferedTextReader<4> reader(module::kStagedInput);
  BufferedTextWriter<128> writer(module::kOutput);
  ASSERT_EQ(reader.open(PathText("in.txt")), dos::kOk);
  ASSERT_EQ(writer.create(PathText("out.txt")), dos::kOk);
  BoundedString<80> line;
  reader.readLine(line);
  copyReadableText(reader, writer);
  writer.close();
  EXPECT_EQ(files_.contents("out.txt"), "body\r\n");
}

TEST_F(TextFileTest, CopyReadableTextFailuresEndTheRun) {
  struct Case {
    const char* name;
    FakeFileSystem::Operation operation;
    // Zero means no operation is made to fail: the small disk room alone causes the failure, and
    // the expected exit code is then 101.
    int error;
    // Counted in bytes. 12 is too little for the 25 to be written, "head:" and 20 b's; 1000 leaves
    // the injected error as the sole cause.
    std::size_t diskRoom;
    // The part before the colon follows the module given to the constructor: 0210 for kOutput,
    // 0220 for kStagedInput. The part after it follows the operation: 0003 for the writer, 0002
    // for a read.
    const char* console;
  } cases[] = {
      // The kernel meets the full disk: as a text write that meets it.
      {"full disk", FakeFileSystem::Operation::kWrite, 0, 12,
       "Runtime error 101 at 0210:0003.\r\n"},
      {"kernel copy fails", FakeFileSystem::Operation::kCopyRange, dos::kWriteFault, 1000,
       "Runtime error 160 at 0210:0003.\r\n"},
      // Where the kernel cannot, reading the text again is the reader's failure.
      {"read back fails", FakeFileSystem::Operation::kRead, dos::kReadFault, 1000,
       "Runtime error 161 at 0220:0002.\r\n"},
  };
  for (const Case& c : cases) {
    // A new file system for each case, so that neither an armed failure nor a reduced disk room
    // carries over into the next.
    FakeFileSystem disk;
    useFileSystem(disk);
    disk.addFile("in.txt", std::string(20, 'b'));
    Ending ending = runToEnd(disk, {"out.txt"}, [&] {
      BufferedTextReader<4> reader(module::kStagedInput);
      BufferedTextWriter<8> writer(module::kOutput);
      // Leaving early skips the failure the case waits for, so the exit code and console checks
      // below report it.
      if (reader.open(PathText("in.txt")) != dos::kOk) return;
      if (writer.create(PathText("out.txt")) != dos::kOk) return;
      writer.write("head:");
      disk.setDiskRoom(c.diskRoom);
      if (c.operation == FakeFileSystem::Operation::kRead) {
        // The scan reads 6 blocks; the seventh read is the first one read back.
        disk.failOperation(FakeFileSystem::Operation::kCopyRange, FileSystem::kKernelCannot);
        // The 20 bytes fill five blocks of 4, and a sixth read finds the end. The last argument
        // lets those 6 reads pass before the error strikes.
        disk.failOperation(c.operation, c.error, 6);
      } else if (c.error != 0) {
        disk.failOperation(c.operation, c.error);
      }
      copyReadableText(reader, writer);
      // Reached only if the copy returns; the text would then appear in the console output and
      // break the comparison.
      console().write("went on");
    });
    EXPECT_EQ(ending.exitCode, c.error == 0 ? 101 : c.error) << c.name;
    EXPECT_EQ(ending.console, c.console) << c.name;
  }
}

TEST_F(TextFileTest, OpeningForReading) {
  BufferedTextReader<128> reader(module::kEnvLoader);
  // A failed open comes back as a value and the caller goes on, unlike a failed read or close,
  // which ends the run.
  EXPECT_EQ(reader.open(PathText("missing.txt")), dos::kFileNotFound);
  EXPECT_FALSE(reader.isOpen());

  // A read-only file may still be read.
  files_.addFile("locked.txt", "kept\r\n", true);
  ASSERT_EQ(reader.open(PathText("locked.txt")), dos::kOk);
  BoundedString<80> line;
  reader.readLine(line);
  EXPECT_EQ(line.view(), "kept");

  // Opening an open reader closes it first.
  files_.addFile("other.txt", "other\r\n");
  ASSERT_EQ(reader.open(PathText("other.txt")), dos::kOk);
  // One handle, not two: the one for locked.txt was given back when other.txt was opened.
  EXPECT_EQ(files_.openHandles(), 1);
  reader.readLine(line);
  EXPECT_EQ(line.view(), "other");
  reader.close();
  EXPECT_EQ(files_.openHandles(), 0);
  EXPECT_TRUE(files_.standardOutput().empty());
}

TEST_F(TextFileTest, ASideFileIsReadUpToItsBoundAndMustBeRegular) {
  // With the two bytes of "A\n" in front, the x's alone reach the bound, so the line after them
  // lies wholly past it.
  const std::string endless(kSideFileReadLimit - 1, 'x');
  files_.addFile("big.txt", "A\n" + endless + "\r\nbeyond the bound\r\n");
  BufferedTextReader<128> reader(module::kEnvLoader);
  ASSERT_EQ(reader.openRegularEntryBounded(PathText("big.txt")), dos::kOk);
  BoundedString<80> line;
  reader.readLine(line);
  EXPECT_EQ(line.view(), "A");
  reader.readLine(line);
  EXPECT_EQ(line.view(), endless.substr(0, 80));
  // The bound fell inside the line end: nothing after it is read.
  EXPECT_TRUE(reader.atEnd());
  reader.close();

  // The body's own reader has no bound.
  ASSERT_EQ(reader.open(PathText("big.txt")), dos::kOk);
  reader.readLine(line);
  reader.readLine(line);
  reader.readLine(line);
  EXPECT_EQ(line.view(), "beyond the bound");
  reader.close();

  files_.addSpecial("fifo");
  // Refused by value, with no handle left open behind it.
  EXPECT_EQ(reader.openRegularEntryBounded(PathText("fifo")), FileSystem::kNotRegularFile);
  EXPECT_FALSE(reader.isOpen());
  EXPECT_EQ(files_.openHandles(), 0);
}

TEST_F(TextFileTest, TheEmptyNameReadsStandardInput) {
  files_.standardInput() = "typed\r\nmore";
  BufferedTextReader<128> reader(module::kEnvLoader);
  ASSERT_EQ(reader.open(PathText("")), dos::kOk);
  BoundedString<80> line;
  reader.readLine(line);
  EXPECT_EQ(line.view(), "typed");
  // "more" has no line end: the end of the input closes a line as well.
  reader.readLine(line);
  EXPECT_EQ(line.view(), "more");
  EXPECT_TRUE(reader.atEnd());
}

// The run-time error line, and a diagnostic naming the file as it was opened, for the body's
// reader and a side file's alike.
TEST_F(TextFileTest, ReadAndCloseFailuresEndTheRunAndNameTheFile) {
  struct Case {
    FakeFileSystem::Operation operation;
    int error;
    const char* console;
    const char* diagnostic;
  } cases[] = {
      {FakeFileSystem::Operation::kRead, dos::kReadFault, "Runtime error 161 at 0200:0002.\r\n",
       "zorek: in.txt: Input/output error\n"},
      {FakeFileSystem::Operation::kClose, dos::kInvalidHandle,
       "Runtime error 006 at 0200:0004.\r\n", "zorek: in.txt: Bad file descriptor\n"},
  };
  for (bool sideFile : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(sideFile ? "side file" : "body");
      files_.addFile("in.txt", "line\r\n");
      // The whole of standard error becomes the note, so text from the case before has to be
      // cleared first.
      files_.standardError().clear();
      Ending ending = runToEnd(
          files_, {}, [&] { return files_.standardError(); },
          [&] {
            BufferedTextReader<128> reader(module::kEnvLoader);
            PathText name("in.txt");
            if ((sideFile ? reader.openRegularEntryBounded(name) : reader.open(name)) != dos::kOk)
              return;
            // Armed after the open has succeeded, so the failure meets the read or the close. In
            // the close case readLine still works and reader.close() ends the run.
            files_.failOperation(c.operation, c.error);
            BoundedString<80> line;
            reader.readLine(line);
            reader.close();
            console().write("went on");
          });
      // The exit code is the error number itself; the console shows it with three digits, so 6
      // appears as 006.
      EXPECT_EQ(ending.exitCode, c.error);
      EXPECT_EQ(ending.console, c.console);
      EXPECT_EQ(ending.note, c.diagnostic);
    }
  }
}

// Runs `writing` on a writer newly created on out.txt, closes it, and returns what the file then
// holds. The buffer belongs to this function, so `writing` must not keep the writer.
std::string writeAndClose(FakeFileSystem& files, std::size_t capacity,
                          const std::function<void(TextWriter&)>& writing) {
  std::vector<char> buffer(capacity);
  TextWriter writer(buffer.data(), capacity, module::kOutput);
  EXPECT_EQ(writer.create(PathText("out.txt")), dos::kOk);
  writing(writer);
  writer.close();
  return files.contents("out.txt");
}

TEST_F(TextFileTest, WritingGivesTheBytesWithNothingAdded) {
  std::string written = writeAndClose(files_, 128, [](TextWriter& writer) {
    writer.write("ab");
    writer.writeChar('c');
    writer.writeNumber(-1);
    writer.writeChar(' ');
    writer.writeNumber(0);
    writer.writeChar(' ');
    // The lowest 16-bit value: its positive counterpart does not fit in 16 bits, so a conversion
    // that negates first in that width would go wrong.
    writer.writeNumber(-32768);
    writer.writeLineEnd();
    writer.write("");
    // Ctrl-Z ends text for the reader, but the writer passes it on like any other byte. The length
    // is given because the NUL would end a plain literal.
    writer.write(std::string_view("\0\x1A", 2));
  });
  EXPECT_EQ(written, std::string("abc-1 0 -32768\r\n\0\x1A", 18));
}

TEST_F(TextFileTest, BufferedBytesReachTheFileInOrder) {
  std::string expected;
  // Twenty runs of growing length, one "b" up to twenty "u", 210 bytes in all. Since each run has
  // its own letter, a lost, doubled or misplaced piece shows.
  for (std::size_t size = 1; size <= 20; ++size) expected += std::string(size, char('a' + size));
  for (std::size_t capacity : {1u, 7u, 8u, 128u}) {
    std::string written = writeAndClose(files_, capacity, [](TextWriter& writer) {
      for (std::size_t size = 1; size <= 20; ++size) {
        // Every third run goes in character by character, so both ways of writing take turns on
        // one buffer and must keep their order.
        if (size % 3 == 0) {
          for (std::size_t i = 0; i < size; ++i) writer.writeChar(char('a' + size));
        } else {
          writer.write(std::string(size, char('a' + size)));
        }
      }
    });
    EXPECT_EQ(written, expected) << "buffer " << capacity;
  }
}

TEST_F(TextFileTest, WrittenTextWaitsInTheBufferUntilFullOrClosed) {
  BufferedTextWriter<8> writer(module::kOutput);
  ASSERT_EQ(writer.create(PathText("out.txt")), dos::kOk);
  writer.write("abcde");
  EXPECT_EQ(files_.contents("out.txt"), "");
  writer.write("fghij");
  // The second piece does not fit in the 3 free bytes. What was waiting goes out, and the new
  // piece stays whole in the buffer instead of being split to fill it.
  EXPECT_EQ(files_.contents("out.txt"), "abcde");
  writer.close();
  EXPECT_EQ(files_.contents("out.txt"), "abcdefghij");
}

TEST_F(TextFileTest, Creating) {
  files_.addFile("out.txt", "old content that is longer");
  EXPECT_EQ(writeAndClose(files_, 128, [](TextWriter& writer) { writer.write("new"); }), "new");

  BufferedTextWriter<128> writer(module::kOutput);
  files_.addFile("locked.txt", "kept", true);
  EXPECT_EQ(writer.create(PathText("locked.txt")), dos::kAccessDenied);
  EXPECT_FALSE(writer.isOpen());
  EXPECT_EQ(files_.contents("locked.txt"), "kept");

  // Creating an open writer closes it first, writing out what it held.
  ASSERT_EQ(writer.create(PathText("first.txt")), dos::kOk);
  writer.write("first");
  ASSERT_EQ(writer.create(PathText("second.txt")), dos::kOk);
  // These 5 bytes were far from filling the 128-byte buffer, so they can have reached the file
  // only through the closing that the second create does.
  EXPECT_EQ(files_.contents("first.txt"), "first");
  EXPECT_EQ(files_.openHandles(), 1);
  writer.write("second");
  writer.close();
  EXPECT_EQ(files_.contents("second.txt"), "second");
  EXPECT_EQ(files_.openHandles(), 0);
  EXPECT_TRUE(files_.standardOutput().empty());
}

// A created file holds nothing of what it held before, from the start: a writer stopped halfway
// leaves what it wrote and no more.
TEST_F(TextFileTest, ACreatedFileIsCutAtOnce) {
  files_.addFile("out.txt", "old content that is longer");
  BufferedTextWriter<4> writer(module::kOutput);
  ASSERT_EQ(writer.create(PathText("out.txt")), dos::kOk);
  EXPECT_EQ(files_.contents("out.txt"), "");
  // Six characters against a buffer of 4: "new " goes out and "te" stays behind until the close.
  for (char c : std::string_view("new te")) writer.writeChar(c);
  EXPECT_EQ(files_.contents("out.txt"), "new ");
  writer.write("xt");
  writer.close();
  EXPECT_EQ(files_.contents("out.txt"), "new text");
}

TEST_F(TextFileTest, AFileIsWrittenOverAndEndsWhereTheWritingStopped) {
  files_.addFile("out.txt", "old content that is longer");
  BufferedTextWriter<4> writer(module::kOutput);
  ASSERT_EQ(writer.createOver(PathText("out.txt")), dos::kOk);
  // The 8 new bytes replace "old cont", which leaves "ent that is longer" behind them.
  writer.write("new text");
  // Written over in place: the old bytes beyond are there until the writer finishes.
  EXPECT_EQ(files_.contents("out.txt"), "new textent that is longer");
  // Cuts the file at byte 8, where the writing stopped, and leaves the writer open.
  writer.finish();
  EXPECT_EQ(files_.contents("out.txt"), "new text");
  EXPECT_TRUE(writer.isOpen());
  writer.close();
  EXPECT_EQ(files_.contents("out.txt"), "new text");

  struct Case {
    const char* name;
    std::string before;
    // Counts the bytes by which files may still grow; the largest std::size_t stands for no limit.
    // With 0, the 6 letters still go over the 10 digits, since the file need not grow.
    std::size_t diskRoom;
    std::string written;
  } cases[] = {
      {"past the old end the file grows as a new one does", "old", static_cast<std::size_t>(-1),
       "new and longer"},
      {"a full disk still takes what goes over bytes already there", "0123456789", 0, "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.addFile("over.txt", c.before);
    files_.setDiskRoom(c.diskRoom);
    BufferedTextWriter<4> over(module::kOutput);
    ASSERT_EQ(over.createOver(PathText("over.txt")), dos::kOk);
    over.write(c.written);
    // No finish comes before it: the close must do the cut itself, or "6789" would remain behind
    // "abcdef".
    over.close();
    EXPECT_EQ(files_.contents("over.txt"), c.written);
  }
}

TEST_F(TextFileTest, AFailedCutEndsTheRunAsAWriteFailure) {
  files_.addFile("out.txt", "old content that is longer");
  Ending ending = runToEnd(files_, {"out.txt"}, [&] {
    BufferedTextWriter<8> writer(module::kOutput);
    if (writer.create(PathText("out.txt")) != dos::kOk) return;
    writer.write("new");
    // Armed after create, which already cuts the old content, so the failure meets the cut that
    // close makes. That cut counts as a write failure, hence 0003 in the error line.
    files_.failOperation(FakeFileSystem::Operation::kCut, dos::kWriteFault);
    writer.close();
    console().write("went on");
  });
  EXPECT_EQ(ending.exitCode, 160);
  EXPECT_EQ(ending.console, "Runtime error 160 at 0210:0003.\r\n");
}

TEST_F(TextFileTest, TheEmptyNameWritesStandardOutput) {
  BufferedTextWriter<128> writer(module::kOutput);
  ASSERT_EQ(writer.create(PathText("")), dos::kOk);
  writer.write("to the screen");
  writer.writeLineEnd();
  writer.close();
  EXPECT_EQ(files_.standardOutput(), "to the screen\r\n");
}

TEST_F(TextFileTest, AFullDiskIsError101AtTheWriteOrCloseThatMeetsIt) {
  struct Case {
    const char* name;
    std::string text;  // written before closing; the disk takes 5 bytes
    // What is left when the run ends: the 5 bytes that found room stay in the file, and the rest
    // is lost.
    std::string onDisk;
  } cases[] = {
      // Fits the buffer: the close writes it out and meets the full disk.
      {"at close", "abcdefgh", "abcde"},
      // Larger than the buffer: the write itself meets the full disk.
      {"at write", std::string(20, 'w'), "wwwww"},
  };
  for (const Case& c : cases) {
    FakeFileSystem disk;
    useFileSystem(disk);
    disk.setDiskRoom(5);
    Ending ending = runToEnd(disk, {"out.txt"}, [&] {
      BufferedTextWriter<8> writer(module::kOutput);
      if (writer.create(PathText("out.txt")) != dos::kOk) return;
      writer.write(c.text);
      writer.close();
      console().write("went on");
    });
    EXPECT_EQ(ending.exitCode, 101) << c.name;
    EXPECT_EQ(ending.console, "Runtime error 101 at 0210:0003.\r\n") << c.name;
    EXPECT_EQ(ending.files["out.txt"], c.onDisk) << c.name;
  }
}

TEST_F(TextFileTest, AWriteFailureEndsTheRunWithItsNumber) {
  Ending ending = runToEnd(files_, {}, [&] {
    // Another module than in the tests above, which shows in the error line: 0310 here where
    // kOutput gives 0210.
    BufferedTextWriter<8> writer(module::kBidCounter);
    if (writer.create(PathText("out.txt")) != dos::kOk) return;
    files_.failOperation(FakeFileSystem::Operation::kWrite, dos::kWriteFault);
    // Nine bytes exceed the buffer of 8, so this call itself reaches the disk and meets the
    // failure; no close is needed.
    writer.write("some text");
    console().write("went on");
  });
  EXPECT_EQ(ending.exitCode, 160);
  EXPECT_EQ(ending.console, "Runtime error 160 at 0310:0003.\r\n");
}

}  // namespace
