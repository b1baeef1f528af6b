/*
 * Carries the answers given on the command line through three steps, in this order:
 * checkPresetOptions looks only at the form of the options, takePresetOptions stores their values
 * in PresetAnswers, and settlePresetForm turns the --form text into a row of the form list. The
 * second step does not look again for missing values or repeats, so it relies on the first. The
 * first reports usage problems directly; the later two hand each refusal to an AnswerRefusals,
 * which a caller may override to tell it elsewhere as well. The overloads without that parameter
 * use the base class, which goes through noteProblem.
 */
#include "run/preset_options.h"

#include "base/diagnostic.h"
#include "base/environment.h"
#include "base/number_text.h"
#include "console/typed_text.h"
#include "sidefiles/select_lists.h"

namespace {

constexpr std::string_view kPostScript = "--postscript";

// Where the value of the option named `name` goes.
PresetAnswers::Text* slotFor(std::string_view name, PresetAnswers& preset) {
  if (name == "--to") {
    preset.toGiven = true;
    return &preset.to;
  }
  if (name == "--subject") {
    preset.subjectGiven = true;
    return &preset.subject;
  }
  if (name == "--form") {
    preset.formGiven = true;
    return &preset.form;
  }
  // A name that reaches this point is taken for --postscript, so callers must pass only names that
  // isPresetOption accepts. Asking uses the slot up: the first call returns postScripts[0] and
  // leaves the count at 1, even if the value is then refused.
  if (preset.postScriptCount == PresetAnswers::kMostPostScripts) return nullptr;
  return &preset.postScripts[preset.postScriptCount++];
}

bool storeValue(std::string_view name, std::string_view value, PresetAnswers::Text& slot,
                AnswerRefusals& refusals) {
  switch (storeAsTyped(value, slot)) {
    case TypedText::kStored:
      return true;
    case TypedText::kTooLong:
      refusals.refuse(name, {"longer than 79 bytes"});
      return false;
    case TypedText::kControl:
      refusals.refuse(name,
                      {"holds a control character (a line end, ESC, ...): only Tab is taken"});
      return false;
    case TypedText::kNotInSetupSet:
      refusals.refuse(
          name, {"holds bytes that do not convert to ", envLookup("ZOCHARSET"), " (ZOCHARSET)"});
      return false;
  }
  // Reached only by a result outside the cases above; it counts as not stored, and no line is
  // told.
  return false;
}

// What --form asked, as typed, quoted: a label often holds blanks.
BoundedString<255> formAsked(const PresetAnswers& preset) {
  BoundedString<255> asked;
  asked.assign("--form '");
  asked.append(preset.formAsGiven);
  asked.append("'");
  return asked;
}

// Shared by refuseList and refuseFormList, so this refusal reads the same whichever of them meets
// it.
void refuseListItself(const PathText& path, std::string_view asked, AnswerRefusals& refusals) {
  refusals.refuse(asked, {"no form list to choose from: ", path.view(), " is refused"});
}

// Why the form list cannot serve --form; false when it can.
bool refuseList(ListAhead read, const PathText& path, const FileStatus& status,
                std::string_view asked, AnswerRefusals& refusals) {
  if (read == ListAhead::kRead) return false;
  if (read == ListAhead::kNotOpened) {
    char reason[128];
    describeFailure(status, reason, sizeof reason);
    refusals.refuse(asked, {path.view(), ": ", reason});
  } else if (read == ListAhead::kTooLong) {
    refusals.refuse(asked, {path.view(), ": ", kListTooLong});
  } else {
    refuseListItself(path, asked, refusals);
  }
  return true;
}

// Says nothing for kFound, so the caller can pass the search result on unchecked. The count
// matters to kNoSuchNumber alone: 3 gives "holds 3 forms", 1 gives "holds 1 form".
void refuseMatch(FormMatch match, const PathText& path, std::size_t count, std::string_view asked,
                 AnswerRefusals& refusals) {
  NumberText forms(static_cast<std::int64_t>(count));
  switch (match) {
    case FormMatch::kFound:
      return;
    case FormMatch::kNoForms:
      refusals.refuse(asked, {path.view(), " holds no form"});
      return;
    case FormMatch::kNoSuchNumber:
      refusals.refuse(asked,
                      {path.view(), " holds ", forms.view(), count == 1 ? " form" : " forms"});
      return;
    case FormMatch::kNoSuchLabel:
      refusals.refuse(asked,
                      {"no form in ", path.view(), " has a label that is or begins with it"});
      return;
    case FormMatch::kSeveralLabels:
      refusals.refuse(asked,
                      {"more than one form in ", path.view(), " has a label that begins with it"});
      return;
  }
}

}  // namespace

