/* Fault injection for zorek runs: an LD_PRELOAD library that makes chosen calls of the C
 * library's file and console operations fail, come out short, raise a signal, or wait.
 *
 * FAULT_PLAN  comma-separated steps  OP:N[+]:ACTION
 *   OP      open      open, open64, openat, openat64, creat, creat64 (and their _2 forms)
 *           mkostemp  mkostemp, mkostemp64, mkstemp, mkstemp64 (the open inside them is
 *                     internal to the C library and cannot be reached, so the call fails)
 *           read, write (and pwrite), close, fsync (and fdatasync), copy_file_range, flock,
 *           ftruncate (and ftruncate64)
 *           ficlone   ioctl FICLONE (other ioctls pass uncounted)
 *                     calls on descriptors 3 and up only: the run's files and directories
 *           unlink    unlink, unlinkat, remove
 *           rename    rename, renameat, renameat2
 *           link      link, linkat
 *           conread   read on descriptor 0 (the keyboard)
 *           conwrite  write on descriptors 1 and 2 (the console)
 *           poll      poll (the wait for a key)
 *           Calls by path are all counted. The standard descriptors count only as conread
 *           and conwrite, so a file operation's numbers do not move with console traffic.
 *   N       the call number of OP, counted from 1 over the calls made after this library's
 *           constructor ran (nothing the loader does is counted); "N+" applies the step to
 *           call N and to every later call of OP
 *   ACTION  EIO, ENOSPC, EACCES, EXDEV, EOPNOTSUPP, ... or a number: the call fails with
 *                   that errno, doing nothing (close still releases the descriptor, as
 *                   Linux does)
 *           short   write, conwrite, copy_file_range: the call takes half the bytes (none
 *                   of a 1-byte write); with "N+" the later calls fail with ENOSPC, as on a
 *                   disk that filled up
 *           SIGINT, SIGTERM, SIGHUP, SIGKILL, ... or sig=NUMBER: the signal is sent to the
 *                   process just before the call, which then goes ahead
 *           pause=MS  writes "OP N\n" to descriptor FAULT_NOTIFY_FD, then sleeps up to MS
 *                   milliseconds (a signal cuts the sleep short), then makes the call
 *           delay=US  sleeps US microseconds before the call
 *   Steps that meet at one call are taken in order; a plan that does not parse ends the
 *   process with exit code 125 before main.
 * FAULT_LOG   a file that gets one line per counted call ("OP N target [bytes|flags=0x..]")
 *             and one per step taken ("! OP N ACTION"); written by raw system calls, so it
 *             is never counted, faulted, or mixed into standard output.
 */
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

enum Op {
  OP_OPEN,
  OP_MKOSTEMP,
  OP_READ,
  OP_WRITE,
  OP_CLOSE,
  OP_FSYNC,
  OP_COPY_FILE_RANGE,
  OP_FICLONE,
  OP_FLOCK,
  OP_UNLINK,
  OP_RENAME,
  OP_CONREAD,
  OP_CONWRITE,
  OP_POLL,
  OP_LINK,
  OP_FTRUNCATE,
  OP_COUNT
};

static const char* const opNames[OP_COUNT] = {
    "open",    "mkostemp", "read",   "write",  "close",   "fsync",    "copy_file_range",
    "ficlone", "flock",    "unlink", "rename", "conread", "conwrite", "poll", "link",
    "ftruncate"};

enum Action { ACT_ERRNO, ACT_SHORT, ACT_SIGNAL, ACT_PAUSE, ACT_DELAY };

struct Step {
  enum Op op;
  unsigned long call;
  int onward;
  enum Action action;
  long value;
  char text[24];
};

#define MAX_STEPS 32

static struct Step steps[MAX_STEPS];
static int stepCount;
static unsigned long calls[OP_COUNT];
static int armed;
static int logDescriptor = -1;
static int notifyDescriptor = -1;

