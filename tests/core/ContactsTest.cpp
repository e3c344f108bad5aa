/*
 * Tests how a contacts list is read from and written to Contacts.txt, working on a real file
 * system. The bytes of a file are checked against the entries they split into, and saves are
 * checked for what they leave behind: bytes, permissions, owner, links and stray files. A fixture
 * gives each test its own temporary working directory, because LoadContacts and SaveContacts take
 * no path. Cases that need another user or a private mount run in a forked child, which turns its
 * findings into one string and sends it through a pipe for the parent to compare. Locks held by
 * another process come from a helper that forks too.
 */
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Contacts.h"
#include "forms/Exceptions.h"

namespace {

namespace fs = std::filesystem;

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, so the
// calling test is marked as failed but goes on.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// Keeps "no file" apart from "empty file": nullopt when the file cannot be opened, "" when it
// holds nothing. Comparing the result with "" therefore also proves that the file exists.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  // Inserting an empty buffer sets failbit on the string stream, but str() still returns "", so an
  // empty file needs no special case.
  bytes << in.rdbuf();
  return bytes.str();
}

// A file's contents for a report: short ones whole, long ones by size.
std::string Brief(const std::optional<std::string>& bytes) {
  if (!bytes) return "(no file)";
  // 64 bytes are still shown whole, 65 become "(65 bytes)". This keeps the megabyte texts of the
  // full-disk test out of the compared string.
  return bytes->size() <= 64 ? *bytes : "(" + std::to_string(bytes->size()) + " bytes)";
}

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives names in no fixed order, so they are sorted to make the result
  // comparable with a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

// What a save did, as text, so that a child process can report it.
std::string SaveOutcome(const std::string& text) {
  // The two expected error types keep their own names in the text, so a test also pins down which
  // one was raised. Another standard exception gets a prefix that no expected string contains.
  try {
    SaveContacts(text);
    return "saved";
  } catch (const forms::EFCreateError& e) {
    return "EFCreateError: " + e.Message();
  } catch (const forms::EWriteError& e) {
    return "EWriteError: " + e.Message();
  } catch (const std::exception& e) {
    return std::string("unexpected: ") + e.what();
  }
}

// The brackets keep entry borders visible: {"A", ""} gives "[A][]", while an empty list gives "".
std::string Joined(const ContactList& list) {
  std::string s;
  for (const auto& entry : list) s += "[" + entry + "]";
  return s;
}

