/*
 * Keeps one process-wide hook for flushing output.
 */
#include "base/pending_output.h"

namespace {
PendingOutputWriter pendingOutputWriter = nullptr;
}  // namespace

// A later call replaces the writer; null removes it.
void setPendingOutputWriter(PendingOutputWriter writer) {
  pendingOutputWriter = writer;
}

void writePendingOutput() {
  if (pendingOutputWriter != nullptr) pendingOutputWriter();
}
