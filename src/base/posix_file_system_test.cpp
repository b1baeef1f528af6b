#include "base/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/error_numbers.h"

namespace {

namespace fs = std::filesystem;

// The longest name the system takes, its closing NUL not counted.
constexpr std::size_t kLongest = PATH_MAX - 1;

// Real files in a fresh directory under /tmp.
class PosixFileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zorek-fs-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string at(const std::string& name) const { return dir_ + "/" + name; }

  void put(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }

  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  PosixFileSystem files;
  std::string dir_;
};

TEST_F(PosixFileSystemTest, OwnerWriteBitClearMeansReadOnlyForEveryone) {
  // Group or other write bits do not make a file writable; root is no exception.
  for (mode_t mode : {0444u, 0474u, 0466u, 0555u}) {
    const std::string path = at("locked.txt");
    put(path, "kept", mode);
    FileSystem::Handle handle = FileSystem::kNoHandle;
    EXPECT_EQ(files.openForUpdate(PathText(path), handle), dos::kAccessDenied) << mode;
    EXPECT_EQ(handle, FileSystem::kNoHandle);
    EXPECT_EQ(files.create(PathText(path), handle), dos::kAccessDenied) << mode;
    EXPECT_EQ(handle, FileSystem::kNoHandle);
    EXPECT_EQ(files.remove(PathText(path)), dos::kAccessDenied) << mode;
    EXPECT_EQ(contents(path), "kept");

    ASSERT_EQ(files.openForReading(PathText(path), handle), dos::kOk) << mode;
    char block[8];
    std::size_t got = 0;
    EXPECT_EQ(files.read(handle, block, sizeof block, got), dos::kOk);
    EXPECT_EQ(std::string(block, got), "kept");
    EXPECT_EQ(files.close(handle), dos::kOk);
  }
}

TEST_F(PosixFileSystemTest, AWritableFileOpensForUpdate) {
  const std::string path = at("data.bin");
  put(path, "0123");
  FileSystem::Handle handle = FileSystem::kNoHandle;
  ASSERT_EQ(files.openForUpdate(PathText(path), handle), dos::kOk);
  std::size_t put = 0;
  EXPECT_EQ(files.write(handle, "ab", 2, put), dos::kOk);
  EXPECT_EQ(put, 2u);
  EXPECT_EQ(files.close(handle), dos::kOk);
  EXPECT_EQ(contents(path), "ab23");
  EXPECT_EQ(files.remove(PathText(path)), dos::kOk);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(PosixFileSystemTest, MissingFileIsTwoMissingDirectoryIsThree) {
  put(at("plain.txt"), "x");
  struct Case {
    std::string path;
    int number;
  } cases[] = {
      {at("missing.txt"), dos::kFileNotFound},
      {at("nodir/missing.txt"), dos::kPathNotFound},
      {at("nodir/deeper/missing.txt"), dos::kPathNotFound},
      // A file standing where a directory should be.
      {at("plain.txt/missing.txt"), dos::kPathNotFound},
  };
  for (const Case& c : cases) {
    FileSystem::Handle handle = FileSystem::kNoHandle;
    EXPECT_EQ(files.openForReading(PathText(c.path), handle), c.number) << c.path;
    EXPECT_EQ(files.openForUpdate(PathText(c.path), handle), c.number) << c.path;
    EXPECT_EQ(files.remove(PathText(c.path)), c.number) << c.path;
  }
  FileSystem::Handle handle = FileSystem::kNoHandle;
  EXPECT_EQ(files.create(PathText(at("nodir/new.txt")), handle), dos::kPathNotFound);
  EXPECT_EQ(files.create(PathText(at("plain.txt/new.txt")), handle), dos::kPathNotFound);
  // A directory is no file to write.
  EXPECT_EQ(files.create(PathText(dir_), handle), dos::kAccessDenied);
  EXPECT_EQ(files.openForUpdate(PathText(dir_), handle), dos::kAccessDenied);
}

// Each failure comes back with the number the run shows and the system's own reason for it, which
// the standard-error line gives.
TEST_F(PosixFileSystemTest, FailuresComeWithTheirNumberAndTheSystemsReason) {
  put(at("plain.txt"), "x");
  put(at("locked.txt"), "x", 0444);
  FileSystem::Handle handle = FileSystem::kNoHandle;
  struct Case {
    const char* name;
    FileStatus status;
    int number;
    int reason;
  } cases[] = {
      {"a missing file", files.openForReading(PathText(at("missing.txt")), handle),
       dos::kFileNotFound, ENOENT},
      {"a missing directory", files.openForReading(PathText(at("nodir/x")), handle),
       dos::kPathNotFound, ENOENT},
      {"a file where a directory should be",
       files.openForReading(PathText(at("plain.txt/x")), handle), dos::kPathNotFound, ENOTDIR},
      {"a directory read as a file", files.openForReading(PathText(dir_), handle),
       dos::kAccessDenied, EISDIR},
      {"a read-only file written", files.openForUpdate(PathText(at("locked.txt")), handle),
       dos::kAccessDenied, EACCES},
      {"a name too long", files.openForReading(PathText(std::string(kLongest + 1, 'a')), handle),
       dos::kPathNotFound, ENAMETOOLONG},
      {"a handle that is not open", files.close(1000), dos::kInvalidHandle, EBADF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status.error, c.number) << c.name;
    EXPECT_EQ(c.status.reason, c.reason) << c.name << ": " << std::strerror(c.status.reason);
  }
}

// A full disk takes part of a write or none of it: a count short of what was asked, and 101
// with the system's reason.
TEST_F(PosixFileSystemTest, AFullDiskIsAShortWriteWithItsReason) {
  FileSystem::Handle handle = FileSystem::kNoHandle;
  ASSERT_EQ(files.openToWriteOver(PathText("/dev/full"), handle), dos::kOk);
  std::size_t put = 99;
  FileStatus status = files.write(handle, "abc", 3, put);
  EXPECT_EQ(status.error, dos::kDiskFull);
  EXPECT_EQ(status.reason, ENOSPC);
  EXPECT_EQ(put, 0u);
  EXPECT_EQ(files.close(handle), dos::kOk);
}

TEST_F(PosixFileSystemTest, CreateCutsAnExistingFileInPlace) {
  const std::string path = at("out.txt");
  put(path, "old content", 0640);
  ASSERT_EQ(::link(path.c_str(), at("alias.txt").c_str()), 0);
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  FileSystem::Handle handle = FileSystem::kNoHandle;
  ASSERT_EQ(files.create(PathText(path), handle), dos::kOk);
  std::size_t put = 0;
  EXPECT_EQ(files.write(handle, "new", 3, put), dos::kOk);
  EXPECT_EQ(files.close(handle), dos::kOk);

  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_nlink, 2u);
  EXPECT_EQ(contents(path), "new");
  EXPECT_EQ(contents(at("alias.txt")), "new");
}

