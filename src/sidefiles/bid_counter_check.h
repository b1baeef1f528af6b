#pragma once

#include "base/setup_findings.h"

// The counter "zorek.bid" in ZOENV, looked at as a `$B` would use it but neither drawn from nor
// written: one that cannot be read, or that a run could not write or create (its bits, this
// user's access, its directory), a link not to be followed, to no file or to another user's
// file, or no regular file is an error; a line that is no plain number is a warning.
void checkBidCounter(SetupFindings& findings);
