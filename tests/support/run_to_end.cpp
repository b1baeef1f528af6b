/*
 * Runs a body in a forked copy of the process and carries its result back through a pipe. The
 * child finishes in endInChild(), set as the exit function before the body starts, or by returning
 * from the body. Both ways go through sendEnding(), which writes a mark, then the console, the
 * note and a text for each path. The parent must take them off in that same order.
 */
#include "support/run_to_end.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/run_end.h"

namespace {

// The child's side: what to send, and where.
FakeFileSystem* endingFiles = nullptr;
std::vector<std::string> endingPaths;
std::function<std::string()> endingHook;
int endingChannel = -1;

void putText(std::string& message, const std::string& text) {
  // The length goes first, so the text may hold any byte, colons included: "a:b" is sent as 3:a:b.
  message += std::to_string(text.size());
  message += ':';
  message += text;
}

std::string takeText(std::string& message) {
  std::size_t colon = message.find(':');
  std::size_t size = std::stoul(message.substr(0, colon));
  std::string text = message.substr(colon + 1, size);
  message.erase(0, colon + 1 + size);
  return text;
}

// 'E' when the run ended, 'R' when the body returned.
void sendEnding(char mark) {
  // Taken out first: should the hook itself end the run, the ending is sent without it.
  std::function<std::string()> hook = std::move(endingHook);
  endingHook = nullptr;
  std::string note = hook ? hook() : std::string();
  std::string message(1, mark);
  putText(message, endingFiles->standardOutput());
  putText(message, note);
  for (const std::string& path : endingPaths) {
    // The sign tells an existing empty file, sent as "+", from one that is gone, sent as "-".
    putText(message, endingFiles->exists(path) ? "+" + endingFiles->contents(path) : "-");
  }
  std::size_t sent = 0;
  while (sent < message.size()) {
    ssize_t put = ::write(endingChannel, message.data() + sent, message.size() - sent);
    if (put <= 0) break;
    sent += static_cast<std::size_t>(put);
  }
}

void endInChild(int exitCode) {
  sendEnding('E');
  ::_exit(exitCode);
}

}  // namespace

Ending runToEnd(FakeFileSystem& files, std::vector<std::string> paths,
                const std::function<void()>& body) {
  return runToEnd(files, std::move(paths), nullptr, body);
}

Ending runToEnd(FakeFileSystem& files, std::vector<std::string> paths,
                const std::function<std::string()>& atEnd, const std::function<void()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) std::abort();
  // Flushed before the fork, or text still in the stdio buffers would be copied into the child and
  // could come out twice.
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    endingFiles = &files;
    endingPaths = paths;
    endingHook = atEnd;
    endingChannel = channel[1];
    setExitFunction(endInChild);
    body();
    sendEnding('R');
    ::_exit(0);
  }
  ::close(channel[1]);
  // Read to the end before waitpid: a child with more to send than the pipe holds would block in
  // write while the parent waited for it.
  std::string message;
  char block[4096];
  for (ssize_t got; (got = ::read(channel[0], block, sizeof block)) > 0;) {
    message.append(block, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  Ending ending;
  if (!WIFEXITED(status) || message.empty()) {
    ADD_FAILURE() << "the child did not end normally, status " << status;
    return ending;
  }
  if (message[0] == 'E') ending.exitCode = WEXITSTATUS(status);
  message.erase(0, 1);
  ending.console = takeText(message);
  ending.note = takeText(message);
  for (const std::string& path : paths) {
    std::string entry = takeText(message);
    if (entry[0] == '+') ending.files[path] = entry.substr(1);
  }
  return ending;
}
