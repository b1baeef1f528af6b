#include "sidefiles/preset_stage.h"

#include "console/console.h"
#include "console/screen_safe_text.h"

void takePresetAnswers(Answers& answers) {
  const PresetAnswers& preset = answers.preset;
  if (preset.toGiven) {
    answers.to.assign(preset.to.view());
    answers.toKnown = true;
  }
  if (preset.subjectGiven) {
    answers.subject.assign(preset.subject.view());
    answers.subjectKnown = true;
  }
}

void showPresetAnswers(const Answers& answers) {
  // Shown as the hand-off's lines are: the same words, so a log reads the same either way.
  if (answers.preset.toGiven) {
    console().writeLine("To      <= ",
                        ScreenSafeText(answers.to.view(), ScreenTextKind::kForeign).view());
  }
  if (answers.preset.subjectGiven) {
    console().writeLine("Subject <= ",
                        ScreenSafeText(answers.subject.view(), ScreenTextKind::kForeign).view());
  }
}
