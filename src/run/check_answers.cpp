/*
 * Takes the answers given beside a check and turns refusals and open questions into findings.
 * takeCheckedAnswers has to run first, because the other two functions do nothing while
 * toldAgainst() is null. A refusal in either settling step passes through FoundRefusals, whose
 * refused flag makes toldAgainst() null from then on. settleCheckedForm counts its question in the
 * same counter that tellNothingAsked reads at the end.
 */
#include "run/check_answers.h"

#include "run/preset_options.h"
#include "sidefiles/select_table.h"

namespace {

// A refusal told as the run tells it, and the same words among the findings.
class FoundRefusals final : public AnswerRefusals {
 public:
  FoundRefusals(CheckedAnswers& answers, SetupFindings& findings)
      : answers_(answers), findings_(findings) {}
  void refuse(std::string_view what, std::initializer_list<std::string_view> why) override {
    AnswerRefusals::refuse(what, why);
    findings_.error(what, 0, why);
    answers_.refused = true;
  }

 private:
  CheckedAnswers& answers_;
  SetupFindings& findings_;
};

}  // namespace

void takeCheckedAnswers(const CommandLine& commandLine, CheckedAnswers& answers,
                        SetupFindings& findings) {
  // Options count from 1. The flag is set before the values are taken, so a value that is then
  // refused still counts as given.
  for (std::size_t n = 1; n <= commandLine.optionCount(); ++n) {
    if (isPresetOption(commandLine.optionName(n))) answers.given = true;
  }
  FoundRefusals refusals(answers, findings);
  if (answers.given) takePresetOptions(commandLine, answers.preset, refusals);
}

bool settleCheckedForm(CheckedAnswers& answers, std::size_t count, const PathText& listPath,
                       bool listReadable, SetupFindings& findings) {
  if (answers.toldAgainst() == nullptr) return false;
  if (!answers.preset.formGiven) {
    // An empty list offers no menu, so there is no question to count.
    if (count == 0) return false;
    findings.note(listPath.view(), 0, {"question: the form menu (--form answers it)"});
    ++answers.questions;
    return false;
  }
  FoundRefusals refusals(answers, findings);
  if (!listReadable) {
    // Told among the findings already; read again, it would be told on the console.
    refuseFormList(answers.preset, listPath, refusals);
    return false;
  }
  SelectTable lists;
  return settlePresetForm(answers.preset, lists, refusals);
}

void tellNothingAsked(const CheckedAnswers& answers, std::size_t templatesRead,
                      SetupFindings& findings) {
  // With no template read, a count of zero questions would prove nothing.
  if (answers.toldAgainst() == nullptr || answers.questions > 0 || templatesRead == 0) return;
  findings.note("questions left", 0, {"none: a run with these answers asks nothing"});
}
