#include "expand/prompted_fields.h"

#include "console/console.h"
#include "console/console_input.h"
#include "console/screen_safe_text.h"
#include "sidefiles/select_lists.h"
#include "sidefiles/select_menus.h"

bool askTo(Answers& answers, SelectTable& lists, TextWriter& output) {
  if (!answers.toKnown) {
    answers.to.assign("?");
    while (answers.to.equals("?")) {
      readLine(answers.to, "To     :");
      console().writeLineEnd();
      // "?" opens the address menu; a missing or empty list, or CANCEL, leaves "?" and the
      // question comes again.
      if (answers.to.equals("?")) {
        std::size_t count = 0;
        if (!readIdList(lists, count)) return false;
        if (count != 0) answers.to.assign(lists.rows[selectId(lists, count)].value.view());
      }
    }
    answers.toKnown = true;
  }
  output.write(answers.to.view());
  return true;
}

void askSubject(Answers& answers, TextWriter& output) {
  if (!answers.subjectKnown) {
    readLine(answers.subject, "Subject:");
    console().writeLineEnd();
    answers.subjectKnown = true;
  }
  output.write(answers.subject.view());
}

bool askPostScript(Answers& answers, TextWriter& output) {
  const PresetAnswers::Text* given = answers.preset.postScriptFor(answers.postScriptsAnswered++);
  if (given != nullptr) {
    // Given on the command line: one line in the hand-off's words in place of the question.
    answers.postScript.assign(given->view());
    console().writeLine("PostScript <= ",
                        ScreenSafeText(given->view(), ScreenTextKind::kForeign).view());
  } else {
    console().writeLine("Please Input PostScript");
    readLine(answers.postScript, ">");
    console().writeLineEnd();
  }
  output.write(answers.postScript.view());
  return !answers.postScript.empty();
}