void AnswerRefusals::refuse(std::string_view what, std::initializer_list<std::string_view> why) {
  BoundedString<512> reason;
  // The pieces are joined with nothing between them, so callers bring their own blanks, as in "
  // holds " between a path and a number.
  for (std::string_view piece : why) reason.append(piece);
  noteProblem({what, ": ", reason.view()});
}

bool isPresetOption(std::string_view name) {
  for (std::string_view known : kOptionsWithValue) {
    if (name == known) return true;
  }
  return false;
}

bool checkPresetOptions(const CommandLine& commandLine) {
  std::size_t postScripts = 0;
  for (std::size_t n = 1; n <= commandLine.optionCount(); ++n) {
    std::string_view name = commandLine.optionName(n);
    if (!isPresetOption(name)) continue;
    if (!commandLine.optionHasValue(n)) {
      noteUsageProblem({"option '", name, "' needs a value"});
      return false;
    }
    if (name == kPostScript) {
      // Counted rather than searched for, since this option may repeat. The 80 in the text below
      // is written out and must follow kMostPostScripts.
      if (++postScripts <= PresetAnswers::kMostPostScripts) continue;
      noteUsageProblem({"--postscript is given more than 80 times"});
      return false;
    }
    // Each option is compared with those before it: for --to=a --subject=b --to=c, n = 3 meets its
    // match at earlier = 1 and the line is refused.
    for (std::size_t earlier = 1; earlier < n; ++earlier) {
      if (commandLine.optionName(earlier) != name) continue;
      noteUsageProblem({name, " is given more than once"});
      return false;
    }
  }
  return true;
}

bool takePresetOptions(const CommandLine& commandLine, PresetAnswers& preset,
                       AnswerRefusals& refusals) {
  for (std::size_t n = 1; n <= commandLine.optionCount(); ++n) {
    std::string_view name = commandLine.optionName(n);
    if (!isPresetOption(name)) continue;
    std::string_view value = commandLine.optionValue(n);
    PresetAnswers::Text* slot = slotFor(name, preset);
    // Values stored before a refusal stay in preset, so its contents are complete only when the
    // whole call returns true.
    if (slot == nullptr || !storeValue(name, value, *slot, refusals)) return false;
    // The slot holds what storeAsTyped made of the value; the text as given is kept beside it for
    // formAsked to quote in refusals.
    if (name == "--form") preset.formAsGiven = value;
  }
  // A typed "?" opens the address menu, which a run that asks nothing cannot show; taken as
  // the address it would be a message to nobody.
  if (preset.toGiven && preset.to.equals("?")) {
    refusals.refuse("--to", {"'?' would open the address menu: give the address itself"});
    return false;
  }
  return true;
}

bool takePresetOptions(const CommandLine& commandLine, PresetAnswers& preset) {
  AnswerRefusals refusals;
  return takePresetOptions(commandLine, preset, refusals);
}

bool settlePresetForm(PresetAnswers& preset, SelectTable& lists, AnswerRefusals& refusals) {
  if (!preset.formGiven) return true;
  BoundedString<255> asked = formAsked(preset);
  PathText path;
  FileStatus status;
  std::size_t count = 0;
  ListAhead read = readFormListAhead(lists, count, path, status);
  if (refuseList(read, path, status, asked.view(), refusals)) {
    return false;
  }
  // Done only once the list is accepted, and before the search, which is given the split rows;
  // they stay split in lists for the stage that uses the form.
  splitFormRows(lists, count);
  FormMatch match = findFormRow(lists, count, preset.form.view(), preset.formRow);
  refuseMatch(match, path, count, asked.view(), refusals);
  return match == FormMatch::kFound;
}

void refuseFormList(const PresetAnswers& preset, const PathText& listPath,
                    AnswerRefusals& refusals) {
  refuseListItself(listPath, formAsked(preset).view(), refusals);
}

bool settlePresetForm(PresetAnswers& preset, SelectTable& lists) {
  AnswerRefusals refusals;
  return settlePresetForm(preset, lists, refusals);
}
