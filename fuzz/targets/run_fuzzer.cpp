// The whole run on the in-memory file system and the scripted terminal: command line, hand-off,
// form menu, env file loading, staging, expansion with every command, prompts and the ID menu,
// the BID counter, and the restore after a template error.
//
// Input: sections separated by 0x1F.
//   0  options: byte 0 the screen width (0 = not a terminal), bytes 1 to 7 the clock, byte 8
//      a file operation to fail (0 none, else 1 + FakeFileSystem::Operation), byte 9 how it
//      fails (kFailures), byte 10 how many of that operation succeed first, byte 11 the setup's
//      character set (kCharacterSets; added to the environment as ZOCHARSET)
//   1  the command line (split at bytes up to 0x20)
//   2  the environment, one NAME=value entry a line
//   3  the keys typed (0xFE is a pause that ends an escape sequence)
//   4… files, each "path\n" and its bytes; a path starting with "!" is read-only, and the path
//      "<stdin>" gives the standard input
//
// Checked: the exit code is one the run can give; the body is never lost (the input is as it
// was, or the temp copy holds it, or the copy the last lines name); a finished run closes every
// file it wrote and says "Zorek Done"; a run that stops once the output was made restores it,
// and the output then holds the body unless the restore said it failed.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness/harness.h"
#include "run/run_sequence.h"
#include "run/run_state.h"

