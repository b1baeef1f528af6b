#pragma once

// Writes the output from the env table, row by row. A template error ends the run inside.
void expandEnv();
// The position of a template error on the console: envName, "(", line number, ")  ".
void reportEnvError();