/* The real functions, looked up on first use. */
#define REAL(name, type)                          \
  static type real_##name;                        \
  if (real_##name == NULL) {                      \
    void* symbol = dlsym(RTLD_NEXT, #name);       \
    memcpy(&real_##name, &symbol, sizeof symbol); \
  }

/* --- Reporting, by raw system calls so that it is never counted or faulted. */

static void rawWrite(int descriptor, const char* text, size_t length) {
  while (length > 0) {
    long put = syscall(SYS_write, descriptor, text, length);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    text += put;
    length -= (size_t)put;
  }
}

static void logLine(const char* format, ...) {
  char line[1024];
  va_list arguments;
  int length;
  if (logDescriptor < 0) return;
  va_start(arguments, format);
  length = vsnprintf(line, sizeof line - 1, format, arguments);
  va_end(arguments);
  if (length < 0) return;
  if ((size_t)length > sizeof line - 2) length = (int)(sizeof line - 2);
  line[length] = '\n';
  rawWrite(logDescriptor, line, (size_t)length + 1);
}

static const char* descriptorTarget(int descriptor, char* buffer, size_t size) {
  char link[64];
  long length;
  snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  length = syscall(SYS_readlink, link, buffer, size - 1);
  if (length < 0) length = 0;
  buffer[length] = '\0';
  return buffer;
}

/* --- The plan. */

static int errnoByName(const char* name, long* value) {
  static const struct {
    const char* name;
    int value;
  } known[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC},         {"EACCES", EACCES},
               {"EPERM", EPERM},   {"EROFS", EROFS},           {"EDQUOT", EDQUOT},
               {"EINTR", EINTR},   {"ENOENT", ENOENT},         {"EMFILE", EMFILE},
               {"EBADF", EBADF},   {"EPIPE", EPIPE},           {"ENXIO", ENXIO},
               {"EISDIR", EISDIR}, {"ENOTDIR", ENOTDIR},       {"EAGAIN", EAGAIN},
               {"EXDEV", EXDEV},   {"EOPNOTSUPP", EOPNOTSUPP}, {"EINVAL", EINVAL},
               {"ENOSYS", ENOSYS}, {"ENOTTY", ENOTTY},         {"ETXTBSY", ETXTBSY},
               {"EFBIG", EFBIG}};
  size_t i;
  for (i = 0; i < sizeof known / sizeof known[0]; ++i) {
    if (strcmp(known[i].name, name) == 0) {
      *value = known[i].value;
      return 1;
    }
  }
  return 0;
}

static int signalByName(const char* name, long* value) {
  static const struct {
    const char* name;
    int value;
  } known[] = {{"SIGINT", SIGINT},   {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},
               {"SIGKILL", SIGKILL}, {"SIGQUIT", SIGQUIT}, {"SIGPIPE", SIGPIPE}};
  size_t i;
  for (i = 0; i < sizeof known / sizeof known[0]; ++i) {
    if (strcmp(known[i].name, name) == 0) {
      *value = known[i].value;
      return 1;
    }
  }
  return 0;
}

/* A plan that does not parse must not pass silently as a clean run. */
static void badPlan(const char* step) {
  static const char prefix[] = "fault_shim: bad FAULT_PLAN step: ";
  rawWrite(2, prefix, sizeof prefix - 1);
  rawWrite(2, step, strlen(step));
  rawWrite(2, "\n", 1);
  syscall(SYS_exit_group, 125);
}

static void parseStep(char* text) {
  struct Step* step;
  char* opText = text;
  char* callText = strchr(text, ':');
  char* actionText;
  char* end;
  int i;
  if (stepCount == MAX_STEPS || callText == NULL) badPlan(text);
  *callText++ = '\0';
  actionText = strchr(callText, ':');
  if (actionText == NULL) badPlan(text);
  *actionText++ = '\0';
  step = &steps[stepCount];
  memset(step, 0, sizeof *step);
  for (i = 0; i < OP_COUNT; ++i) {
    if (strcmp(opNames[i], opText) == 0) break;
  }
  if (i == OP_COUNT) badPlan(opText);
  step->op = (enum Op)i;
  step->call = strtoul(callText, &end, 10);
  if (end == callText || step->call == 0) badPlan(callText);
  if (*end == '+') {
    step->onward = 1;
    ++end;
  }
  if (*end != '\0') badPlan(callText);
  snprintf(step->text, sizeof step->text, "%s", actionText);
  if (strcmp(actionText, "short") == 0) {
    step->action = ACT_SHORT;
  } else if (strncmp(actionText, "pause=", 6) == 0) {
    step->action = ACT_PAUSE;
    step->value = strtol(actionText + 6, NULL, 10);
  } else if (strncmp(actionText, "delay=", 6) == 0) {
    step->action = ACT_DELAY;
    step->value = strtol(actionText + 6, NULL, 10);
  } else if (strncmp(actionText, "sig=", 4) == 0) {
    step->action = ACT_SIGNAL;
    step->value = strtol(actionText + 4, NULL, 10);
  } else if (signalByName(actionText, &step->value)) {
    step->action = ACT_SIGNAL;
  } else if (errnoByName(actionText, &step->value)) {
    step->action = ACT_ERRNO;
  } else if (actionText[0] >= '0' && actionText[0] <= '9') {
    step->action = ACT_ERRNO;
    step->value = strtol(actionText, NULL, 10);
  } else {
    badPlan(actionText);
  }
  ++stepCount;
}

__attribute__((constructor)) static void armShim(void) {
  const char* plan = getenv("FAULT_PLAN");
  const char* logPath = getenv("FAULT_LOG");
  const char* notify = getenv("FAULT_NOTIFY_FD");
  if (plan != NULL && plan[0] != '\0') {
    char copy[2048];
    char* next;
    char* step;
    snprintf(copy, sizeof copy, "%s", plan);
    for (step = strtok_r(copy, ",", &next); step != NULL; step = strtok_r(NULL, ",", &next)) {
      parseStep(step);
    }
  }
  if (logPath != NULL && logPath[0] != '\0') {
    long descriptor =
        syscall(SYS_openat, AT_FDCWD, logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
      /* Kept out of the low numbers, where the program's own files would go. */
      long high = syscall(SYS_fcntl, (int)descriptor, F_DUPFD_CLOEXEC, 900);
      if (high >= 0) {
        syscall(SYS_close, (int)descriptor);
        descriptor = high;
      }
      logDescriptor = (int)descriptor;
    }
  }
  if (notify != NULL && notify[0] != '\0') notifyDescriptor = atoi(notify);
  armed = 1;
}

static void sleepFor(long microseconds) {
  struct timespec wait;
  wait.tv_sec = microseconds / 1000000;
  wait.tv_nsec = (microseconds % 1000000) * 1000;
  /* A signal ends the sleep: the program's handlers are installed without SA_RESTART. */
  nanosleep(&wait, NULL);
}

/* What a counted call is to do, once its delays, pauses and signals are over. */
struct Verdict {
  int fail; /* fail with errno `error` */
  int error;
  int shorten; /* take half the bytes */
};

/* `detail` is logged after the target: a byte count, open flags, or nothing. */
static struct Verdict takeCall(enum Op op, const char* target, const char* detail) {
  struct Verdict verdict = {0, 0, 0};
  unsigned long number;
  int i;
  if (!armed) return verdict;
  number = ++calls[op];
  logLine("%s %lu %s%s%s", opNames[op], number, target, detail[0] != '\0' ? " " : "", detail);
  for (i = 0; i < stepCount; ++i) {
    struct Step* step = &steps[i];
    int applies = step->op == op && (number == step->call || (step->onward && number > step->call));
    if (!applies) continue;
    switch (step->action) {
      case ACT_DELAY:
        sleepFor(step->value);
        break;
      case ACT_PAUSE: {
        char line[64];
        int length = snprintf(line, sizeof line, "%s %lu\n", opNames[op], number);
        logLine("! %s %lu %s", opNames[op], number, step->text);
        if (notifyDescriptor >= 0 && length > 0) rawWrite(notifyDescriptor, line, (size_t)length);
        sleepFor(step->value * 1000);
        break;
      }
      case ACT_SIGNAL:
        logLine("! %s %lu %s", opNames[op], number, step->text);
        syscall(SYS_kill, getpid(), (int)step->value);
        break;
      case ACT_SHORT:
        logLine("! %s %lu %s", opNames[op], number, step->text);
        if (number == step->call) {
          verdict.shorten = 1;
        } else {
          verdict.fail = 1;
          verdict.error = ENOSPC;
        }
        break;
      case ACT_ERRNO:
        logLine("! %s %lu %s", opNames[op], number, step->text);
        verdict.fail = 1;
        verdict.error = (int)step->value;
        break;
    }
  }
  return verdict;
}

static struct Verdict takeDescriptorCall(enum Op op, int descriptor, const char* detail) {
  char target[512];
  return takeCall(op, descriptorTarget(descriptor, target, sizeof target), detail);
}

static struct Verdict takeTransfer(enum Op op, int descriptor, size_t count) {
  char detail[32];
  snprintf(detail, sizeof detail, "%zu", count);
  if (op == OP_CONREAD || op == OP_CONWRITE) {
    return takeCall(op, descriptor == 0 ? "stdin" : descriptor == 1 ? "stdout" : "stderr", detail);
  }
  return takeDescriptorCall(op, descriptor, detail);
}

static struct Verdict takeOpen(const char* path, int flags) {
  char detail[32];
  snprintf(detail, sizeof detail, "flags=%#x", (unsigned)flags);
  return takeCall(OP_OPEN, path, detail);
}

static int failWith(int error) {
  errno = error;
  return -1;
}

/* --- open */

typedef int (*OpenFunction)(const char*, int, ...);
typedef int (*OpenAtFunction)(int, const char*, int, ...);

static int needsMode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

/* The mode comes after the flags only when the call may create a file. */
#define TAKE_MODE(flags, mode)                          \
  do {                                                  \
    if (needsMode(flags)) {                             \
      va_list arguments;                                \
      va_start(arguments, flags);                       \
      (mode) = (mode_t)va_arg(arguments, unsigned int); \
      va_end(arguments);                                \
    }                                                   \
  } while (0)

/* True (with errno set) when the plan makes this open fail. */
static int openFails(const char* path, int flags) {
  struct Verdict verdict = takeOpen(path, flags);
  if (verdict.fail) errno = verdict.error;
  return verdict.fail;
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  REAL(open, OpenFunction);
  TAKE_MODE(flags, mode);
  return openFails(path, flags) ? -1 : real_open(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  REAL(open64, OpenFunction);
  TAKE_MODE(flags, mode);
  return openFails(path, flags) ? -1 : real_open64(path, flags, mode);
}

/* A name relative to a directory's descriptor is logged and matched with that directory's
   name before it, so that an open in a held directory reads as the same file by its path. */
static int openAtFails(int directory, const char* path, int flags) {
  char full[4096];
  size_t length;
  if (directory == AT_FDCWD || path[0] == '/') return openFails(path, flags);
  descriptorTarget(directory, full, sizeof full);
  length = strlen(full);
  if (length == 0) return openFails(path, flags);
  snprintf(full + length, sizeof full - length, "%s%s", full[length - 1] == '/' ? "" : "/",
           path);
  return openFails(full, flags);
}

int openat(int directory, const char* path, int flags, ...) {
  mode_t mode = 0;
  REAL(openat, OpenAtFunction);
  TAKE_MODE(flags, mode);
  return openAtFails(directory, path, flags) ? -1 : real_openat(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  mode_t mode = 0;
  REAL(openat64, OpenAtFunction);
  TAKE_MODE(flags, mode);
  return openAtFails(directory, path, flags) ? -1 : real_openat64(directory, path, flags, mode);
}

/* The checked forms that fortified callers use; they never create. */
int __open_2(const char* path, int flags);
int __open_2(const char* path, int flags) {
  return open(path, flags);
}

int __open64_2(const char* path, int flags);
int __open64_2(const char* path, int flags) {
  return open64(path, flags);
}

int __openat_2(int directory, const char* path, int flags);
int __openat_2(int directory, const char* path, int flags) {
  return openat(directory, path, flags);
}

int creat(const char* path, mode_t mode) {
  return open(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

int creat64(const char* path, mode_t mode) {
  return open64(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

/* --- mkostemp */

typedef int (*MkostempFunction)(char*, int);
typedef int (*MkstempFunction)(char*);

/* True (with errno set) when the plan makes this temp-file creation fail. */
static int makeTempFails(const char* pattern) {
  struct Verdict verdict = takeCall(OP_MKOSTEMP, pattern, "");
  if (verdict.fail) errno = verdict.error;
  return verdict.fail;
}

int mkostemp(char* pattern, int flags) {
  REAL(mkostemp, MkostempFunction);
  return makeTempFails(pattern) ? -1 : real_mkostemp(pattern, flags);
}

int mkostemp64(char* pattern, int flags) {
  REAL(mkostemp64, MkostempFunction);
  return makeTempFails(pattern) ? -1 : real_mkostemp64(pattern, flags);
}

int mkstemp(char* pattern) {
  REAL(mkstemp, MkstempFunction);
  return makeTempFails(pattern) ? -1 : real_mkstemp(pattern);
}

int mkstemp64(char* pattern) {
  REAL(mkstemp64, MkstempFunction);
  return makeTempFails(pattern) ? -1 : real_mkstemp64(pattern);
}

/* --- read, write */

typedef ssize_t (*ReadFunction)(int, void*, size_t);
typedef ssize_t (*WriteFunction)(int, const void*, size_t);

ssize_t read(int descriptor, void* buffer, size_t count) {
  struct Verdict verdict = {0, 0, 0};
  REAL(read, ReadFunction);
  if (descriptor > 2) {
    verdict = takeTransfer(OP_READ, descriptor, count);
  } else if (descriptor == 0) {
    verdict = takeTransfer(OP_CONREAD, descriptor, count);
  }
  if (verdict.fail) return failWith(verdict.error);
  return real_read(descriptor, buffer, count);
}

ssize_t write(int descriptor, const void* buffer, size_t count) {
  struct Verdict verdict;
  REAL(write, WriteFunction);
  verdict = takeTransfer(descriptor > 2 ? OP_WRITE : OP_CONWRITE, descriptor, count);
  if (verdict.fail) return failWith(verdict.error);
  if (verdict.shorten) {
    if (count < 2) return 0;
    count /= 2;
  }
  return real_write(descriptor, buffer, count);
}

typedef ssize_t (*PwriteFunction)(int, const void*, size_t, off_t);

ssize_t pwrite(int descriptor, const void* buffer, size_t count, off_t offset) {
  struct Verdict verdict;
  REAL(pwrite, PwriteFunction);
  verdict = takeTransfer(descriptor > 2 ? OP_WRITE : OP_CONWRITE, descriptor, count);
  if (verdict.fail) return failWith(verdict.error);
  if (verdict.shorten) {
    if (count < 2) return 0;
    count /= 2;
  }
  return real_pwrite(descriptor, buffer, count, offset);
}

ssize_t pwrite64(int descriptor, const void* buffer, size_t count, off_t offset) {
  return pwrite(descriptor, buffer, count, offset);
}

/* --- close, fsync, ftruncate, copy_file_range, flock */

typedef int (*DescriptorFunction)(int);
typedef int (*FlockFunction)(int, int);
typedef int (*FtruncateFunction)(int, off_t);
typedef ssize_t (*CopyFileRangeFunction)(int, off_t*, int, off_t*, size_t, unsigned int);

int close(int descriptor) {
  struct Verdict verdict = {0, 0, 0};
  int result;
  REAL(close, DescriptorFunction);
  if (descriptor > 2) verdict = takeDescriptorCall(OP_CLOSE, descriptor, "");
  result = real_close(descriptor);
  /* Linux releases the descriptor even when close reports an error. */
  if (verdict.fail) return failWith(verdict.error);
  return result;
}

int fsync(int descriptor) {
  struct Verdict verdict = {0, 0, 0};
  REAL(fsync, DescriptorFunction);
  if (descriptor > 2) verdict = takeDescriptorCall(OP_FSYNC, descriptor, "");
  if (verdict.fail) return failWith(verdict.error);
  return real_fsync(descriptor);
}

int fdatasync(int descriptor) {
  struct Verdict verdict = {0, 0, 0};
  REAL(fdatasync, DescriptorFunction);
  if (descriptor > 2) verdict = takeDescriptorCall(OP_FSYNC, descriptor, "");
  if (verdict.fail) return failWith(verdict.error);
  return real_fdatasync(descriptor);
}

int ftruncate(int descriptor, off_t length) {
  struct Verdict verdict = {0, 0, 0};
  REAL(ftruncate, FtruncateFunction);
  if (descriptor > 2) verdict = takeDescriptorCall(OP_FTRUNCATE, descriptor, "");
  if (verdict.fail) return failWith(verdict.error);
  return real_ftruncate(descriptor, length);
}

int ftruncate64(int descriptor, off64_t length) {
  return ftruncate(descriptor, length);
}

ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset, size_t count,
                        unsigned int flags) {
  struct Verdict verdict;
  REAL(copy_file_range, CopyFileRangeFunction);
  verdict = takeTransfer(OP_COPY_FILE_RANGE, out, count);
  if (verdict.fail) return failWith(verdict.error);
  if (verdict.shorten) {
    if (count < 2) return 0;
    count /= 2;
  }
  return real_copy_file_range(in, inOffset, out, outOffset, count, flags);
}

typedef int (*IoctlFunction)(int, unsigned long, ...);

int ioctl(int descriptor, unsigned long request, ...) {
  struct Verdict verdict = {0, 0, 0};
  va_list arguments;
  void* argument;
  REAL(ioctl, IoctlFunction);
  va_start(arguments, request);
  argument = va_arg(arguments, void*);
  va_end(arguments);
  if (request == FICLONE && descriptor > 2)
    verdict = takeDescriptorCall(OP_FICLONE, descriptor, "");
  if (verdict.fail) return failWith(verdict.error);
  return real_ioctl(descriptor, request, argument);
}

int flock(int descriptor, int operation) {
  struct Verdict verdict = {0, 0, 0};
  REAL(flock, FlockFunction);
  if (descriptor > 2) verdict = takeDescriptorCall(OP_FLOCK, descriptor, "");
  if (verdict.fail) return failWith(verdict.error);
  return real_flock(descriptor, operation);
}

/* --- poll */

typedef int (*PollFunction)(struct pollfd*, nfds_t, int);

int poll(struct pollfd* descriptors, nfds_t count, int timeout) {
  struct Verdict verdict;
  REAL(poll, PollFunction);
  verdict = takeCall(OP_POLL, "poll", "");
  if (verdict.fail) return failWith(verdict.error);
  return real_poll(descriptors, count, timeout);
}

/* --- unlink, rename */

typedef int (*PathFunction)(const char*);
typedef int (*UnlinkAtFunction)(int, const char*, int);
typedef int (*RenameFunction)(const char*, const char*);
typedef int (*RenameAtFunction)(int, const char*, int, const char*);
typedef int (*RenameAt2Function)(int, const char*, int, const char*, unsigned int);

int unlink(const char* path) {
  struct Verdict verdict;
  REAL(unlink, PathFunction);
  verdict = takeCall(OP_UNLINK, path, "");
  if (verdict.fail) return failWith(verdict.error);
  return real_unlink(path);
}

int unlinkat(int directory, const char* path, int flags) {
  struct Verdict verdict;
  REAL(unlinkat, UnlinkAtFunction);
  verdict = takeCall(OP_UNLINK, path, "");
  if (verdict.fail) return failWith(verdict.error);
  return real_unlinkat(directory, path, flags);
}

int remove(const char* path) {
  struct Verdict verdict;
  REAL(remove, PathFunction);
  verdict = takeCall(OP_UNLINK, path, "");
  if (verdict.fail) return failWith(verdict.error);
  return real_remove(path);
}

/* A call on two names: the log and the plan see "from -> to". */
static struct Verdict takePair(enum Op op, const char* from, const char* to) {
  char target[1024];
  snprintf(target, sizeof target, "%s -> %s", from, to);
  return takeCall(op, target, "");
}

static struct Verdict takeRename(const char* from, const char* to) {
  return takePair(OP_RENAME, from, to);
}

int rename(const char* from, const char* to) {
  struct Verdict verdict;
  REAL(rename, RenameFunction);
  verdict = takeRename(from, to);
  if (verdict.fail) return failWith(verdict.error);
  return real_rename(from, to);
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  struct Verdict verdict;
  REAL(renameat, RenameAtFunction);
  verdict = takeRename(from, to);
  if (verdict.fail) return failWith(verdict.error);
  return real_renameat(fromDirectory, from, toDirectory, to);
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to,
              unsigned int flags) {
  struct Verdict verdict;
  REAL(renameat2, RenameAt2Function);
  verdict = takeRename(from, to);
  if (verdict.fail) return failWith(verdict.error);
  return real_renameat2(fromDirectory, from, toDirectory, to, flags);
}

/* --- link */

typedef int (*LinkFunction)(const char*, const char*);
typedef int (*LinkAtFunction)(int, const char*, int, const char*, int);

static struct Verdict takeLink(const char* from, const char* to) {
  return takePair(OP_LINK, from, to);
}

int link(const char* from, const char* to) {
  struct Verdict verdict;
  REAL(link, LinkFunction);
  verdict = takeLink(from, to);
  if (verdict.fail) return failWith(verdict.error);
  return real_link(from, to);
}

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
  struct Verdict verdict;
  REAL(linkat, LinkAtFunction);
  verdict = takeLink(from, to);
  if (verdict.fail) return failWith(verdict.error);
  return real_linkat(fromDirectory, from, toDirectory, to, flags);
}
