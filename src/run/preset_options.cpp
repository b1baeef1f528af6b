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
  if (preset.postScriptCount == PresetAnswers::kMostPostScripts) return nullptr;
  return &preset.postScripts[preset.postScriptCount++];
}

bool storeValue(std::string_view name, std::string_view value, PresetAnswers::Text& slot) {
  switch (storeAsTyped(value, slot)) {
    case TypedText::kStored:
      return true;
    case TypedText::kTooLong:
      noteProblem({name, ": longer than 79 bytes"});
      return false;
    case TypedText::kControl:
      noteProblem({name, ": holds a control character (a line end, ESC, ...): only Tab is taken"});
      return false;
    case TypedText::kNotInSetupSet:
      noteProblem(
          {name, ": holds bytes that do not convert to ", envLookup("ZOCHARSET"), " (ZOCHARSET)"});
      return false;
  }
  return false;
}

// Why the form list cannot serve --form; false when it can.
bool refuseList(ListAhead read, const PathText& path, const FileStatus& status,
                std::string_view asked) {
  if (read == ListAhead::kRead) return false;
  if (read == ListAhead::kNotOpened) {
    noteFileFailureFor(asked, path.view(), status);
  } else if (read == ListAhead::kTooLong) {
    noteProblem({asked, ": ", path.view(), ": ", kListTooLong});
  } else {
    noteProblem({asked, ": no form list to choose from: ", path.view(), " is refused"});
  }
  return true;
}

void refuseMatch(FormMatch match, const PathText& path, std::size_t count, std::string_view asked) {
  NumberText forms(static_cast<std::int64_t>(count));
  switch (match) {
    case FormMatch::kFound:
      return;
    case FormMatch::kNoForms:
      noteProblem({asked, ": ", path.view(), " holds no form"});
      return;
    case FormMatch::kNoSuchNumber:
      noteProblem(
          {asked, ": ", path.view(), " holds ", forms.view(), count == 1 ? " form" : " forms"});
      return;
    case FormMatch::kNoSuchLabel:
      noteProblem({asked, ": no form in ", path.view(), " has a label that is or begins with it"});
      return;
    case FormMatch::kSeveralLabels:
      noteProblem(
          {asked, ": more than one form in ", path.view(), " has a label that begins with it"});
      return;
  }
}

}  // namespace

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
      if (++postScripts <= PresetAnswers::kMostPostScripts) continue;
      noteUsageProblem({"--postscript is given more than 80 times"});
      return false;
    }
    for (std::size_t earlier = 1; earlier < n; ++earlier) {
      if (commandLine.optionName(earlier) != name) continue;
      noteUsageProblem({name, " is given more than once"});
      return false;
    }
  }
  return true;
}

bool takePresetOptions(const CommandLine& commandLine, PresetAnswers& preset) {
  for (std::size_t n = 1; n <= commandLine.optionCount(); ++n) {
    std::string_view name = commandLine.optionName(n);
    if (!isPresetOption(name)) continue;
    std::string_view value = commandLine.optionValue(n);
    PresetAnswers::Text* slot = slotFor(name, preset);
    if (slot == nullptr || !storeValue(name, value, *slot)) return false;
    if (name == "--form") preset.formAsGiven = value;
  }
  // A typed "?" opens the address menu, which a run that asks nothing cannot show; taken as
  // the address it would be a message to nobody.
  if (preset.toGiven && preset.to.equals("?")) {
    noteProblem({"--to: '?' would open the address menu: give the address itself"});
    return false;
  }
  return true;
}

bool settlePresetForm(PresetAnswers& preset, SelectTable& lists) {
  if (!preset.formGiven) return true;
  // The asked as typed, quoted: a label often holds blanks.
  BoundedString<255> asked;
  asked.assign("--form '");
  asked.append(preset.formAsGiven);
  asked.append("'");
  PathText path;
  FileStatus status;
  std::size_t count = 0;
  if (refuseList(readFormListAhead(lists, count, path, status), path, status, asked.view())) {
    return false;
  }
  splitFormRows(lists, count);
  FormMatch match = findFormRow(lists, count, preset.form.view(), preset.formRow);
  refuseMatch(match, path, count, asked.view());
  return match == FormMatch::kFound;
}
