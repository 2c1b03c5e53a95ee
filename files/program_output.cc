#include "files/program_output.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>


namespace zolc {

namespace {

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The permissions a newly created file gets under the process's umask. Read
// once: reading it sets it, which another thread writing a file would see.
mode_t normalFileMode() {
  static const mode_t mask = [] {
    const mode_t current = ::umask(0);
    ::umask(current);
    return current;
  }();
  return static_cast<mode_t>(0666 & ~mask);
}

// Symbolic links in a chain of more than this many are taken for a loop.
constexpr int MaxLinksFollowed = 40;

// The file at the end of a chain of symbolic links: its path, and what lstat
// said of it (found false, errno telling why, when it does not exist yet). It
// is no link, so stat would say the same.
struct LinkEnd {
  std::string path;
  bool found = false;
  int errorNumber = 0;
  struct stat status {};
};

// The file path stands for: path itself, or the end of its chain of symbolic
// links (which need not exist yet). nullopt when a link cannot be read or the
// chain is too long.
std::optional<LinkEnd> followLinks(std::string path) {
  for (int followed = 0; followed <= MaxLinksFollowed; ++followed) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return LinkEnd{std::move(path), false, errno, {}};
    if (!S_ISLNK(status.st_mode)) return LinkEnd{std::move(path), true, 0, status};
    std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<std::size_t>(length) >= link.size()) return std::nullopt;
    link.resize(static_cast<std::size_t>(length));
    if (link.empty()) return std::nullopt;
    const std::size_t slash = path.rfind('/');
    path = link.front() == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
  }
  return std::nullopt;
}

// An existing target that is a directory, or a file without its owner's write
// permission, is not to be replaced.
// errno tells why when it is not.
bool targetMayBeReplaced(const LinkEnd& target) {
  if (!target.found) {
    errno = target.errorNumber;
    return errno == ENOENT;
  }
  const struct stat& status = target.status;
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if ((status.st_mode & S_IWUSR) == 0) {
    errno = EACCES;
    return false;
  }
  return true;
}

// Gives the new file the replaced file's owner, group and permission bits, or
// the permissions of a new file when there is none to replace. Owner and group
// are set as far as the process may (usually only root may give a file away).
bool takeOverAttributes(int fd, const std::string& target) {
  struct stat replaced {};
  if (::stat(target.c_str(), &replaced) != 0 || !S_ISREG(replaced.st_mode)) {
    return ::fchmod(fd, normalFileMode()) == 0;
  }
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
    [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
  }
  return ::fchmod(fd, replaced.st_mode & 07777) == 0;
}

// A new empty file in the directory of path, open for writing; -1 on failure.
// Its name is short, so that it fits wherever the target's name fits.
int createTemporaryFile(const std::string& path, std::string& temporaryName) {
  std::string pattern = directoryOf(path) + "/.zolcXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) temporaryName.assign(name.data());
  return fd;
}

bool writeAll(int fd, const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, data, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

ProgramOutput::~ProgramOutput() { discard(); }

bool ProgramOutput::create(const std::string& path, const std::optional<FileIdentity>& source) {
  discard();
  failed_ = false;
  errorNumber_ = 0;
  refusal_ = Refusal::None;
  std::optional<LinkEnd> target = followLinks(path);
  if (!target) {
    errorNumber_ = ELOOP;
  } else if (target->found && source && identityOf(target->status) == *source) {
    refusal_ = Refusal::TargetIsSource;
  } else if (target->found && !S_ISREG(target->status.st_mode) && !S_ISDIR(target->status.st_mode)) {
    // A device, a named pipe or a socket: renaming over it would put a
    // regular file in its place (as root, /dev/null's).
    refusal_ = Refusal::NotRegularFile;
  } else if (!targetMayBeReplaced(*target)) {
    errorNumber_ = errno;
  } else {
    target_ = std::move(target->path);
    const SignalBlock block;
    signalGuard_.emplace();
    fd_ = createTemporaryFile(target_, temporary_);
    if (fd_ >= 0) {
      signalGuard_->guard(&temporary_);
      return true;
    }
    errorNumber_ = errno;
    signalGuard_.reset();
  }
  target_.clear();
  return false;
}

std::string ProgramOutput::failureReason() const {
  switch (refusal_) {
    case Refusal::TargetIsSource:
      return "it is the source file";
    case Refusal::NotRegularFile:
      return "not a regular file";
    case Refusal::None:
      break;
  }
  return std::strerror(errorNumber_ != 0 ? errorNumber_ : EIO);
}

bool ProgramOutput::write(const void* data, std::size_t count) {
  if (fd_ < 0 || failed_) return false;
  const char* bytes = static_cast<const char*>(data);
  if (!writeAll(fd_, bytes, count)) {
    errorNumber_ = errno;
    failed_ = true;
    return false;
  }
  return true;
}

bool ProgramOutput::writeWord(std::int16_t word) {
  const auto bits = static_cast<std::uint16_t>(word);
  const unsigned char bytes[2] = {static_cast<unsigned char>(bits & 0xFFu),
                                  static_cast<unsigned char>(bits >> 8)};
  return write(bytes, sizeof bytes);
}

bool ProgramOutput::commit() {
  if (fd_ < 0 || failed_) {
    discard();
    return false;
  }
  bool ok = ::fsync(fd_) == 0 && takeOverAttributes(fd_, target_);
  if (!ok) errorNumber_ = errno;
  if (::close(fd_) != 0 && ok) {
    errorNumber_ = errno;
    ok = false;
  }
  fd_ = -1;
  if (ok) {
    // Renamed and no longer guarded in one step: a signal never unlinks the name once it is gone.
    const SignalBlock block;
    ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (ok) {
      signalGuard_->guard(nullptr);
      temporary_.clear();
    } else {
      errorNumber_ = errno;
    }
  }
  if (!ok) {
    discard();
    return false;
  }
  signalGuard_.reset();
  // The rename is made durable with the directory; a failure here loses nothing written.
  const int directory = ::open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  target_.clear();
  return true;
}

void ProgramOutput::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    const SignalBlock block;
    ::unlink(temporary_.c_str());
    if (signalGuard_) signalGuard_->guard(nullptr);
    temporary_.clear();
  }
  signalGuard_.reset();
  target_.clear();
  failed_ = false;
}

}  // namespace zolc