namespace {

constexpr char kSeparator = '\x1F';
constexpr std::size_t kMostSections = 16;

// The ways an armed operation fails: as the system would fail it, with its reason.
const FileStatus kFailures[] = {
    {dos::kReadFault, EIO},         {dos::kWriteFault, EIO},      {dos::kDiskFull, ENOSPC},
    {dos::kAccessDenied, EACCES},   {dos::kFileNotFound, ENOENT}, {dos::kWriteProtected, EROFS},
    {FileSystem::kKernelCannot, 0},
};
const char* const kCharacterSets[] = {nullptr, "SHIFT_JIS", "EUC-JP", "CP932"};

std::uint8_t optionByte(std::string_view options, std::size_t index) {
  return index < options.size() ? static_cast<std::uint8_t>(options[index]) : 0;
}

// The exit codes a run can give: its own, and the error number of an armed failure.
bool isPossibleExit(int exitCode, bool anyReadOnly, const FileStatus* armed) {
  if (exitCode == 0 || exitCode == 1 || exitCode == 255) return true;
  if (exitCode == dos::kAccessDenied && anyReadOnly) return true;
  return armed != nullptr && (exitCode == armed->error || exitCode == dos::kDiskFull);
}

// The copy that the run's last lines name as holding a body, if any.
std::string keptCopyNamed(const std::string& screen) {
  constexpr std::string_view kKeptIn = " is kept in ";
  std::size_t at = screen.rfind(kKeptIn);
  if (at == std::string::npos) return {};
  at += kKeptIn.size();
  return screen.substr(at, screen.find("\r\n", at) - at);
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The in-memory files name a run's kept copy Zorek.Tmp.fakeNN.
bool isFakeKeptCopyName(std::string_view name) {
  if (name.size() < 7) return false;
  std::string_view tail = name.substr(name.size() - 7);
  return tail.substr(0, 5) == ".fake" && tail[5] >= '0' && tail[5] <= '9' && tail[6] >= '0' &&
         tail[6] <= '9';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> sections =
      fuzz::splitSections(data, size, kSeparator, kMostSections);
  fuzz::Session session;

  std::string_view options = fuzz::section(sections, 0);
  if (!options.empty()) session.keys.setScreenColumns(static_cast<unsigned char>(options[0]));
  fuzz::fixedClock() = fuzz::clockFromBytes(options.substr(options.empty() ? 0 : 1));

  std::vector<std::string> arguments = fuzz::words(fuzz::section(sections, 1));
  if (arguments.size() > 8) arguments.resize(8);
  session.setArguments(arguments);

  std::vector<std::string> environment;
  std::string_view entries = fuzz::section(sections, 2);
  for (std::string_view entry : fuzz::splitSections(
           reinterpret_cast<const std::uint8_t*>(entries.data()), entries.size(), '\n', 32)) {
    if (entry.find('=') != std::string_view::npos && entry.find('\0') == std::string_view::npos) {
      environment.emplace_back(entry);
    }
  }
  std::uint8_t characterSet = optionByte(options, 11);
  if (characterSet < std::size(kCharacterSets) && kCharacterSets[characterSet] != nullptr) {
    environment.push_back(std::string("ZOCHARSET=") + kCharacterSets[characterSet]);
  }
  session.setEnvironment(environment);
  session.keys.setScript(std::string(fuzz::section(sections, 3)));

  bool anyReadOnly = false;
  for (std::size_t i = 4; i < sections.size(); ++i) {
    std::string_view piece = sections[i];
    std::size_t newline = piece.find('\n');
    std::string_view path = piece.substr(0, newline);
    std::string_view bytes = newline == std::string_view::npos ? "" : piece.substr(newline + 1);
    bool readOnly = !path.empty() && path.front() == '!';
    if (readOnly) path.remove_prefix(1);
    if (path.empty()) continue;
    if (path == "<stdin>") {
      session.files.standardInput() = std::string(bytes);
      continue;
    }
    session.files.addFile(std::string(path), std::string(bytes), readOnly);
    anyReadOnly = anyReadOnly || readOnly;
  }

  // The body as it stood before the run, when the first argument names a file.
  std::string inputName = arguments.empty() ? "" : arguments[0];
  std::string outputName = arguments.size() >= 2 ? arguments[1] : inputName;
  bool bodyKnown = !inputName.empty() && session.files.exists(inputName);
  std::string body = bodyKnown ? session.files.contents(inputName) : "";
  // The in-memory files make the kept copy over a file of its name, where a real disk hands
  // out only a name that no file has, so an input of that name would be cut where a real
  // disk keeps it.
  bool comparable = bodyKnown && !isFakeKeptCopyName(inputName);

  const FileStatus* armed = nullptr;
  std::uint8_t operation = optionByte(options, 8);
  if (operation > 0 && operation <= static_cast<int>(FakeFileSystem::Operation::kCount)) {
    armed = &kFailures[optionByte(options, 9) % std::size(kFailures)];
    session.files.failOperation(static_cast<FakeFileSystem::Operation>(operation - 1), *armed,
                                optionByte(options, 10) % 64);
  }

  int exitCode = session.run([&] { runSequence(session.record()); });
  const std::string& screen = session.files.standardOutput();
  auto context = [&] {
    return "exit " + std::to_string(exitCode) + "\nconsole: " + fuzz::printable(screen);
  };

  // ZOREK_FUZZ_SHOW=1 prints what a run did, for looking at a reproducer.
  if (std::getenv("ZOREK_FUZZ_SHOW") != nullptr) {
    std::fprintf(stderr, "%s\n", context().c_str());
    std::string outputShown = session.files.exists(outputName)
                                  ? fuzz::printable(session.files.contents(outputName))
                                  : "(missing)";
    std::fprintf(stderr, "output %s: %s\n", outputName.c_str(), outputShown.c_str());
  }

  FUZZ_CHECK(isPossibleExit(exitCode, anyReadOnly, armed), context());

  RunState& run = session.record();
  if (comparable) {
    bool inputKept = session.files.exists(inputName) && session.files.contents(inputName) == body;
    std::string tempName(run.names.tempPath.view());
    bool inTemp = !tempName.empty() && session.files.exists(tempName) &&
                  session.files.contents(tempName) == body;
    std::string kept = keptCopyNamed(screen);
    bool inKeptCopy =
        !kept.empty() && session.files.exists(kept) && session.files.contents(kept) == body;
    FUZZ_CHECK(inputKept || inTemp || inKeptCopy, context() + "\nbody: " + fuzz::printable(body));
  }

  bool informationOnly =
      arguments.size() == 1 &&
      (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "--version");
  // A write that failed may have been one of the console's, whose lines are then missing.
  bool consoleMayMiss = session.files.failureGiven(FakeFileSystem::Operation::kWrite);
  if (exitCode == 0 && !informationOnly) {
    FUZZ_CHECK(consoleMayMiss || endsWith(screen, "Zorek Done\r\n"), context());
    FUZZ_CHECK(
        session.files.openForWriting() == 0,
        context() + "\nfiles open for writing: " + std::to_string(session.files.openForWriting()));
  }

  // Once the output was made, a run that does not finish writes the temp copy back over it:
  // the output is made a second time, and holds the body unless the restore reported a
  // failure, or one that stopped it ended the run naming the copy that holds the body. (An
  // output that names the temp copy itself has nothing left to restore from.)
  int outputMade = outputName.empty() ? 0 : session.files.creations(outputName);
  if (comparable && exitCode != 0 && outputMade >= 1 && outputName != run.names.tempPath.view()) {
    // Nothing the input controls is shown after the restore line, so the last one is its own.
    std::size_t restore = screen.rfind("Save to zorek.tmp ->");
    bool restoreFailed = restore != std::string::npos &&
                         (screen.find("error\x07", restore) != std::string::npos ||
                          screen.find(" is kept in ", restore) != std::string::npos ||
                          screen.find("Runtime error ", restore) != std::string::npos);
    if (restore == std::string::npos && consoleMayMiss) return 0;
    FUZZ_CHECK(restore != std::string::npos && (outputMade >= 2 || restoreFailed),
               context() + "\nthe output was made and not restored");
    if (!restoreFailed) {
      FUZZ_CHECK(
          session.files.exists(outputName) && session.files.contents(outputName) == body,
          context() + "\nbody: " + fuzz::printable(body) + "\noutput: " +
              fuzz::printable(session.files.exists(outputName) ? session.files.contents(outputName)
                                                               : "(missing)"));
    }
  }
  return 0;
}
