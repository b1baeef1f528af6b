#pragma once

// The asked rows of the command table: To and Subject once per run (unless the hand-off file
// gave them), the PostScript at every `$E`.
void askTo();
void askSubject();
void askPostScript();
