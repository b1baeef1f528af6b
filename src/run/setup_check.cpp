#include "run/setup_check.h"

#include <cerrno>

#include "base/diagnostic.h"
#include "base/environment.h"
#include "base/error_numbers.h"
#include "base/file_system.h"
#include "base/number_text.h"
#include "base/own_file_names.h"
#include "console/charset.h"
#include "expand/env_check.h"
#include "run/check_answers.h"
#include "run/kept_copy.h"
#include "run/setup_hints.h"
#include "sidefiles/bid_counter_check.h"
#include "sidefiles/list_check.h"

namespace {

// The findings as lines on standard output, counted. The findings of one file are held until
// the check moves on to another file, and are then told in the order of their lines (a list's
// warnings come while it is read, its paths' errors after). A reader that has quit is no
// failure; any other failed write is told on standard error, and the check fails.
class PrintedFindings final : public SetupFindings {
 public:
  void add(Kind kind, std::string_view file, std::size_t line,
           std::initializer_list<std::string_view> text) override;
  // Tells what is held; before the closing line.
  void release();
  void put(std::string_view text);
  std::size_t errors() const { return errors_; }
  std::size_t warnings() const { return warnings_; }
  bool outputFailed() const { return outputFailed_; }

 private:
  struct Held {
    std::size_t line;
    std::size_t offset;
    std::size_t length;
  };
  static constexpr std::size_t kHeldCount = 128;
  static constexpr std::size_t kHeldBytes = 64 * 1024;

  void hold(std::string_view text);

