// The hand-off file "zorek.cmd": To and Subject from its first two lines, the console lines,
// the flags and the suffix, and the file deleted once read.
//
// Input: byte 0 options: bit 0 no hand-off file, bit 1 the file is read-only, bit 2 it is
// spelled ZOREK.CMD. The rest is the file.

#include <string>

#include "harness/harness.h"
#include "run/run_state.h"
#include "sidefiles/hand_off.h"

namespace {

// The hand-off texts as the screen must get them: every control byte as a caret escape.
std::string shownOnScreen(const std::string& text) {
  std::string shown;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
    } else {
      shown += '^';
      shown += byte == 0x7F ? '?' : static_cast<char>(byte + 0x40);
    }
  }
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  unsigned flags = data[0];
  std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  bool present = (flags & 1) == 0;
  bool readOnly = (flags & 2) != 0;
  std::string path = (flags & 4) != 0 ? "ZOREK.CMD" : "zorek.cmd";

  fuzz::Session session;
  if (present) session.files.addFile(path, std::string(content), readOnly);
  RunState& run = session.record();
  // What the stage must leave alone when there is no file, and clear in any case.
  run.tables.answers.to.assign("earlier To");
  run.tables.answers.subject.assign("earlier Subject");
  run.tables.answers.processedBySuffix.assign("earlier");

  int exitCode = session.run([&] { readHandOff(FileSystem::Identity{}, run.tables.answers); });
  const std::string& screen = session.files.standardOutput();
  auto context = [&] {
    return "exit " + std::to_string(exitCode) + "\nconsole: " + fuzz::printable(screen);
  };

  if (!present) {
    FUZZ_CHECK(exitCode == -1 && screen.empty(), context());
    FUZZ_CHECK(!run.tables.answers.toKnown && !run.tables.answers.subjectKnown &&
                   run.tables.answers.processedBySuffix.empty(),
               context());
    FUZZ_CHECK(run.tables.answers.to.view() == "earlier To" &&
                   run.tables.answers.subject.view() == "earlier Subject",
               context());
    return 0;
  }

  fuzz::ReferenceText text(content);
  std::string to = text.readLine(255);
  std::string subject = text.readLine(255);
  std::string lines = "Found ZOREK.CMD\r\nTo      <= " + shownOnScreen(to) +
                      "\r\nSubject <= " + shownOnScreen(subject) + "\r\n";
  FUZZ_CHECK(run.tables.answers.to.view() == to && run.tables.answers.subject.view() == subject,
             context() + "\nTo " + fuzz::printable(run.tables.answers.to.view()) + "\nSubject " +
                 fuzz::printable(run.tables.answers.subject.view()));
  FUZZ_CHECK(run.tables.answers.toKnown && run.tables.answers.subjectKnown &&
                 run.tables.answers.processedBySuffix.view() == " & MIRAL.EXE",
             context());
  FUZZ_CHECK(session.files.openHandles() == 0, context());
  if (readOnly) {
    FUZZ_CHECK(exitCode == 5 && screen == lines + "Runtime error 005 at 0300:0005.\r\n", context());
    FUZZ_CHECK(session.files.exists(path) && session.files.contents(path) == content, context());
    return 0;
  }
  FUZZ_CHECK(exitCode == -1 && screen == lines, context());
  FUZZ_CHECK(!session.files.exists(path), context() + "\nthe hand-off file is still there");
  return 0;
}