// The output is written over in place: the old bytes stay until written over, and the cut
// ends the file where the writing stopped, however long it was before.
TEST_F(PosixFileSystemTest, AFileWrittenOverIsCutWhereTheWritingStopped) {
  struct Case {
    const char* name;
    std::string before;
    std::string written;
  } cases[] = {
      {"longer before", "old content, longer than the new", "new"},
      {"shorter before", "old", "new and longer"},
      {"as long before", "old", "new"},
      {"missing before", "", "made new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = at("out.txt");
    ::unlink(path.c_str());
    if (!c.before.empty()) put(path, c.before, 0640);
    FileSystem::Handle handle = FileSystem::kNoHandle;
    ASSERT_EQ(files.openToWriteOver(PathText(path), handle), dos::kOk);
    std::size_t taken = 0;
    ASSERT_EQ(files.write(handle, c.written.data(), c.written.size(), taken), dos::kOk);
    std::string untilCut = c.written + c.before.substr(std::min(c.before.size(), c.written.size()));
    EXPECT_EQ(contents(path), untilCut);
    EXPECT_EQ(files.cutAtPosition(handle), dos::kOk);
    EXPECT_EQ(files.close(handle), dos::kOk);
    EXPECT_EQ(contents(path), c.written);
  }
  FileSystem::Handle handle = FileSystem::kNoHandle;
  put(at("locked.txt"), "kept", 0444);
  EXPECT_EQ(files.openToWriteOver(PathText(at("locked.txt")), handle), dos::kAccessDenied);
}

TEST_F(PosixFileSystemTest, OnlyARegularFileIsCut) {
  FileSystem::Handle handle = FileSystem::kNoHandle;
  ASSERT_EQ(files.openToWriteOver(PathText("/dev/null"), handle), dos::kOk);
  EXPECT_EQ(files.cutAtPosition(handle), dos::kOk);
  EXPECT_EQ(files.close(handle), dos::kOk);

  const std::string fifo = at("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(files.openToWriteOver(PathText(fifo), handle), dos::kOk);
  std::size_t taken = 0;
  ASSERT_EQ(files.write(handle, "piped", 5, taken), dos::kOk);
  EXPECT_EQ(files.cutAtPosition(handle), dos::kOk);
  EXPECT_EQ(files.close(handle), dos::kOk);
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 5);
  ::close(reader);
}

TEST_F(PosixFileSystemTest, CreateMakesANewFileUnderTheUmask) {
  mode_t mask = ::umask(027);
  FileSystem::Handle handle = FileSystem::kNoHandle;
  FileStatus error = files.create(PathText(at("new.txt")), handle);
  ::umask(mask);
  ASSERT_EQ(error, dos::kOk);
  EXPECT_EQ(files.close(handle), dos::kOk);
  struct stat info;
  ASSERT_EQ(::stat(at("new.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(PosixFileSystemTest, CreatePrivateBesideMakesANewFileOnlyTheOwnerMayRead) {
  const std::string beside = at("Zorek.Tmp");
  mode_t mask = ::umask(0);
  PathText first;
  PathText second;
  FileSystem::Handle one = FileSystem::kNoHandle;
  FileSystem::Handle two = FileSystem::kNoHandle;
  FileStatus firstError = files.createPrivateBeside(PathText(beside), first, one);
  FileStatus secondError = files.createPrivateBeside(PathText(beside), second, two);
  ::umask(mask);
  ASSERT_EQ(firstError, dos::kOk);
  ASSERT_EQ(secondError, dos::kOk);
  EXPECT_EQ(files.close(one), dos::kOk);
  EXPECT_EQ(files.close(two), dos::kOk);

  EXPECT_NE(first.view(), second.view());
  for (const PathText* name : {&first, &second}) {
    EXPECT_EQ(fs::path(std::string(name->view())).parent_path(), fs::path(dir_));
    struct stat info;
    ASSERT_EQ(::lstat(name->c_str(), &info), 0) << name->view();
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0600u) << name->view();
    EXPECT_EQ(info.st_size, 0);
  }
  EXPECT_FALSE(fs::exists(beside));

  PathText nowhere;
  FileSystem::Handle handle = FileSystem::kNoHandle;
  EXPECT_EQ(files.createPrivateBeside(PathText(at("nodir/Zorek.Tmp")), nowhere, handle),
            dos::kPathNotFound);
}

// A link is described as itself, never as what it names: a removal that checks it cannot be
// led to the file a link of someone else's points at.
TEST_F(PosixFileSystemTest, AnEntryIsDescribedAsItselfAndAFileAsWhatItIs) {
  put(at("mine"), "x", 0600);
  ASSERT_EQ(::symlink(at("mine").c_str(), at("link").c_str()), 0);
  FileSystem::Identity file = files.identifyEntry(PathText(at("mine")));
  FileSystem::Identity link = files.identifyEntry(PathText(at("link")));
  EXPECT_TRUE(file.regular && file.trustworthy());
  EXPECT_TRUE(link.exists);
  EXPECT_FALSE(link.regular);
  EXPECT_FALSE(link.sameAs(file));
  EXPECT_TRUE(files.identify(PathText(at("link"))).sameAs(file));
  put(at("shared"), "x", 0666);
  EXPECT_FALSE(files.identifyEntry(PathText(at("shared"))).trustworthy());
}

TEST_F(PosixFileSystemTest, RenameReplacesASymlinkWithoutTouchingItsTarget) {
  put(at("target.txt"), "precious");
  const std::string temp = at("Zorek.Tmp");
  ASSERT_EQ(::symlink(at("target.txt").c_str(), temp.c_str()), 0);
  put(at("fresh"), "copy");

  EXPECT_EQ(files.rename(PathText(at("fresh")), PathText(temp)), dos::kOk);
  struct stat info;
  ASSERT_EQ(::lstat(temp.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(contents(temp), "copy");
  EXPECT_EQ(contents(at("target.txt")), "precious");
  EXPECT_FALSE(fs::exists(at("fresh")));

  // A stale file there is replaced as well.
  put(at("fresher"), "again");
  EXPECT_EQ(files.rename(PathText(at("fresher")), PathText(temp)), dos::kOk);
  EXPECT_EQ(contents(temp), "again");
  EXPECT_EQ(files.rename(PathText(at("gone")), PathText(temp)), dos::kFileNotFound);
}

TEST_F(PosixFileSystemTest, FindIgnoringCaseFindsTheDosSpelling) {
  put(at("ZOREK.BID"), "41\r\n");
  PathText path(at("zorek.bid"));
  EXPECT_TRUE(files.findIgnoringCase(path));
  EXPECT_EQ(path.view(), at("ZOREK.BID"));

  // Only a to z fold; other bytes and the length must match exactly.
  put(at("ZOREK_X.BID"), "");
  for (const char* name : {"zorek.bid2", "zorek-x.bid", "zorek.bi", "ZOREK.BI\xC4"}) {
    PathText other(at(name));
    EXPECT_FALSE(files.findIgnoringCase(other)) << name;
    EXPECT_EQ(other.view(), at(name));
  }
}

TEST_F(PosixFileSystemTest, FindIgnoringCaseKeepsTheExactNameWhenItExists) {
  put(at("ZOREK.BID"), "upper");
  put(at("zorek.bid"), "lower");
  for (const char* name : {"zorek.bid", "ZOREK.BID"}) {
    PathText path(at(name));
    EXPECT_TRUE(files.findIgnoringCase(path));
    EXPECT_EQ(path.view(), at(name));
  }
  // A symlink is an entry of its own, even one that points nowhere.
  ASSERT_EQ(::symlink(at("nowhere").c_str(), at("Zorek.Tmp").c_str()), 0);
  PathText temp(at("Zorek.Tmp"));
  EXPECT_TRUE(files.findIgnoringCase(temp));
  EXPECT_EQ(temp.view(), at("Zorek.Tmp"));
}

TEST_F(PosixFileSystemTest, FindIgnoringCasePicksTheSameVariantEveryTime) {
  put(at("Zorek.Bid"), "");
  put(at("ZOREK.BID"), "");
  put(at("zorek.BID"), "");
  PathText path(at("zorek.bid"));
  EXPECT_TRUE(files.findIgnoringCase(path));
  EXPECT_EQ(path.view(), at("ZOREK.BID"));
}

// A directory larger than one read of its entries is listed whole.
TEST_F(PosixFileSystemTest, FindIgnoringCaseFindsANameAmongThousands) {
  for (int n = 0; n < 2000; ++n) put(at("entry-with-a-long-name-" + std::to_string(n)), "");
  put(at("ZOREK.ID"), "");
  PathText path(at("zorek.id"));
  EXPECT_TRUE(files.findIgnoringCase(path));
  EXPECT_EQ(path.view(), at("ZOREK.ID"));
  std::size_t visited = 0;
  ASSERT_EQ(files.listDirectoryOf(
                path, [](std::string_view, void* count) { ++*static_cast<std::size_t*>(count); },
                &visited),
            dos::kOk);
  EXPECT_EQ(visited, 2001u);
}

TEST_F(PosixFileSystemTest, FindIgnoringCaseLooksOnlyAtTheLastComponent) {
  fs::create_directory(at("sub"));
  put(at("sub/ZOREK.ID"), "");
  PathText folded(at("SUB/zorek.id"));
  EXPECT_FALSE(files.findIgnoringCase(folded));
  EXPECT_EQ(folded.view(), at("SUB/zorek.id"));
  PathText missing(at("nodir/zorek.id"));
  EXPECT_FALSE(files.findIgnoringCase(missing));
}

TEST_F(PosixFileSystemTest, FindIgnoringCaseWorksInTheCurrentDirectory) {
  put(at("ZOREK.CMD"), "");
  fs::path previous = fs::current_path();
  fs::current_path(dir_);
  PathText path("zorek.cmd");
  bool found = files.findIgnoringCase(path);
  fs::current_path(previous);
  EXPECT_TRUE(found);
  EXPECT_EQ(path.view(), "ZOREK.CMD");
}

// The file made by a call that gave `status` and `handle`, closed.
void closeMade(FileSystem& files, FileStatus status, FileSystem::Handle handle) {
  ASSERT_EQ(status, dos::kOk);
  ASSERT_EQ(files.close(handle), dos::kOk);
}

// The lookups of a run are answered from one listing of the directory; every entry the run
// adds or removes through the file system must show at the next lookup. Each case starts
// with the counter spelled "zorek.BID" and gives it a name that a lookup of "Zorek.bid"
// prefers ("ZOREK.BID" sorts first), or takes it away.
TEST_F(PosixFileSystemTest, FindIgnoringCaseSeesEveryEntryTheRunMadeOrRemoved) {
  struct Case {
    const char* what;
    void (*change)(FileSystem& files, const std::string& from, const std::string& to);
    const char* found;  // the spelling found afterwards, or null for none
  };
  const Case cases[] = {
      {"rename",
       [](FileSystem& f, const std::string& from, const std::string& to) {
         ASSERT_EQ(f.rename(PathText(from), PathText(to)), dos::kOk);
       },
       "ZOREK.BID"},
      {"link",
       [](FileSystem& f, const std::string& from, const std::string& to) {
         ASSERT_EQ(f.link(PathText(from), PathText(to)), dos::kOk);
       },
       "ZOREK.BID"},
      {"remove",
       [](FileSystem& f, const std::string& from, const std::string&) {
         ASSERT_EQ(f.remove(PathText(from)), dos::kOk);
       },
       nullptr},
      {"create",
       [](FileSystem& f, const std::string&, const std::string& to) {
         FileSystem::Handle handle = FileSystem::kNoHandle;
         closeMade(f, f.create(PathText(to), handle), handle);
       },
       "ZOREK.BID"},
      {"write over",
       [](FileSystem& f, const std::string&, const std::string& to) {
         FileSystem::Handle handle = FileSystem::kNoHandle;
         closeMade(f, f.openToWriteOver(PathText(to), handle), handle);
       },
       "ZOREK.BID"},
      {"create private",
       [](FileSystem& f, const std::string&, const std::string& to) {
         FileSystem::Handle handle = FileSystem::kNoHandle;
         closeMade(f, f.createPrivate(PathText(to), handle), handle);
       },
       "ZOREK.BID"},
      {"link the open file",
       [](FileSystem& f, const std::string& from, const std::string& to) {
         FileSystem::Handle handle = FileSystem::kNoHandle;
         ASSERT_EQ(f.openForReading(PathText(from), handle), dos::kOk);
         EXPECT_EQ(f.linkOpenFile(handle, PathText(to)), dos::kOk);
         ASSERT_EQ(f.close(handle), dos::kOk);
       },
       "ZOREK.BID"},
      {"lock, made",
       [](FileSystem& f, const std::string&, const std::string& to) {
         FileSystem::Handle handle = FileSystem::kNoHandle;
         closeMade(f, f.openToLock(PathText(to), true, handle), handle);
       },
       "ZOREK.BID"},
  };
  for (const Case& c : cases) {
    PosixFileSystem run;
    put(at("zorek.BID"), "7\r\n");
    PathText before(at("Zorek.bid"));
    ASSERT_TRUE(run.findIgnoringCase(before)) << c.what;
    ASSERT_EQ(before.view(), at("zorek.BID")) << c.what;
    c.change(run, at("zorek.BID"), at("ZOREK.BID"));
    PathText after(at("Zorek.bid"));
    EXPECT_EQ(run.findIgnoringCase(after), c.found != nullptr) << c.what;
    EXPECT_EQ(after.view(), at(c.found != nullptr ? c.found : "Zorek.bid")) << c.what;
    for (const std::string& name : entries()) fs::remove(at(name));
  }
}

// One directory reached by two names: a change the run makes through one name shows in the
// lookups through the other, whether that name was listed too or only the other one was.
TEST_F(PosixFileSystemTest, FindIgnoringCaseSeesAChangeMadeThroughAnotherNameOfItsDirectory) {
  fs::create_directory(at("sub"));
  ASSERT_EQ(::symlink(dir_.c_str(), at("sub/up").c_str()), 0);
  const std::string direct = dir_ + "/";
  const std::string linked = at("sub/up/");
  const std::string dotted = dir_ + "/./";
  struct Case {
    std::vector<std::string> listedThrough;
    std::string changedThrough;
    std::string lookedUpThrough;
  };
  const Case cases[] = {
      {{direct, linked}, direct, linked},
      {{linked}, direct, linked},
      {{direct, dotted}, dotted, direct},
      {{dotted}, linked, dotted},
  };
  for (const Case& c : cases) {
    PosixFileSystem run;
    put(at("zorek.BID"), "7\r\n");
    for (const std::string& name : c.listedThrough) {
      PathText before(name + "Zorek.bid");
      ASSERT_TRUE(run.findIgnoringCase(before)) << name;
      ASSERT_EQ(before.view(), name + "zorek.BID");
    }
    ASSERT_EQ(run.rename(PathText(c.changedThrough + "zorek.BID"),
                         PathText(c.changedThrough + "ZOREK.BID")),
              dos::kOk);
    PathText after(c.lookedUpThrough + "Zorek.bid");
    EXPECT_TRUE(run.findIgnoringCase(after)) << c.changedThrough << " " << c.lookedUpThrough;
    EXPECT_EQ(after.view(), c.lookedUpThrough + "ZOREK.BID") << c.changedThrough;
    ASSERT_EQ(::unlink(at("ZOREK.BID").c_str()), 0);
  }
}

// A name the disk has is always found as the disk spells it now, whatever was listed before;
// one made since the listing in another spelling is seen where the run may have waited for it,
// where it lists the directory itself, and by the next run.
TEST_F(PosixFileSystemTest, FindIgnoringCaseListsAfreshWhereAnotherRunMayHaveChangedIt) {
  struct Case {
    const char* what;
    void (*refresh)(FileSystem& files, const std::string& path);
  };
  const Case cases[] = {
      {"a lock on the directory",
       [](FileSystem& f, const std::string& path) {
         FileSystem::Handle lock = FileSystem::kNoHandle;
         ASSERT_EQ(f.lockDirectoryOf(PathText(path), lock), dos::kOk);
         f.unlock(lock);
       }},
      {"a lock on a file",
       [](FileSystem& f, const std::string& path) {
         FileSystem::Handle handle = FileSystem::kNoHandle;
         ASSERT_EQ(f.openForReading(PathText(path), handle), dos::kOk);
         ASSERT_EQ(f.lock(handle), dos::kOk);
         ASSERT_EQ(f.close(handle), dos::kOk);
       }},
      {"the directory listed",
       [](FileSystem& f, const std::string& path) {
         ASSERT_EQ(f.listDirectoryOf(
                       PathText(path), [](std::string_view, void*) {}, nullptr),
                   dos::kOk);
       }},
      {"a new run", [](FileSystem& f, const std::string&) { f.forgetListings(); }},
      {"a FIFO opened, which may have waited for its writer",
       [](FileSystem& f, const std::string& path) {
         std::string pipe = path.substr(0, path.rfind('/') + 1) + "pipe";
         ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
         int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
         ASSERT_GE(writer, 0);
         FileSystem::Handle handle = FileSystem::kNoHandle;
         ASSERT_EQ(f.openForReading(PathText(pipe), handle), dos::kOk);
         ASSERT_EQ(f.close(handle), dos::kOk);
         ::close(writer);
       }},
      {"standard input read",
       [](FileSystem& f, const std::string&) {
         char byte = 0;
         std::size_t got = 0;
         (void)f.read(FileSystem::kStandardInput, &byte, 0, got);
       }},
  };
  for (const Case& c : cases) {
    PosixFileSystem run;
    put(at("zorek.BID"), "7\r\n");
    put(at("other"), "");
    PathText before(at("Zorek.bid"));
    ASSERT_TRUE(run.findIgnoringCase(before)) << c.what;
    // Another run respells it: the new spelling is found at once, the old one no more.
    ASSERT_EQ(::rename(at("zorek.BID").c_str(), at("ZOREK.BID").c_str()), 0);
    PathText respelled(at("Zorek.bid"));
    EXPECT_TRUE(run.findIgnoringCase(respelled)) << c.what;
    EXPECT_EQ(respelled.view(), at("ZOREK.BID")) << c.what;
    // A form's template made since the listing: until the refresh, the listing says it is not
    // there; after it, it is found.
    PathText missing(at("memo.env"));
    EXPECT_FALSE(run.findIgnoringCase(missing)) << c.what;
    put(at("MEMO.ENV"), "");
    PathText stale(at("memo.env"));
    EXPECT_FALSE(run.findIgnoringCase(stale)) << c.what;
    c.refresh(run, at("other"));
    PathText fresh(at("memo.env"));
    EXPECT_TRUE(run.findIgnoringCase(fresh)) << c.what;
    EXPECT_EQ(fresh.view(), at("MEMO.ENV")) << c.what;
    for (const std::string& name : entries()) fs::remove(at(name));
  }
}

// A FIFO opened before the lookups: each read of it may wait for its writer, and the lookup
// after it lists afresh; a regular file's read does not.
TEST_F(PosixFileSystemTest, AReadThatMayWaitLetsTheNextLookupListAfresh) {
  struct Case {
    const char* what;
    bool fifo;
    bool forUpdate;  // as the input is opened
    bool foundAfterRead;
  } cases[] = {{"a FIFO", true, false, true},
               {"a FIFO as the input", true, true, true},
               {"a regular file", false, false, false},
               {"a regular file as the input", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(at("other"), "");
    std::string source = at("source");
    int writer = -1;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
      writer = ::open(source.c_str(), O_RDWR | O_NONBLOCK);
      ASSERT_GE(writer, 0);
      ASSERT_EQ(::write(writer, "x", 1), 1);
    } else {
      put(source, "x");
    }
    PosixFileSystem run;
    FileSystem::Handle handle = FileSystem::kNoHandle;
    if (c.forUpdate) {
      ASSERT_EQ(run.openForUpdate(PathText(source), handle), dos::kOk);
    } else {
      ASSERT_EQ(run.openForReading(PathText(source), handle), dos::kOk);
    }
    PathText before(at("memo.env"));
    EXPECT_FALSE(run.findIgnoringCase(before));
    put(at("MEMO.ENV"), "");
    char byte = 0;
    std::size_t got = 0;
    ASSERT_EQ(run.read(handle, &byte, 1, got), dos::kOk);
    EXPECT_EQ(got, 1u);
    PathText after(at("memo.env"));
    EXPECT_EQ(run.findIgnoringCase(after), c.foundAfterRead);
    ASSERT_EQ(run.close(handle), dos::kOk);
    if (writer >= 0) ::close(writer);
    for (const std::string& name : entries()) fs::remove(at(name));
  }
}

TEST_F(PosixFileSystemTest, LockDirectoryOfExcludesASecondLockAndLeavesNoFile) {
  put(at("zorek.bid"), "7\r\n");
  const std::set<std::string> before = entries();
  FileSystem::Handle lock = FileSystem::kNoHandle;
  ASSERT_EQ(files.lockDirectoryOf(PathText(at("zorek.bid")), lock), dos::kOk);
  ASSERT_NE(lock, FileSystem::kNoHandle);
  EXPECT_EQ(entries(), before);

  // flock treats every open of the directory apart, in this process as in another.
  int other = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);

  files.unlock(lock);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
  EXPECT_EQ(entries(), before);

  FileSystem::Handle none = FileSystem::kNoHandle;
  EXPECT_EQ(files.lockDirectoryOf(PathText(at("nodir/zorek.bid")), none), dos::kPathNotFound);
  EXPECT_EQ(none, FileSystem::kNoHandle);
}

TEST_F(PosixFileSystemTest, NamesTooLongGiveThreeAndAreNeverCut) {
  const std::string victim = at("victim");
  put(victim, "untouched");
  // Padded with slashes to the largest name the system takes, still naming the victim.
  const std::string longest =
      dir_ + std::string(kLongest - dir_.size() - std::string("victim").size(), '/') + "victim";
  ASSERT_EQ(longest.size(), kLongest);
  FileSystem::Handle handle = FileSystem::kNoHandle;
  ASSERT_EQ(files.openForReading(PathText(longest), handle), dos::kOk);
  EXPECT_EQ(files.close(handle), dos::kOk);

  // One that is longer must not reach the system cut to the name above.
  const std::string tooLong = longest + "-and-more";
  PathText path(tooLong);
  EXPECT_TRUE(path.tooLong());
  EXPECT_EQ(files.openForReading(path, handle), dos::kPathNotFound);
  EXPECT_EQ(files.openForUpdate(path, handle), dos::kPathNotFound);
  EXPECT_EQ(files.create(path, handle), dos::kPathNotFound);
  EXPECT_EQ(handle, FileSystem::kNoHandle);
  EXPECT_EQ(files.remove(path), dos::kPathNotFound);
  EXPECT_EQ(files.rename(PathText(victim), path), dos::kPathNotFound);
  PathText created;
  EXPECT_EQ(files.createPrivateBeside(path, created, handle), dos::kPathNotFound);
  EXPECT_FALSE(files.findIgnoringCase(path));
  EXPECT_EQ(contents(victim), "untouched");
  EXPECT_EQ(entries(), std::set<std::string>{"victim"});

  // A component longer than the system allows.
  const std::string longComponent = at(std::string(300, 'n'));
  EXPECT_EQ(files.openForReading(PathText(longComponent), handle), dos::kPathNotFound);
  EXPECT_EQ(files.create(PathText(longComponent), handle), dos::kPathNotFound);
}

TEST_F(PosixFileSystemTest, ANameHoldingANulByteNeverReachesTheSystem) {
  put(at("victim"), "untouched");
  PathText path(at("victim") + std::string(1, '\0') + "more");
  FileSystem::Handle handle = FileSystem::kNoHandle;
  EXPECT_EQ(files.create(path, handle), dos::kPathNotFound);
  EXPECT_EQ(files.remove(path), dos::kPathNotFound);
  EXPECT_EQ(contents(at("victim")), "untouched");
}

TEST_F(PosixFileSystemTest, KernelCopiesGiveTheSameBytesOrSayTheyCannot) {
  const std::string body = std::string(5000, 'a') + std::string("\x1A\0\r\n", 4) + "tail";
  put(at("source"), body);
  FileSystem::Handle source = FileSystem::kNoHandle;
  FileSystem::Handle cloned = FileSystem::kNoHandle;
  FileSystem::Handle copied = FileSystem::kNoHandle;
  ASSERT_EQ(files.openForUpdate(PathText(at("source")), source), dos::kOk);
  ASSERT_EQ(files.create(PathText(at("cloned")), cloned), dos::kOk);
  ASSERT_EQ(files.create(PathText(at("copied")), copied), dos::kOk);

  // Only a file system that shares blocks clones; one that does not leaves the target empty.
  FileStatus error = files.cloneFile(source, cloned);
  ASSERT_TRUE(error == dos::kOk || error == FileSystem::kKernelCannot) << error.error;
  EXPECT_EQ(contents(at("cloned")), error == dos::kOk ? body : "");

  // From an offset, which moves; the source's own position stays at its start.
  std::uint64_t offset = 4990;
  std::size_t count = 0;
  ASSERT_EQ(files.copyRange(source, &offset, copied, 14, count), dos::kOk);
  EXPECT_EQ(count, 14u);
  EXPECT_EQ(offset, 5004u);
  // From the source's position onward, to the end and no further.
  ASSERT_EQ(files.copyRange(source, nullptr, copied, 100000, count), dos::kOk);
  EXPECT_EQ(count, body.size());
  ASSERT_EQ(files.copyRange(source, nullptr, copied, 100000, count), dos::kOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(contents(at("copied")), body.substr(4990, 14) + body);

  char block[8];
  ASSERT_EQ(files.readAt(source, 5000, block, sizeof block, count), dos::kOk);
  EXPECT_EQ(std::string(block, count), body.substr(5000, 8));
  ASSERT_EQ(files.readAt(source, body.size(), block, sizeof block, count), dos::kOk);
  EXPECT_EQ(count, 0u);

  // A pipe is nothing the kernel copies from or clones.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_EQ(files.copyRange(pipeEnds[0], nullptr, copied, 10, count), FileSystem::kKernelCannot);
  EXPECT_EQ(files.cloneFile(pipeEnds[0], copied), FileSystem::kKernelCannot);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  for (FileSystem::Handle handle : {source, cloned, copied}) EXPECT_EQ(files.close(handle), 0);
}

}  // namespace

namespace {

// A link is followed by who made it and where it lies: the user's own, the directory owner's
// or root's anywhere; anyone else's only in a directory with no group or other write bit, at
// every hop of a chain. Making another user's links takes root.
TEST_F(PosixFileSystemTest, ALinkIsFollowedByWhoMadeItAndWhereItLies) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's links needs root";
  constexpr uid_t kOther = 61001;
  constexpr uid_t kThird = 61002;
  struct Case {
    const char* name;
    mode_t directoryMode;
    uid_t directoryOwner;
    uid_t linkOwner;
    FileSystem::LinkWalk walk;
  } cases[] = {
      {"another user's link in the user's own directory", 0755, 0, kOther,
       FileSystem::LinkWalk::kEnd},
      {"another user's link where the group may write", 0775, 0, kOther,
       FileSystem::LinkWalk::kUntrusted},
      {"the user's own link where the group may write", 0775, 0, 0, FileSystem::LinkWalk::kEnd},
      {"the sticky directory's owner's link", 01777, kOther, kOther, FileSystem::LinkWalk::kEnd},
      {"a third user's link in a sticky directory", 01777, kOther, kThird,
       FileSystem::LinkWalk::kUntrusted},
      {"the owner's link in another user's directory", 0755, kOther, kOther,
       FileSystem::LinkWalk::kEnd},
      {"the owner's link in another user's directory the group may write", 0775, kOther, kOther,
       FileSystem::LinkWalk::kEnd},
      {"a third user's link in another user's directory the group may write", 0775, kOther, kThird,
       FileSystem::LinkWalk::kUntrusted},
      {"root's link in another user's sticky directory", 01777, kOther, 0,
       FileSystem::LinkWalk::kEnd},
  };
  put(at("target.txt"), "the file\n");
  const std::string directory = at("d");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    const std::string link = directory + "/zorek.bid";
    ASSERT_EQ(::symlink(at("target.txt").c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
    ASSERT_EQ(::chown(directory.c_str(), c.directoryOwner, 0), 0);
    ASSERT_EQ(::chmod(directory.c_str(), c.directoryMode), 0);
    PathText path(link);
    EXPECT_EQ(files.followLinks(path), c.walk);
    EXPECT_EQ(path.view(), c.walk == FileSystem::LinkWalk::kEnd ? at("target.txt") : link);
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
  // A chain: the user's own link, on to another user's link where the group may write.
  ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(directory.c_str(), 0775), 0);
  const std::string second = directory + "/next";
  ASSERT_EQ(::symlink(at("target.txt").c_str(), second.c_str()), 0);
  ASSERT_EQ(::lchown(second.c_str(), kOther, 0), 0);
  ASSERT_EQ(::symlink("d/next", at("zorek.bid").c_str()), 0);
  PathText path(at("zorek.bid"));
  EXPECT_EQ(files.followLinks(path), FileSystem::LinkWalk::kUntrusted);
  EXPECT_EQ(path.view(), second);
}

// A link in a directory on the way is judged as the last part's is, where it lies: the
// user's own link to a shared directory leads on, another user's link in a directory the
// group may write (in place of a directory there) is neither followed by the walk nor by the
// open that comes after it.
TEST_F(PosixFileSystemTest, ALinkOnTheWayIsJudgedWhereItLies) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's links needs root";
  constexpr uid_t kOther = 61001;
  put(at("pz"), "the user's own file\n");
  ASSERT_EQ(::mkdir(at("grp").c_str(), 0775), 0);
  ASSERT_EQ(::chmod(at("grp").c_str(), 0775), 0);
  ASSERT_EQ(::symlink(at(".").c_str(), at("grp/sub").c_str()), 0);
  ASSERT_EQ(::lchown(at("grp/sub").c_str(), kOther, 0), 0);
  ASSERT_EQ(::symlink(at("grp/sub/pz").c_str(), at("zorek.bid").c_str()), 0);
  PathText path(at("zorek.bid"));
  EXPECT_EQ(files.followLinks(path), FileSystem::LinkWalk::kUntrusted);
  FileSystem::Handle handle = FileSystem::kNoHandle;
  EXPECT_NE(files.openEntryForUpdate(PathText(at("grp/sub/pz")), handle), dos::kOk);
  EXPECT_NE(files.openEntryForReading(PathText(at("grp/sub/pz")), handle), dos::kOk);
  EXPECT_EQ(files.openRegularEntryForReading(PathText(at("grp/sub/pz")), handle),
            FileSystem::kNotRegularFile);
  EXPECT_EQ(handle, FileSystem::kNoHandle);
  // The same link, the user's own: followed on the way, and the name shown stays as written.
  ASSERT_EQ(::lchown(at("grp/sub").c_str(), 0, 0), 0);
  path = PathText(at("zorek.bid"));
  EXPECT_EQ(files.followLinks(path), FileSystem::LinkWalk::kEnd);
  EXPECT_EQ(path.view(), at("grp/sub/pz"));
  ASSERT_EQ(files.openEntryForUpdate(path, handle), dos::kOk);
  EXPECT_TRUE(files.identify(handle).sameAs(files.identify(PathText(at("pz")))));
  EXPECT_EQ(files.close(handle), dos::kOk);
}

// Links on the way that go round in a circle end the walk, as the system's own limit would.
TEST_F(PosixFileSystemTest, LinksOnTheWayInACircleEndTheWalk) {
  ASSERT_EQ(::symlink("b", at("a").c_str()), 0);
  ASSERT_EQ(::symlink("a", at("b").c_str()), 0);
  PathText path(at("a/zorek.bid"));
  EXPECT_EQ(files.followLinks(path), FileSystem::LinkWalk::kTooLong);
  FileSystem::Handle handle = FileSystem::kNoHandle;
  EXPECT_NE(files.openEntryForReading(PathText(at("a/zorek.bid")), handle), dos::kOk);
}

// Following a side file's links and opening their end in one walk gives what the two steps
// give one after the other: the same end, the same refusal or failure with its reason, the same
// file opened.
TEST_F(PosixFileSystemTest, LinksFollowedAndOpenedInOneWalkAsInTwoSteps) {
  put(at("file"), "the file\n");
  ASSERT_EQ(::mkdir(at("d").c_str(), 0755), 0);
  put(at("d/inner"), "inside\n");
  ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(at("file").c_str(), at("to-file").c_str()), 0);
  ASSERT_EQ(::symlink("d/inner", at("to-inner").c_str()), 0);
  ASSERT_EQ(::symlink("to-inner", at("to-link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", at("to-nothing").c_str()), 0);
  ASSERT_EQ(::symlink("fifo", at("to-fifo").c_str()), 0);
  ASSERT_EQ(::symlink("d", at("to-d").c_str()), 0);
  ASSERT_EQ(::symlink("round-b", at("round-a").c_str()), 0);
  ASSERT_EQ(::symlink("round-a", at("round-b").c_str()), 0);
  const std::string names[] = {"file",       "missing",  "no-dir/file",  "fifo",       "d",
                               "to-file",    "to-inner", "to-link",      "to-nothing", "to-fifo",
                               "to-d/inner", "round-a",  "round-a/file", "d/",         ""};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    PathText twoSteps(name.empty() ? std::string() : at(name));
    PathText oneWalk(twoSteps);
    FileSystem::LinkWalk expectedWalk = files.followLinks(twoSteps);
    FileSystem::Handle expectedHandle = FileSystem::kNoHandle;
    FileStatus expected = FileSystem::kNotRegularFile;
    if (expectedWalk == FileSystem::LinkWalk::kTooLong) expected = {dos::kPathNotFound, ELOOP};
    if (expectedWalk == FileSystem::LinkWalk::kEnd)
      expected = files.openRegularEntryForReading(twoSteps, expectedHandle);
    FileSystem::LinkWalk walk = FileSystem::LinkWalk::kEnd;
    FileSystem::Handle handle = FileSystem::kNoHandle;
    FileStatus status = files.openRegularAtLinksEnd(oneWalk, walk, handle);
    EXPECT_EQ(walk, expectedWalk);
    EXPECT_EQ(oneWalk.view(), twoSteps.view());
    EXPECT_EQ(status.error, expected.error);
    EXPECT_EQ(status.reason, expected.reason);
    EXPECT_EQ(handle == FileSystem::kNoHandle, expectedHandle == FileSystem::kNoHandle);
    if (handle != FileSystem::kNoHandle && handle != FileSystem::kStandardInput) {
      EXPECT_TRUE(files.identify(handle).sameAs(files.identify(expectedHandle)));
      EXPECT_EQ(files.close(handle), dos::kOk);
      EXPECT_EQ(files.close(expectedHandle), dos::kOk);
    }
  }
}

// A link another user put in a directory the group may write is not followed by the one walk
// either, and nothing is opened.
TEST_F(PosixFileSystemTest, OneWalkRefusesALinkOthersMayHavePut) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's links needs root";
  put(at("file"), "the file\n");
  ASSERT_EQ(::mkdir(at("grp").c_str(), 0775), 0);
  ASSERT_EQ(::chmod(at("grp").c_str(), 0775), 0);
  ASSERT_EQ(::symlink(at("file").c_str(), at("grp/zorek.bid").c_str()), 0);
  ASSERT_EQ(::lchown(at("grp/zorek.bid").c_str(), 61001, 0), 0);
  PathText path(at("grp/zorek.bid"));
  FileSystem::LinkWalk walk = FileSystem::LinkWalk::kEnd;
  FileSystem::Handle handle = FileSystem::kNoHandle;
  EXPECT_EQ(files.openRegularAtLinksEnd(path, walk, handle), FileSystem::kNotRegularFile);
  EXPECT_EQ(walk, FileSystem::LinkWalk::kUntrusted);
  EXPECT_EQ(path.view(), at("grp/zorek.bid"));
  EXPECT_EQ(handle, FileSystem::kNoHandle);
}

// A name is removed only while its entry is the file expected: one put in its place, or a link
// to the expected file, stays; the expected file read-only is refused as remove refuses it.
TEST_F(PosixFileSystemTest, RemoveIfSameRemovesOnlyTheFileExpected) {
  struct Case {
    const char* name;
    void (*swap)(const std::string& path, const std::string& other);
    bool same;
    int error;
  } cases[] = {
      {"the file itself", [](const std::string&, const std::string&) {}, true, dos::kOk},
      {"another file renamed over it",
       [](const std::string& path, const std::string& other) {
         ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
       },
       false, dos::kOk},
      {"a link to it in its place",
       [](const std::string& path, const std::string& other) {
         ASSERT_EQ(::rename(path.c_str(), other.c_str()), 0);
         ASSERT_EQ(::symlink(other.c_str(), path.c_str()), 0);
       },
       false, dos::kOk},
      {"gone", [](const std::string& path, const std::string&) { ::unlink(path.c_str()); }, false,
       dos::kOk},
      {"made read-only",
       [](const std::string& path, const std::string&) {
         ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
       },
       true, dos::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(at("name"), "expected\n");
    put(at("other"), "someone else's\n");
    FileSystem::Identity expected = files.identify(PathText(at("name")));
    c.swap(at("name"), at("other"));
    FileSystem::Identity before = files.identifyEntry(PathText(at("name")));
    bool same = !c.same;
    FileStatus status = files.removeIfSame(PathText(at("name")), expected, same);
    EXPECT_EQ(same, c.same);
    EXPECT_EQ(status.error, c.error);
    bool removed = c.same && c.error == dos::kOk;
    EXPECT_EQ(files.identifyEntry(PathText(at("name"))).exists, before.exists && !removed);
    ::unlink(at("name").c_str());
    ::unlink(at("other").c_str());
  }
}

// What the run made is reached through its handle: a second open reads it, and a second name
// is given to it, whatever its name has become meanwhile.
TEST_F(PosixFileSystemTest, AnOpenFileIsReopenedAndNamedThroughItsHandle) {
  put(at("copy"), "the body\n", 0600);
  put(at("precious"), "secret\n");
  FileSystem::Handle held = FileSystem::kNoHandle;
  ASSERT_EQ(files.openForUpdate(PathText(at("copy")), held), dos::kOk);
  ASSERT_EQ(::rename(at("copy").c_str(), at("moved").c_str()), 0);
  ASSERT_EQ(::symlink(at("precious").c_str(), at("copy").c_str()), 0);
  FileSystem::Handle second = FileSystem::kNoHandle;
  ASSERT_EQ(files.reopenForReading(held, second), dos::kOk);
  char bytes[32] = {};
  std::size_t got = 0;
  ASSERT_EQ(files.read(second, bytes, sizeof bytes, got), dos::kOk);
  EXPECT_EQ(std::string(bytes, got), "the body\n");
  ASSERT_EQ(files.linkOpenFile(held, PathText(at("Zorek.Tmp"))), dos::kOk);
  EXPECT_EQ(contents(at("Zorek.Tmp")), "the body\n");
  EXPECT_NE(files.linkOpenFile(held, PathText(at("Zorek.Tmp"))), dos::kOk);
  EXPECT_EQ(contents(at("precious")), "secret\n");
  EXPECT_EQ(files.close(second), dos::kOk);
  EXPECT_EQ(files.close(held), dos::kOk);
}

// In a child, as the standard streams are the process's: each stream closed there comes back
// as /dev/null, opened the way it is used, and the report names exactly those; the next file
// opened gets a number of its own.
TEST_F(PosixFileSystemTest, ClosedStandardStreamsBecomeTheNullDevice) {
  struct stat null;
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  const std::set<int> kClosedSets[] = {{}, {0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
  for (const std::set<int>& closed : kClosedSets) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int stream : closed) ::close(stream);
      FileSystem::StandardStreams found = files.openClosedStandardStreams();
      int wrong = 0;
      bool told[3] = {found.inputWasClosed, found.outputWasClosed, found.errorWasClosed};
      for (int stream = 0; stream < 3; ++stream) {
        if (told[stream] != (closed.count(stream) != 0)) wrong |= 1;
        struct stat info;
        if (::fstat(stream, &info) != 0) {
          wrong |= 2;
          continue;
        }
        if (closed.count(stream) == 0) continue;
        if (info.st_rdev != null.st_rdev || !S_ISCHR(info.st_mode)) wrong |= 4;
        int access = ::fcntl(stream, F_GETFL) & O_ACCMODE;
        if (access != (stream == 0 ? O_RDONLY : O_WRONLY)) wrong |= 8;
      }
      if (!found.nullDevice.ok()) wrong |= 16;
      FileSystem::Handle next = FileSystem::kNoHandle;
      put(at("next"), "x");
      if (files.openForReading(PathText(at("next")), next) != dos::kOk || next < 3) wrong |= 32;
      ::_exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "closed: " << closed.size() << " streams, first "
                                      << (closed.empty() ? -1 : *closed.begin());
  }
}

}  // namespace