  std::size_t errors_ = 0;
  std::size_t warnings_ = 0;
  bool readerGone_ = false;
  bool outputFailed_ = false;
  PathText heldFile_;
  Held held_[kHeldCount];
  std::size_t heldCount_ = 0;
  char heldBytes_[kHeldBytes];
  std::size_t heldUsed_ = 0;
  bool direct_ = false;  // a finding too long to hold goes out at once
};

void PrintedFindings::add(Kind kind, std::string_view file, std::size_t line,
                          std::initializer_list<std::string_view> text) {
  if (kind == Kind::kError) ++errors_;
  if (kind == Kind::kWarning) ++warnings_;
  NumberText number(static_cast<std::int64_t>(line));
  std::string_view warning = kind == Kind::kWarning ? "warning: " : "";
  std::size_t length =
      7 + file.size() + (line > 0 ? 1 + number.view().size() : 0) + 2 + warning.size() + 1;
  for (std::string_view piece : text) length += piece.size();
  if (file != heldFile_.view() || heldCount_ == kHeldCount || heldUsed_ + length > kHeldBytes) {
    release();
    heldFile_.assign(file);
  }
  direct_ = length > kHeldBytes;
  if (!direct_) held_[heldCount_++] = Held{line, heldUsed_, length};
  hold("zorek: ");
  hold(file);
  if (line > 0) {
    hold(":");
    hold(number.view());
  }
  hold(": ");
  hold(warning);
  for (std::string_view piece : text) hold(piece);
  hold("\n");
}

void PrintedFindings::hold(std::string_view text) {
  if (direct_) {
    put(text);
    return;
  }
  for (char c : text) heldBytes_[heldUsed_++] = c;
}

void PrintedFindings::release() {
  // Few findings, mostly in order already: an insertion sort, which keeps a line's own order.
  for (std::size_t next = 1; next < heldCount_; ++next) {
    Held moved = held_[next];
    std::size_t at = next;
    for (; at > 0 && held_[at - 1].line > moved.line; --at) held_[at] = held_[at - 1];
    held_[at] = moved;
  }
  for (std::size_t index = 0; index < heldCount_; ++index) {
    put(std::string_view(heldBytes_ + held_[index].offset, held_[index].length));
  }
  heldCount_ = 0;
  heldUsed_ = 0;
  heldFile_.assign("");
}

void PrintedFindings::put(std::string_view text) {
  if (readerGone_ || outputFailed_) return;
  std::size_t put = 0;
  FileStatus status =
      fileSystem().write(FileSystem::kStandardOutput, text.data(), text.size(), put);
  if (status.reason == EPIPE) {
    readerGone_ = true;
  } else if (!status.ok()) {
    noteFileFailure("standard output", status);
    outputFailed_ = true;
  }
}

// ZOENV: a value that names no directory is an error unless the prefix it makes finds one of
// the setup's files, which a user who meant the prefix has made.
void checkSetupVariable(SetupFindings& findings) {
  SideFileVariable zoenv = readSideFileVariable("ZOENV");
  if (zoenv.use == SideFileVariable::Use::kPrefix) {
    for (const OwnFileName& file : own::kAll) {
      PathText path = ownFilePath(file);
      if (file.variable == "ZOENV" && fileSystem().findIgnoringCase(path)) return;
    }
  }
  PathText example = ownFilePath(own::kEnvFile);
  BoundedString<512> text = noDirectoryText(zoenv, example.view());
  if (!text.empty()) findings.error("ZOENV", 0, {text.view()});
}

void ignoreEntry(std::string_view, void*) {}

// A run looks there for copies that interrupted runs left, and stops where it cannot.
void checkTempPlaceListed(const PathText& tempPath, SetupFindings& findings) {
  FileStatus listed = fileSystem().listDirectoryOf(tempPath, &ignoreEntry, nullptr);
  if (listed.ok() || listed.missing()) return;
  findings.failure(tempPath.view(), 0,
                   "its directory cannot be read for copies that interrupted runs left, so "
                   "every run stops with \"Temp. file open error\"",
                   listed);
}

// ZOTMP, and whether the temp copy and a run's own copy beside it can be written there.
void checkTempPlace(SetupFindings& findings) {
  SideFileVariable zotmp = readSideFileVariable("ZOTMP");
  PathText tempPath = findTempPath();
  bool meantPrefix =
      zotmp.use == SideFileVariable::Use::kPrefix && fileSystem().identify(tempPath).exists;
  BoundedString<512> text = noDirectoryText(zotmp, tempPath.view());
  if (!text.empty() && !meantPrefix) {
    findings.error("ZOTMP", 0, {text.view()});
    return;
  }
  // Another user's entry there (their last body, in a temp directory both use) is theirs: a run
  // leaves it alone and keeps this body's copy only beside it. Over anything of the user's own
  // but a directory the run renames its copy (a link is replaced, not followed); a read-only
  // file it leaves alone and stops.
  FileSystem::Identity entry = fileSystem().identifyEntry(tempPath);
  bool foreign = entry.exists && !entry.ownedByUser;
  if (foreign) {
    findings.warning(tempPath.view(), 0,
                     {"another user's: a run leaves it alone, and keeps no copy of its body there "
                      "after the run"});
  } else if (entry.directory) {
    findings.error(tempPath.view(), 0,
                   {"the temp copy cannot be written: it is a directory (remove it, or set "
                    "ZOTMP to another directory)"});
    return;
  }
  FileStatus status = foreign ? FileStatus(dos::kOk) : fileSystem().checkWritable(tempPath);
  if (status.ok()) status = fileSystem().checkCanCreateBeside(tempPath);
  if (!status.ok()) {
    findings.failure(tempPath.view(), 0, "the temp copy cannot be written", status);
    return;
  }
  checkTempPlaceListed(tempPath, findings);
}

void checkCharacterSet(SetupFindings& findings) {
  std::string_view setupSet = envLookup("ZOCHARSET");
  if (startSetupCharacterSet(setupSet)) return;
  findings.error("ZOCHARSET", 0,
                 {"'", setupSet,
                  "' cannot be used: iconv does not know it, or it does not keep "
                  "ASCII as it is"});
}

struct TemplatesChecked {
  CheckedAnswers& answers;
  std::size_t count = 0;
  bool usesBid = false;
  void check(const PathText& path, SetupFindings& findings) {
    EnvCheck result = checkEnvFile(path, findings, answers.toldAgainst());
    if (result.read) ++count;
    usesBid = usesBid || result.usesBid;
    answers.questions += result.questions;
  }
};

// The paths of the forms `first` to before `end`, from the current directory as the run opens
// them: `found` marks the rows whose template is there.
void checkFormPaths(const SelectTable& table, std::size_t first, std::size_t end,
                    const PathText& listPath, SetupFindings& findings,
                    bool (&found)[kListRows + 1]) {
  for (std::size_t row = first; row < end; ++row) {
    PathText path(table.rows[row].value.view());
    found[row] = false;
    if (path.empty()) continue;
    PathText spelled = path;
    if (fileSystem().findIgnoringCase(spelled)) {
      found[row] = true;
      continue;
    }
    PathText instead = formPathInSetup(path);
    std::string_view hint = instead.empty() ? "" : ": write ";
    findings.error(listPath.view(), row + 1,
                   {path.view(),
                    " is not found from the current directory (a form's path is "
                    "not taken from ZOENV)",
                    hint, instead.view()});
  }
}

// Then each of their templates, once however many forms name it (by any name).
void checkForms(const SelectTable& table, std::size_t first, std::size_t end,
                const PathText& listPath, SetupFindings& findings, TemplatesChecked& checked) {
  bool found[kListRows + 1] = {};
  checkFormPaths(table, first, end, listPath, findings, found);
  FileSystem::Identity seen[kListRows + 1];
  std::size_t seenCount = 0;
  for (std::size_t row = first; row < end; ++row) {
    if (!found[row]) continue;
    PathText path(table.rows[row].value.view());
    PathText spelled = path;
    fileSystem().findIgnoringCase(spelled);
    FileSystem::Identity identity = fileSystem().identify(spelled);
    bool again = false;
    for (std::size_t index = 0; index < seenCount; ++index) again |= identity.sameAs(seen[index]);
    if (again) continue;
    seen[seenCount++] = identity;
    checked.check(path, findings);
  }
}

// ZOREK.ENV, when there is no form list; without ZOENV, the current directory is the setup.
void checkDefaultTemplate(SetupFindings& findings, TemplatesChecked& checked) {
  PathText path = ownFilePath(own::kEnvFile);
  PathText found = path;
  if (!fileSystem().findIgnoringCase(found) &&
      readSideFileVariable("ZOENV").use == SideFileVariable::Use::kUnset) {
    BoundedString<512> here = currentDirectoryText();
    findings.error(path.view(), 0,
                   {"not found in ", here.view(), ", as ZOENV is not set, nor a zorek.sct"});
    return;
  }
  checked.check(path, findings);
}

void checkTemplates(const CommandLine& commandLine, SetupFindings& findings,
                    TemplatesChecked& checked) {
  SelectTable table;
  std::size_t count = 0;
  PathText listPath;
  bool listReadable = checkFormList(table, count, listPath, findings);
  // --form: that form's template alone, as the run picks it.
  std::size_t first = 0;
  if (settleCheckedForm(checked.answers, count, listPath, listReadable, findings)) {
    first = checked.answers.preset.formRow;
    count = first + 1;
  }
  if (commandLine.count() == 1) {
    checked.check(PathText(commandLine.argument(1)), findings);
  } else if (count > 0) {
    checkForms(table, first, count, listPath, findings, checked);
  } else {
    checkDefaultTemplate(findings, checked);
  }
}

}  // namespace

int checkSetup(const CommandLine& commandLine) {
  PrintedFindings findings;
  checkCharacterSet(findings);
  CheckedAnswers answers;
  takeCheckedAnswers(commandLine, answers, findings);
  checkSetupVariable(findings);
  checkTempPlace(findings);
  TemplatesChecked checked{answers};
  checkTemplates(commandLine, findings, checked);
  checkIdList(findings);
  PathText counter = findOwnFile(own::kCounter);
  if (checked.usesBid || fileSystem().identifyEntry(counter).exists) checkBidCounter(findings);
  tellNothingAsked(answers, checked.count, findings);
  findings.release();
  NumberText templates(static_cast<std::int64_t>(checked.count));
  NumberText errors(static_cast<std::int64_t>(findings.errors()));
  NumberText warnings(static_cast<std::int64_t>(findings.warnings()));
  for (std::string_view piece :
       {std::string_view("zorek: templates checked: "), templates.view(),
        std::string_view(", errors: "), errors.view(), std::string_view(", warnings: "),
        warnings.view(), std::string_view("\n")}) {
    findings.put(piece);
  }
  return findings.errors() > 0 || findings.outputFailed() ? 1 : 0;
}
