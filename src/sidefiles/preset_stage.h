#pragma once

#include "sidefiles/answers.h"

// Before the hand-off file: the To and Subject given on the command line are known from now
// on, so no question asks for them and the hand-off file's lines give way to them.
void takePresetAnswers(Answers& answers);
// After a hand-off stage that found no file: the lines a hand-off shows ("To      <= ..."),
// for what was given, so that a log of the run tells what it used.
void showPresetAnswers(const Answers& answers);