// Only the exact value "true" counts. It turns a skip into a failure, so that a build machine
// cannot silently lose the privileged tests.
bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// Runs `body` in a forked child and returns what it returned, or how the
// child ended. The child's result comes through a pipe; the wait is bounded.
std::string RunInChild(const std::function<std::string()>& body) {
  // The child writes to pipeFds[1] and the parent reads from pipeFds[0]. Each side closes the end
  // it does not use.
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(pipeFds[0]);
    std::string result;
    // An exception that left this block would unwind into the child's copy of the test framework,
    // which would then carry on as a second test run.
    try {
      result = body();
    } catch (const std::exception& e) {
      result = std::string("child threw: ") + e.what();
    }
    const char* p = result.data();
    std::size_t left = result.size();
    // write may take fewer bytes than offered, so the rest is sent in further rounds.
    while (left > 0) {
      const ssize_t n = write(pipeFds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    // _exit skips destructors, exit handlers and the flushing of copied output buffers. A normal
    // return would run the fixture's TearDown in the child too and remove the folder under the
    // parent.
    _exit(0);
  }
  // While the parent holds a write end open, read would never report end of file, and each run
  // would last until the deadline.
  close(pipeFds[1]);
  std::string result;
  // One deadline covers the whole run. The time left is worked out anew in each round, so a child
  // that sends its output in small pieces cannot stretch it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd pfd{pipeFds[0], POLLIN, 0};
    // When the child closes its end, poll wakes up as well, and the read below then returns 0.
    // Only a timeout or a poll error leads to the kill.
    if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
      // The kill makes sure that the waitpid below returns. The result then reads "child timed out
      // (child ended with status 9)".
      kill(pid, SIGKILL);
      result = "child timed out";
      break;
    }
    char chunk[4096];
    const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.append(chunk, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // The number is the raw wait status, not the exit code: exit code 1 shows as 256, death by
  // signal 9 as 9. The suffix makes an otherwise correct result differ from the expected string.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    result += " (child ended with status " + std::to_string(status) + ")";
  return result;
}

// Null when the system has no such user. The entry belongs to the C library and may be overwritten
// by a later lookup, so callers use it at once and do not free it.
const passwd* Nobody() { return getpwnam("nobody"); }

// In a child: becomes the unprivileged user for good. Empty when done.
std::string DropToNobody() {
  const passwd* pw = Nobody();
  if (!pw) return "no user nobody";
  // The order matters: groups and group ID go first, because after setuid the process no longer
  // has the right to change them.
  if (setgroups(0, nullptr) != 0 || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0)
    return std::string("cannot become nobody: ") + std::strerror(errno);
  return "";
}

// Runs `body` in a child that has become the unprivileged user.
std::string RunAsNobody(const std::function<std::string()>& body) {
  // Capturing by reference is enough, since RunInChild returns only after the child has ended and
  // the child works on its own copy of the memory.
  return RunInChild([&body] {
    const std::string dropped = DropToNobody();
    // If the change of user fails, the body is not run as root instead. The reason is returned and
    // fails the caller's comparison.
    return dropped.empty() ? body() : dropped;
  });
}

// In a child: a private mount namespace, so that mounts stay in the child.
std::string PrivateMounts() {
  // The "skip: " prefix is what SKIP_IF_CHILD_COULD_NOT looks for, as a forked child cannot skip
  // the parent's test itself.
  if (unshare(CLONE_NEWNS) != 0) return std::string("skip: unshare: ") + std::strerror(errno);
  // A new namespace starts with the propagation settings of the old one. Where "/" is shared, a
  // mount made in the child would also appear outside without this step.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("skip: private mounts: ") + std::strerror(errno);
  return "";
}

// A macro rather than a function, because FAIL and GTEST_SKIP return from the function they stand
// in, which has to be the test body.
#define REQUIRE_ROOT()                                                                        \
  do {                                                                                        \
    if (geteuid() != 0) {                                                                     \
      if (InCi()) FAIL() << "CI=true but not root: this test needs root";                     \
      GTEST_SKIP() << "needs root (another user or a mount namespace); run as root to test"; \
    }                                                                                         \
  } while (0)

// A namespace test's child reports "skip: ..." when the kernel refuses it.
#define SKIP_IF_CHILD_COULD_NOT(result)                                      \
  do {                                                                       \
    if ((result).rfind("skip: ", 0) == 0) {                                  \
      if (InCi()) FAIL() << "CI=true but the namespace failed: " << (result); \
      GTEST_SKIP() << (result);                                              \
    }                                                                        \
  } while (0)

// Each test runs in a fresh folder that is its working directory; the old
// working directory comes back afterwards.
class ContactsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so it needs a writable string, which afterwards holds
    // the real folder name.
    std::string pattern = (fs::temp_directory_path() / "tv-contacts-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Another user must be able to reach the folder.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    // A descriptor leads back to the old folder without depending on its path.
    oldCwd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(oldCwd_, 0);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // The path is absolute because the error messages are expected to name the file in full,
    // although the tests change directory.
    file_ = dir_ + "/Contacts.txt";
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early. oldCwd_ is then still -1 and there is nothing
    // to go back to.
    if (oldCwd_ >= 0) {
      EXPECT_EQ(fchdir(oldCwd_), 0);
      close(oldCwd_);
    }
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    fs::remove_all(dir_, ignored);
  }

  // The folder holds the contacts file with these bytes, and no other file
  // (no temporary file left behind).
  void ExpectOnlyTheFileHolding(const std::string& bytes) const {
    EXPECT_EQ(ReadFile(file_), bytes);
    // Comparing the whole listing, rather than looking for one name, is what reveals a leftover
    // temporary file.
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"Contacts.txt"});
  }

  // Builds the full text SaveOutcome gives for a refused save. The reason is the system's error
  // text, such as "Is a directory".
  std::string CreateError(const std::string& reason) const {
    return "EFCreateError: Cannot create file \"" + file_ + "\". " + reason;
  }

  std::string dir_, file_;
  int oldCwd_ = -1;
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. bytes is a std::string so that it can hold zero bytes.
struct SplitCase {
  const char* name;
  std::string bytes;
  ContactList entries;
};

// The test framework finds this by argument type and prints the name instead of the raw contents
// of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class Split : public ContactsFile, public ::testing::WithParamInterface<SplitCase> {};

