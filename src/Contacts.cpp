#include "Contacts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "forms/Exceptions.h"

namespace {

// Relative on purpose: the kernel resolves it against the working directory
// at each open.
constexpr const char* kFileName = "Contacts.txt";

// One transfer per system call at most; Linux moves a little under 2 GiB.
constexpr std::size_t kChunk = std::size_t{1} << 30;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

void SplitInto(std::string_view bytes, ContactList& list) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  // Room for every line first, so a long list is not moved again and again
  // while it fills; without that room it grows as it goes, as far as memory
  // allows.
  std::size_t lines = 1;
  for (const char* q = p; q != end; ++q) {
    if (*q == '\0') {
      end = q;
      break;
    }
    lines += *q == '\n' || (*q == '\r' && (q + 1 == end || q[1] != '\n'));
  }
  try {
    list.reserve(list.size() + lines);
  } catch (const std::bad_alloc&) {
  }
  while (p != end) {
    const char* q = p;
    while (q != end && *q != '\r' && *q != '\n') ++q;
    list.emplace_back(p, q);
    p = q;
    if (p != end && *p == '\r') ++p;
    if (p != end && *p == '\n') ++p;
  }
}

std::string FullPath() {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  return ec ? std::string(kFileName) : (cwd / kFileName).string();
}

// The system's text for an error, as the error box shows it: without
// trailing blanks, control characters and periods.
std::string SystemText(int error) {
  std::string text = std::generic_category().message(error);
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.back());
    if (c > ' ' && c != '.' && c != 0x7F) break;
    text.pop_back();
  }
  return text;
}

[[noreturn]] void RaiseCreateError(int error) {
  throw forms::EFCreateError("Cannot create file \"" + FullPath() + "\". " + SystemText(error));
}

bool WriteAll(int fd, const forms::AnsiString& text, bool atStart) {
  std::size_t done = 0;
  while (done < text.size()) {
    const std::size_t want = std::min(text.size() - done, kChunk);
    const ssize_t n = atStart ? pwrite(fd, text.data() + done, want, static_cast<off_t>(done))
                              : write(fd, text.data() + done, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A new file beside the contacts file, removed again unless it is kept.
class TempFile {
 public:
  explicit TempFile(const std::string& folder) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = folder + "/.Contacts.txt." + std::to_string(random()) + ".tmp";
      // 0666 like any new file: the process's umask and the folder's
      // default ACL decide what it becomes.
      fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) RaiseCreateError(errno);
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!kept_) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Rewrites a file that cannot be replaced without changing what it is (its
// owner cannot be given to a new file, or it has further hard links). The
// space is reserved first, so a full disk stops the save before a byte of
// the old contents is touched.
void RewriteInPlace(int fd, const forms::AnsiString& text) {
  if (!text.empty() &&
      fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    throw forms::EWriteError();
  if (!WriteAll(fd, text, true) || ftruncate(fd, static_cast<off_t>(text.size())) != 0 ||
      fsync(fd) != 0)
    throw forms::EWriteError();
}

}  // namespace

ContactList SplitContactLines(std::string_view bytes) {
  ContactList list;
  SplitInto(bytes, list);
  return list;
}

ContactList LoadContacts() {
  ContactList list;
  // Not blocking on the open keeps a FIFO of that name from hanging the
  // caller; only a regular file is read.
  const Fd fd(open(kFileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return list;
  // Another copy of the program that is writing the file holds it
  // exclusively; the file then reads as empty, without waiting.
  if (flock(fd.get(), LOCK_SH | LOCK_NB) != 0) return list;
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uintmax_t>(st.st_size) > PTRDIFF_MAX)
    return list;

  const auto size = static_cast<std::size_t>(st.st_size);
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size ? size : 1]);
  if (!buffer) return list;
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = read(fd.get(), buffer.get() + got, std::min(size - got, kChunk));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return list;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  try {
    SplitInto(std::string_view(buffer.get(), got), list);
  } catch (const std::bad_alloc&) {
    // Memory ran out during the split: the entries so far stand.
  }
  return list;
}

void SaveContacts(const forms::AnsiString& text) {
  // The old file, opened for writing so that one this process may not write
  // gives the create error even though the folder would take a new file,
  // and locked so that no other copy reads or writes it meanwhile.
  Fd old;
  struct stat held {};
  for (int attempt = 0;; ++attempt) {
    Fd fd(open(kFileName, O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
      if (errno != ENOENT) RaiseCreateError(errno);
      break;
    }
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) RaiseCreateError(errno);
    struct stat now;
    if (fstat(fd.get(), &held) != 0) RaiseCreateError(errno);
    // Another copy may have replaced the file between the open and the lock.
    if (stat(kFileName, &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
      old = std::move(fd);
      break;
    }
    if (attempt == 10) RaiseCreateError(EAGAIN);
  }

  // The new contents go to a file beside the old one (beside the file a
  // symbolic link names, so that the link stays), which replaces it only
  // once it is whole on the disk.
  std::string target = kFileName;
  if (old) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(kFileName, nullptr), &std::free);
    if (!real) RaiseCreateError(errno);
    target = real.get();
  }
  TempFile temp(FolderOf(target));
  if (old) {
    struct stat fresh;
    if (fstat(temp.fd(), &fresh) != 0) RaiseCreateError(errno);
    const bool sameOwner = fresh.st_uid == held.st_uid && fresh.st_gid == held.st_gid;
    if (held.st_nlink > 1 || (!sameOwner && fchown(temp.fd(), held.st_uid, held.st_gid) != 0)) {
      RewriteInPlace(old.get(), text);
      return;
    }
    // After the owner, which would clear the set-ID bits.
    if (fchmod(temp.fd(), held.st_mode & 07777) != 0) RaiseCreateError(errno);
  }
  if (!WriteAll(temp.fd(), text, false) || fsync(temp.fd()) != 0) throw forms::EWriteError();
  if (rename(temp.path().c_str(), target.c_str()) != 0) RaiseCreateError(errno);
  temp.Keep();
  // Make the rename itself last; a failure here changes nothing that the
  // next read would see.
  const Fd folder(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) fsync(folder.get());
}
