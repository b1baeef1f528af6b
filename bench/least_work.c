/* The least work an in-place run of zorek needs with the same guarantees, in one process:
 * the baseline of bench/run's row "against the least work".
 *
 *   least_work BODY
 *
 * with ZOENV and ZOTMP naming directories (ending in '/'), as zorek takes them. Like zorek it
 * locks the body, reads and removes the hand-off file zorek.cmd of the current directory,
 * reads the template ZOREK.ENV, copies the body to a new private file beside Zorek.Tmp and
 * flushes it, writes and flushes the note that names the body, makes Zorek.Tmp a second name
 * of the copy and flushes the directory, draws the counter zorek.bid under a lock on its
 * directory (a new file flushed, renamed over it, the directory flushed), writes the message
 * over the body (the template's bytes, then the body's), records it in the note and flushes
 * the note, flushes the message, and removes the note and the copy's own name. Nothing is
 * expanded and nothing is asked: the template's bytes stand in for the header zorek writes.
 * Every call is checked; a failure ends the program with 1.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static void fail(const char* what) {
  fprintf(stderr, "least_work: %s: %s\n", what, strerror(errno));
  exit(1);
}

static void check(int ok, const char* what) {
  if (!ok) fail(what);
}

static void put(int fd, const void* bytes, size_t count, const char* what) {
  const char* at = bytes;
  while (count > 0) {
    ssize_t done = write(fd, at, count);
    check(done > 0, what);
    at += done;
    count -= (size_t)done;
  }
}

/* Up to `size` bytes of `path`; the count read. */
static size_t slurp(const char* path, char* buffer, size_t size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  check(fd >= 0, path);
  ssize_t got = read(fd, buffer, size);
  check(got >= 0, path);
  check(close(fd) == 0, path);
  return (size_t)got;
}

static void flushDirectory(const char* directory) {
  int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  check(fd >= 0 && fsync(fd) == 0 && close(fd) == 0, directory);
}

/* Reads the counter, writes the next number to a new file, flushes it and renames it over the
 * counter, then flushes the directory; all under a lock on the directory. */
static void drawCounter(const char* env) {
  char path[4096];
  char fresh[4200];
  char text[32];
  snprintf(path, sizeof path, "%szorek.bid", env);
  snprintf(fresh, sizeof fresh, "%s.XXXXXX", path);
  int lock = open(env, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  check(lock >= 0 && flock(lock, LOCK_EX) == 0, env);
  size_t got = slurp(path, text, sizeof text - 1);
  text[got] = '\0';
  int next = (atoi(text) + 1) % 10000;
  int fd = mkostemp(fresh, O_CLOEXEC);
  check(fd >= 0 && fchmod(fd, 0644) == 0, fresh);
  int length = snprintf(text, sizeof text, "%d\r\n", next);
  put(fd, text, (size_t)length, fresh);
  check(fdatasync(fd) == 0 && close(fd) == 0, fresh);
  check(rename(fresh, path) == 0, path);
  flushDirectory(env);
  check(flock(lock, LOCK_UN) == 0 && close(lock) == 0, env);
}

int main(int argc, char** argv) {
  static char template[64 * 1024];
  static char body[1 << 20];
  const char* env = getenv("ZOENV");
  const char* tmp = getenv("ZOTMP");
  if (argc != 2 || env == NULL || tmp == NULL) {
    fprintf(stderr, "usage: ZOENV=DIR/ ZOTMP=DIR/ least_work BODY\n");
    return 1;
  }
  const char* name = argv[1];
  int input = open(name, O_RDWR | O_CLOEXEC);
  check(input >= 0 && flock(input, LOCK_EX | LOCK_NB) == 0, name);

  char handOff[1024];
  slurp("zorek.cmd", handOff, sizeof handOff);
  check(unlink("zorek.cmd") == 0, "zorek.cmd");
  char path[4096];
  snprintf(path, sizeof path, "%sZOREK.ENV", env);
  size_t templateSize = slurp(path, template, sizeof template);

  /* The copy: new, private, locked, flushed. */
  char copy[4096];
  snprintf(copy, sizeof copy, "%sZorek.Tmp.XXXXXX", tmp);
  int kept = mkostemp(copy, O_CLOEXEC);
  check(kept >= 0 && flock(kept, LOCK_EX | LOCK_NB) == 0, copy);
  struct stat info;
  check(fstat(input, &info) == 0, name);
  for (off_t left = info.st_size; left > 0;) {
    ssize_t moved = copy_file_range(input, NULL, kept, NULL, (size_t)left, 0);
    check(moved > 0, copy);
    left -= moved;
  }
  check(fdatasync(kept) == 0, copy);

  /* The note: the body's name and size, flushed before the body is touched. */
  char note[4200];
  char line[4200];
  snprintf(note, sizeof note, "%s.for", copy);
  int noted = open(note, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  check(noted >= 0, note);
  char cwd[4096];
  check(getcwd(cwd, sizeof cwd) != NULL, "getcwd");
  int length = snprintf(line, sizeof line, "%s/%s\n%lld\n", cwd, name, (long long)info.st_size);
  put(noted, line, (size_t)length, note);
  check(fdatasync(noted) == 0, note);

  /* Zorek.Tmp: a second name of the copy, made under a name of its own and renamed over. */
  char second[4200];
  char temp[4096];
  char self[64];
  snprintf(second, sizeof second, "%s.t", copy);
  snprintf(temp, sizeof temp, "%sZorek.Tmp", tmp);
  snprintf(self, sizeof self, "/proc/self/fd/%d", kept);
  check(linkat(AT_FDCWD, self, AT_FDCWD, second, AT_SYMLINK_FOLLOW) == 0, second);
  check(rename(second, temp) == 0, temp);
  flushDirectory(tmp);

  drawCounter(env);

  /* The message, over the body; the body read back from the copy. */
  int output = open(name, O_WRONLY | O_CLOEXEC);
  check(output >= 0, name);
  ssize_t got = pread(kept, body, sizeof body, 0);
  check(got >= 0, copy);
  put(output, template, templateSize, name);
  put(output, body, (size_t)got, name);
  off_t end = (off_t)templateSize + got;
  check(ftruncate(output, end) == 0, name);
  length = snprintf(line, sizeof line, "%lld 00000000 0001\n", (long long)end);
  put(noted, line, (size_t)length, note);
  check(fdatasync(noted) == 0, note);
  check(fdatasync(output) == 0 && close(output) == 0, name);

  check(close(noted) == 0 && unlink(note) == 0, note);
  check(unlink(copy) == 0 && close(kept) == 0, copy);
  put(1, "Zorek Done\r\n", 12, "standard output");
  check(close(input) == 0, name);
  return 0;
}
