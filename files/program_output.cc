#include "files/program_output.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "driver/console.h"

namespace zolc {

namespace {

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a newly created file gets under the process's umask.
mode_t normalFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// An existing target that is a directory, or a file without its owner's write
// permission, is not to be replaced.
// errno tells why when it is not.
bool targetMayBeReplaced(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno == ENOENT;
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

// A new empty file beside path, open for writing; -1 on failure.
int createTemporaryFile(const std::string& path, std::string& temporaryName) {
  std::string pattern = directoryOf(path) + "/." + fileNameOf(path) + ".XXXXXX";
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

bool ProgramOutput::create(const std::string& path) {
  discard();
  failed_ = false;
  errorNumber_ = 0;
  target_ = path;
  int answer = 0;
  for (;;) {
    if (targetMayBeReplaced(path)) {
      fd_ = createTemporaryFile(path, temporary_);
      if (fd_ >= 0) return true;
    }
    errorNumber_ = errno;
    answer = ioRetryHook(answer, path, "Opening");
    if (answer == -1) break;
  }
  target_.clear();
  return false;
}

bool ProgramOutput::write(const void* data, std::size_t count) {
  if (fd_ < 0 || failed_) return false;
  const char* bytes = static_cast<const char*>(data);
  int answer = 0;
  while (!writeAll(fd_, bytes, count)) {
    errorNumber_ = errno;
    answer = ioRetryHook(answer, target_, "Writing");
    if (answer == -1) {
      failed_ = true;
      return false;
    }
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
  bool ok = ::fsync(fd_) == 0 && ::fchmod(fd_, normalFileMode()) == 0;
  if (!ok) errorNumber_ = errno;
  if (::close(fd_) != 0 && ok) {
    errorNumber_ = errno;
    ok = false;
  }
  fd_ = -1;
  if (ok && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    errorNumber_ = errno;
    ok = false;
  }
  if (!ok) {
    discard();
    return false;
  }
  // The rename is made durable with the directory; a failure here loses nothing written.
  const int directory = ::open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  temporary_.clear();
  target_.clear();
  return true;
}

void ProgramOutput::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  target_.clear();
  failed_ = false;
}

}  // namespace zolc
