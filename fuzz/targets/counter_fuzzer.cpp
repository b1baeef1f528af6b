// The BID counter: parseCounter, formatBid and nextCounter against an independent reading of
// their rules, and `$B` drawing the BID from a counter file on the in-memory file system.
//
// Input: byte 0 options: bit 0 no counter file, bit 1 the file is read-only, bit 2 ZOENV is
// "bid/", bit 3 the file is spelled ZOREK.BID, bit 4 `$B` twice. The rest is the counter file.

#include <string>

#include "harness/harness.h"
#include "run/run_state.h"
#include "sidefiles/bid_counter.h"

namespace {

// Models 16-bit wraparound: "32768" gives -32768 and "65536" gives 0. One byte that is not a digit
// makes the result -1, unless the loop has already stopped.
std::int16_t expectedParse(std::string_view text) {
  // An empty line counts as not a number.
  if (text.empty()) return -1;
  std::uint16_t value = 0;
  std::size_t taken = 0;
  do {
    char c = text[taken];
    if (c < '0' || c > '9') return -1;
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
    // Reaching 0xFFFF ends the reading, whatever follows. "655351" therefore gives -1; taking the
    // last digit as well would wrap to 65527, which is -9.
    ++taken;
  } while (taken != text.size() && value != 0xFFFF);
  return static_cast<std::int16_t>(value);
}

std::string expectedBid(std::int16_t value) {
  // Keeps the first four characters, sign included, and pads on the left: 7 gives "0007", 12345
  // gives "1234" and -1 gives "00-1".
  std::string digits = std::to_string(value).substr(0, 4);
  return std::string(4 - digits.size(), '0') + digits;
}

std::int16_t expectedNext(std::int16_t value) {
  // The sum wraps to 16 bits before the remainder is taken, and the remainder keeps the sign: 9999
  // is followed by 0, but 32767 becomes -32768 and then -2768.
  auto next = static_cast<std::int16_t>(static_cast<std::uint16_t>(value + 1));
  return static_cast<std::int16_t>(next % 10000);
}

void checkArithmetic(std::int16_t value) {
  BoundedString<4> bid = formatBid(value);
  FUZZ_CHECK(bid.view() == expectedBid(value),
             std::to_string(value) + " formats as " + fuzz::printable(bid.view()));
  FUZZ_CHECK(nextCounter(value) == expectedNext(value),
             std::to_string(value) + " is followed by " + std::to_string(nextCounter(value)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  unsigned flags = data[0];
  std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);

  FUZZ_CHECK(parseCounter(content) == expectedParse(content),
             fuzz::printable(content) + " parses as " + std::to_string(parseCounter(content)));
  if (content.size() >= 2) {
    // The first two bytes, low byte first, also serve as a raw number, so values are reached that
    // the text itself does not spell: "12" is 0x3231, or 12849.
    checkArithmetic(static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<unsigned char>(content[0]) | static_cast<unsigned char>(content[1]) << 8)));
  }

  fuzz::Session session;
  bool present = (flags & 1) == 0;
  bool readOnly = (flags & 2) != 0;
  std::string directory = (flags & 4) != 0 ? "bid/" : "";
  bool twice = (flags & 16) != 0;
  if (!directory.empty()) session.setEnvironment({"ZOENV=" + directory});
  // The upper-case spelling must be found as well, and the checks below expect the new number
  // under that same name.
  std::string path = directory + ((flags & 8) != 0 ? "ZOREK.BID" : "zorek.bid");
  if (present) session.files.addFile(path, std::string(content), readOnly);

  RunState& run = session.record();
  FUZZ_CHECK(run.files.outputWriter.create(PathText("out.txt")) == 0, "output not created");
  int exitCode = session.run([&] {
    run.files.outputWriter.write(takeBid(run.tables.answers));
    // The second draw must repeat the first BID and leave the counter alone: the output is
    // expected to hold the BID twice, the file to have advanced by one.
    if (twice) run.files.outputWriter.write(takeBid(run.tables.answers));
    run.files.outputWriter.close();
  });

  // Only the first line counts, cut to 255 bytes, unlike the direct parse above, which takes the
  // whole content. A file holding "0041" and a line end gives BID "0041" and is rewritten as "42".
  // An empty file parses as -1, so the BID is "00-1" and the next number 0. Without a file the
  // count starts at 1.
  std::int16_t value = present ? expectedParse(fuzz::ReferenceText(content).readLine(255)) : 1;
  std::string bid = expectedBid(value);
  checkArithmetic(value);
  const std::string& screen = session.files.standardOutput();
  // FUZZ_CHECK evaluates its detail only on failure, so this text is built only then, from the
  // console as it stands at that moment.
  auto context = [&] {
    return "exit " + std::to_string(exitCode) + "\nconsole: " + fuzz::printable(screen);
  };

  if (present && readOnly) {
    // The old file may not be replaced: the run ends before the BID is written.
    FUZZ_CHECK(exitCode == 5 && screen == "Runtime error 005 at 0310:0001.\r\n", context());
    FUZZ_CHECK(session.files.exists(path) && session.files.contents(path) == content, context());
    return 0;
  }
  // From here on the step must have returned normally, which Session::run reports as -1.
  FUZZ_CHECK(exitCode == -1, context());
  FUZZ_CHECK(
      run.tables.answers.bidDrawn && run.tables.answers.bid.view() == bid,
      context() + "\nBID " + fuzz::printable(run.tables.answers.bid.view()) + ", expected " + bid);
  FUZZ_CHECK(session.files.contents("out.txt") == (twice ? bid + bid : bid),
             context() + "\noutput " + fuzz::printable(session.files.contents("out.txt")));
  // A counter created by the run gets the lower-case name even when bit 3 is set; that bit only
  // spells a file put there beforehand.
  std::string written = present ? path : directory + "zorek.bid";
  std::string next = std::to_string(expectedNext(value)) + "\r\n";
  FUZZ_CHECK(session.files.exists(written) && session.files.contents(written) == next,
             context() + "\ncounter file " +
                 (session.files.exists(written) ? fuzz::printable(session.files.contents(written))
                                                : std::string("(missing)")));
  // The notice appears once even with two draws, and only its first line carries the directory.
  std::string messages =
      present ? "" : directory + "ZOREK.BID Not found \r\nCreating ZOREK.BID\r\n";
  FUZZ_CHECK(screen == messages, context());
  FUZZ_CHECK(session.files.openHandles() == 0, context());
  return 0;
}
