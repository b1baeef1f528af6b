#pragma once

// Rejects a missing argument and an input that names the temp file.
bool checkArguments();
// Sets the input and output names and opens the input.
bool openInput();
// Copies the input to the temp file, then opens the copy as text for `$I`; false after the
// failure's message.
bool stageInput();