// Runs the same bytes through the splitter directly and through a file, so reading may not alter
// or drop anything on the way.
TEST_P(Split, GivesTheseEntriesFromBytesAndFromTheFile) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(SplitContactLines(c.bytes), c.entries);
  WriteFile(file_, c.bytes);
  EXPECT_EQ(LoadContacts(), c.entries);
}

using namespace std::string_literals;

// CR LF counts as one break, but LF CR as two: "A\n\rB" ends A at \n, ends an empty line at \r,
// then gives B. A break at the very end opens no further entry. A zero byte ends the text, so
// "A\r\nB\0C\r\nD" gives A and B only. Texts with zero bytes need the s suffix, as a plain literal
// would be cut there. Some literals are split in two because a hex escape would otherwise swallow
// a following A or B.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Split,
    ::testing::Values(
        SplitCase{"EmptyFile", "", {}},
        SplitCase{"NoFinalBreak", "A\r\nB", {"A", "B"}},
        SplitCase{"CrLf", "A\r\nB\r\n", {"A", "B"}},
        SplitCase{"LfOnly", "A\nB\n", {"A", "B"}},
        SplitCase{"CrOnly", "A\rB\r", {"A", "B"}},
        SplitCase{"LfCrEndsTwoLines", "A\n\rB", {"A", "", "B"}},
        SplitCase{"CrCr", "A\r\rB", {"A", "", "B"}},
        SplitCase{"LfLf", "A\n\nB", {"A", "", "B"}},
        SplitCase{"BreakAtStart", "\r\nA", {"", "A"}},
        SplitCase{"TwoBreaksAtEnd", "A\r\n\r\n", {"A", ""}},
        SplitCase{"LoneBreak", "\r\n", {""}},
        SplitCase{"ZeroByteInTheMiddle", "A\r\nB\0C\r\nD"s, {"A", "B"}},
        SplitCase{"ZeroByteAfterBreak", "A\r\n\0B"s, {"A"}},
        SplitCase{"ZeroByteFirst", "\0A\r\n"s, {}},
        SplitCase{"Utf8SignatureStaysInTheFirstEntry", "\xEF\xBB\xBF" "A\r\nB",
                  {"\xEF\xBB\xBF" "A", "B"}},
        SplitCase{"Utf16FileEndsAtItsFirstZero", "\xFF\xFE" "A\0\r\0\n\0B\0"s, {"\xFF\xFE" "A"}},
        SplitCase{"BlanksAndTabsKept", " A \r\n\tB\t\r\n \r\n", {" A ", "\tB\t", " "}},
        SplitCase{"DuplicatesKept", "A\nA\n", {"A", "A"}},
        SplitCase{"EightBitBytesKept", "\xE9t\xE9\r\n\xC3\xA9", {"\xE9t\xE9", "\xC3\xA9"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(ContactsFile, MissingFileGivesNoEntries) { EXPECT_TRUE(LoadContacts().empty()); }

// Loading treats a folder in the file's place as no contacts, while saving reports it and must
// leave the folder standing.
TEST_F(ContactsFile, FolderNamedLikeTheFile) {
  ASSERT_EQ(mkdir(file_.c_str(), 0755), 0);
  EXPECT_TRUE(LoadContacts().empty());
  EXPECT_EQ(SaveOutcome("A\r\n"), CreateError("Is a directory"));
  EXPECT_TRUE(fs::is_directory(file_));
}

TEST_F(ContactsFile, SavesEveryByteAsGiven) {
  std::string all;
  // All 256 byte values, zero and lone line breaks included, show that a save converts nothing.
  // The 262 bytes replace 5000, so a tail left from the old text would show.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  all += "\r\nA\nB\r";
  WriteFile(file_, std::string(5000, 'x'));  // longer than the new text
  EXPECT_EQ(SaveOutcome(all), "saved");
  ExpectOnlyTheFileHolding(all);
}

TEST_F(ContactsFile, EmptyTextLeavesAZeroByteFile) {
  WriteFile(file_, "A\r\nB\r\n");
  EXPECT_EQ(SaveOutcome(""), "saved");
  EXPECT_EQ(ReadFile(file_), "");
  // The second half repeats the save without an existing file: an empty text must still create
  // one.
  fs::remove(file_);
  EXPECT_EQ(SaveOutcome(""), "saved");
  EXPECT_EQ(ReadFile(file_), "");
}

TEST_F(ContactsFile, CreatesAMissingFileAsAnyNewFile) {
  // A new file normally asks for 0666, and 0666 without the bits of 027 is the 0640 expected
  // below.
  const mode_t oldMask = umask(027);
  const std::string outcome = SaveOutcome("A\r\nB\r\n");
  // The mask belongs to the whole process, so it is put back before an assertion can leave the
  // test.
  umask(oldMask);
  EXPECT_EQ(outcome, "saved");
  EXPECT_EQ(ReadFile(file_), "A\r\nB\r\n");
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(LoadContacts(), (ContactList{"A", "B"}));
}

TEST_F(ContactsFile, KeepsPermissionsAndOwner) {
  WriteFile(file_, "old\r\n");
  const passwd* nobody = Nobody();
  if (geteuid() == 0 && nobody) {
    // Only root can give the file away. For other users the test still checks the mode and that
    // the owner stays the same.
    ASSERT_EQ(chown(file_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  }
  ASSERT_EQ(chmod(file_.c_str(), 06754), 0);  // set-ID bits too, which a change of owner clears
  struct stat before, after;
  ASSERT_EQ(stat(file_.c_str(), &before), 0);
  EXPECT_EQ(SaveOutcome("new\r\n"), "saved");
  ASSERT_EQ(stat(file_.c_str(), &after), 0);
  EXPECT_EQ(ReadFile(file_), "new\r\n");
  // A save that set the mode first and the owner afterwards could lose the set-ID bits and leave
  // 0754.
  EXPECT_EQ(after.st_mode & 07777, 06754u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

TEST_F(ContactsFile, SymbolicLinkStaysALink) {
  ASSERT_EQ(mkdir("real", 0755), 0);
  WriteFile(dir_ + "/real/list.txt", "old\r\n");
  // The link target is relative and is resolved from the folder of the link.
  ASSERT_EQ(symlink("real/list.txt", "Contacts.txt"), 0);
  EXPECT_EQ(LoadContacts(), ContactList{"old"});
  EXPECT_EQ(SaveOutcome("new\r\n"), "saved");
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(ReadFile(dir_ + "/real/list.txt"), "new\r\n");
  // A temporary file would be just as wrong in the folder the link points to, so that one is
  // listed too.
  EXPECT_EQ(Listing(dir_ + "/real"), std::vector<std::string>{"list.txt"});
}

// Putting a new file in place of the old would cut the tie between the two names and leave the old
// text in other.txt. Reading both names shows that the shared file itself was rewritten, and the
// shorter text shows that it was also cut to length.
TEST_F(ContactsFile, HardLinkedFileIsRewrittenInPlace) {
  WriteFile(file_, "old contents that are longer\r\n");
  ASSERT_EQ(link("Contacts.txt", "other.txt"), 0);
  EXPECT_EQ(SaveOutcome("new\r\n"), "saved");
  EXPECT_EQ(ReadFile(file_), "new\r\n");
  EXPECT_EQ(ReadFile(dir_ + "/other.txt"), "new\r\n");
}

// The working directory changes between calls, so a path remembered from an earlier call would
// read or write the wrong file.
TEST_F(ContactsFile, UsesTheWorkingDirectoryOfEachCall) {
  ASSERT_EQ(mkdir("a", 0755), 0);
  ASSERT_EQ(mkdir("b", 0755), 0);
  WriteFile(dir_ + "/a/Contacts.txt", "in a\r\n");
  ASSERT_EQ(chdir("a"), 0);
  EXPECT_EQ(LoadContacts(), ContactList{"in a"});
  ASSERT_EQ(chdir("../b"), 0);
  EXPECT_TRUE(LoadContacts().empty());
  EXPECT_EQ(SaveOutcome("in b\r\n"), "saved");
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  EXPECT_EQ(ReadFile(dir_ + "/b/Contacts.txt"), "in b\r\n");
  EXPECT_EQ(ReadFile(dir_ + "/a/Contacts.txt"), "in a\r\n");
}

// Another copy of the program that holds the file: a process with a lock of
// the given kind on it, until the test ends.
class Holder {
 public:
  Holder(const std::string& path, int operation) {
    int ready[2];
    // A failure here leaves holding_ false, which the tests assert on before they rely on the
    // lock.
    if (pipe(ready) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // If the child kept its own copy of the write end, it would never notice the parent closing
      // the other one.
      close(release_[1]);
      // A flock lock belongs to the open file description, so the child opens the file itself and
      // loses the lock when it exits. Read access is enough even for LOCK_EX.
      const int fd = open(path.c_str(), O_RDONLY);
      const char ok = (fd >= 0 && flock(fd, operation) == 0) ? '1' : '0';
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      char c;
      pollfd pfd{release_[0], POLLIN, 0};
      poll(&pfd, 1, 30000);  // bounded, in case the test dies
      (void)!read(release_[0], &c, 1);
      _exit(0);
    }
    // With the parent's write end closed, a child that dies before reporting shows as end of file,
    // and holding_ stays false instead of the wait running its full time.
    close(ready[1]);
    close(release_[0]);
    char ok = '0';
    pollfd pfd{ready[0], POLLIN, 0};
    if (poll(&pfd, 1, 10000) == 1 && read(ready[0], &ok, 1) == 1) holding_ = ok == '1';
    close(ready[0]);
  }
  ~Holder() {
    if (pid_ > 0) {
      // Nothing is sent: closing the pipe is the signal. The waitpid after it guarantees that the
      // lock is gone when the destructor returns, so the next save can succeed.
      close(release_[1]);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool holding_ = false;
};

TEST_F(ContactsFile, FileBeingWrittenByAnotherCopy) {
  WriteFile(file_, "A\r\n");
  {
    const Holder writer(file_, LOCK_EX);
    ASSERT_TRUE(writer.Holding());
    // While another process writes, a load gives no entries instead of waiting or returning half a
    // file.
    EXPECT_TRUE(LoadContacts().empty());
    // The error text for EWOULDBLOCK shows that a save does not wait for the lock but gives up at
    // once.
    EXPECT_EQ(SaveOutcome("B\r\n"), CreateError(std::strerror(EWOULDBLOCK)));
    EXPECT_EQ(ReadFile(file_), "A\r\n");
  }
  EXPECT_EQ(SaveOutcome("B\r\n"), "saved");
  EXPECT_EQ(LoadContacts(), ContactList{"B"});
}

TEST_F(ContactsFile, FileBeingReadByAnotherCopy) {
  WriteFile(file_, "A\r\n");
  const Holder reader(file_, LOCK_SH);
  ASSERT_TRUE(reader.Holding());
  // Shared locks go together, so a second reader gets the entries, while the save below is
  // refused.
  EXPECT_EQ(LoadContacts(), ContactList{"A"});
  EXPECT_EQ(SaveOutcome("B\r\n"), CreateError(std::strerror(EWOULDBLOCK)));
  EXPECT_EQ(ReadFile(file_), "A\r\n");
}

TEST_F(ContactsFile, UnreadableFileGivesNoEntries) {
  REQUIRE_ROOT();
  WriteFile(file_, "A\r\nB\r\n");
  const auto loadAsNobody = [] { return RunAsNobody([] { return Joined(LoadContacts()); }); };
  // The control run: it proves that the user can reach folder and file, so the empty result
  // further down comes from mode 0 alone.
  EXPECT_EQ(loadAsNobody(), "[A][B]");
  ASSERT_EQ(chmod(file_.c_str(), 0), 0);
  EXPECT_EQ(loadAsNobody(), "");
}

TEST_F(ContactsFile, ReadOnlyFileIsReadButNotSaved) {
  REQUIRE_ROOT();
  const passwd* nobody = Nobody();
  ASSERT_NE(nobody, nullptr);
  // With a writable folder, a save could put a new file in place of the read-only one. The refusal
  // must therefore come from the file's own permissions.
  ASSERT_EQ(chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);  // the folder takes files
  WriteFile(file_, "A\r\n");
  ASSERT_EQ(chown(file_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chmod(file_.c_str(), 0444), 0);
  const std::string result = RunAsNobody([] {
    const std::string read = Joined(LoadContacts());
    return read + " " + SaveOutcome("B\r\n");
  });
  EXPECT_EQ(result, "[A] " + CreateError("Permission denied"));
  ExpectOnlyTheFileHolding("A\r\n");
}

TEST_F(ContactsFile, UnwritableFolderKeepsTheFile) {
  REQUIRE_ROOT();
  const passwd* nobody = Nobody();
  ASSERT_NE(nobody, nullptr);
  // The reverse of the read-only file: here the file may be written, but the folder belongs to
  // root with mode 0755, so no new file can be made in it. The save must refuse and keep the old
  // bytes.
  WriteFile(file_, "A\r\n");
  ASSERT_EQ(chown(file_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);  // the file itself is writable
  const std::string result = RunAsNobody([] { return SaveOutcome("B\r\n"); });
  EXPECT_EQ(result, CreateError("Permission denied"));
  ExpectOnlyTheFileHolding("A\r\n");
}

TEST_F(ContactsFile, FileOfAnotherOwnerKeepsItsOwner) {
  REQUIRE_ROOT();
  const passwd* nobody = Nobody();
  ASSERT_NE(nobody, nullptr);
  ASSERT_EQ(chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  WriteFile(file_, "old contents, longer than the new\r\n");
  ASSERT_EQ(chmod(file_.c_str(), 0666), 0);  // root's file, writable by all
  // A file created by this user could not be handed to root, so owner 0 afterwards shows that the
  // existing file was rewritten.
  const std::string result = RunAsNobody([] { return SaveOutcome("new\r\n"); });
  EXPECT_EQ(result, "saved");
  struct stat st;
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  ExpectOnlyTheFileHolding("new\r\n");
}

TEST_F(ContactsFile, FullDiskKeepsTheOldContents) {
  REQUIRE_ROOT();
  const std::string dir = dir_;
  const std::string result = RunInChild([dir] {
    const std::string ns = PrivateMounts();
    if (!ns.empty()) return ns;
    // The disk holds 16 KiB and the text to save is 1 MiB, so the save is sure to run out of
    // space.
    if (mount("tv-full", dir.c_str(), "tmpfs", 0, "size=16k,mode=0755") != 0)
      return std::string("skip: tmpfs: ") + std::strerror(errno);
    // The child's working directory still refers to the folder beneath the mount, so it has to
    // enter the path again to land on the small disk.
    if (chdir(dir.c_str()) != 0) return std::string("chdir failed");
    {
      std::ofstream("Contacts.txt", std::ios::binary) << "old\r\n";
    }
    std::string out = SaveOutcome(std::string(1 << 20, 'x'));
    out += " | " + Brief(ReadFile("Contacts.txt"));
    // Listed before the second name is made, so a name other than Contacts.txt would be a leftover
    // of the failed save.
    for (const auto& name : Listing(".")) out += " | " + name;
    // A file with a second name is rewritten in place: the space is taken
    // before the old bytes are touched.
    if (link("Contacts.txt", "second-name.txt") != 0) return std::string("link failed");
    out += " | " + SaveOutcome(std::string(1 << 20, 'y'));
    out += " | " + Brief(ReadFile("Contacts.txt"));
    // Without its second name the file is an ordinary one again for the last save.
    unlink("second-name.txt");
    // A save that fits still works on the same disk.
    out += " | " + SaveOutcome("new\r\n");
    out += " " + Joined(LoadContacts());
    return out;
  });
  SKIP_IF_CHILD_COULD_NOT(result);
  EXPECT_EQ(result,
            "EWriteError: Stream write error | old\r\n | Contacts.txt"
            " | EWriteError: Stream write error | old\r\n | saved [new]");
}

TEST_F(ContactsFile, ReadOnlyMountIsReadButNotSaved) {
  REQUIRE_ROOT();
  WriteFile(file_, "A\r\n");
  // Made before the mount, because nothing can be created in the folder once it is read-only.
  ASSERT_EQ(mkdir("empty", 0755), 0);
  const std::string dir = dir_;
  const std::string result = RunInChild([dir] {
    const std::string ns = PrivateMounts();
    if (!ns.empty()) return ns;
    // Linux ignores the read-only flag while a bind mount is being made, so a second call has to
    // remount it.
    if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return std::string("skip: read-only bind mount: ") + std::strerror(errno);
    if (chdir(dir.c_str()) != 0) return std::string("chdir failed");
    std::string out = Joined(LoadContacts());
    out += " | " + SaveOutcome("B\r\n");
    // A file that does not exist yet cannot be created there either.
    if (chdir("empty") != 0) return std::string("chdir failed");
    out += " | " + SaveOutcome("B\r\n");
    return out;
  });
  SKIP_IF_CHILD_COULD_NOT(result);
  EXPECT_EQ(result, "[A] | " + CreateError("Read-only file system") +
                        " | EFCreateError: Cannot create file \"" + dir_ +
                        "/empty/Contacts.txt\". Read-only file system");
  // Read in the parent, which does not see the child's mount, so this looks at the real file.
  EXPECT_EQ(ReadFile(file_), "A\r\n");
}

}  // namespace
