#pragma once

// The one-shot hand-off file "zorek.cmd" in the current directory: its first two lines preset
// To and Subject for this run, and it is deleted once read.
void readHandOff();
