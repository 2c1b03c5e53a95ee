/*
 * Turns a name into the bytes of one program file, or into an exit code and a reason. A name other
 * than "-" is tested by stat, opened, tested again by fstat, sized, read, and probed for one more
 * byte; the first failing step ends the load. Standard input is not asked for a size: its buffer
 * grows chunk by chunk and the limit is checked on the way. A failure carries no bytes, even when
 * some were already read.
 */
#include "zoxdump/program_file_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "zoxdump/command_line.h"

namespace zolc::zoxdump {

namespace {

LoadedProgramFile unreadable(std::string reason) {
  return LoadedProgramFile{std::nullopt, ExitUnreadable, std::move(reason)};
}

// Closes the descriptor on every way out.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string notRegularReason(mode_t mode) {
  return S_ISDIR(mode) ? std::strerror(EISDIR) : "not a regular file";
}

LoadedProgramFile tooLarge(std::string_view bytes) {
  // Offsets start at 0, so the one named here is the first byte past the limit. Unlike a read
  // failure, this gives ExitInvalid.
  return LoadedProgramFile{std::nullopt, ExitInvalid,
                           "offset " + std::to_string(MaximumProgramFileSize) + ": " + std::string(bytes) +
                               " are more than a program file can hold (" +
                               std::to_string(MaximumProgramFileSize) + ")"};
}

// Standard input, whatever it is (a pipe, a file, a terminal), read to its end.
LoadedProgramFile loadStandardInput() {
  std::vector<std::uint8_t> bytes;
  constexpr std::size_t Chunk = std::size_t{1} << 16;
  try {
    for (;;) {
      const std::size_t filled = bytes.size();
      bytes.resize(filled + Chunk);
      const ssize_t got = ::read(STDIN_FILENO, bytes.data() + filled, Chunk);
      if (got < 0 && errno == EINTR) {
        // The 65536 bytes added for this read were not filled, so they come off before the retry.
        bytes.resize(filled);
        continue;
      }
      if (got < 0) return unreadable(std::strerror(errno));
      bytes.resize(filled + static_cast<std::size_t>(got));
      if (got == 0) break;
      // Tested after each chunk, so endless input is refused with at most 65536 bytes beyond the
      // limit held.
      if (bytes.size() > MaximumProgramFileSize) return tooLarge("standard input's bytes");
    }
  } catch (const std::bad_alloc&) {
    // A failed resize leaves the vector unchanged, so size() is what was read so far.
    return unreadable("out of memory for its " + std::to_string(bytes.size()) + " bytes");
  }
  bytes.shrink_to_fit();
  return LoadedProgramFile{std::move(bytes), ExitValid, {}};
}

}  // namespace

LoadedProgramFile loadProgramFile(const std::string& name) {
  if (name == "-") return loadStandardInput();
  // Judged before the open, which alone could block (a FIFO) or act (a device).
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) return unreadable(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return unreadable(notRegularReason(status.st_mode));

  int fd;
  do {
    // O_NONBLOCK keeps a FIFO that took over the name after stat from blocking here; O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return unreadable(std::strerror(errno));
  const OpenFile file(fd);
  // The name may have been replaced by something else since the test above.
  if (::fstat(fd, &status) != 0) return unreadable(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return unreadable(notRegularReason(status.st_mode));

  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > MaximumProgramFileSize) return tooLarge("the file's " + std::to_string(size) + " bytes");

  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return unreadable("out of memory for its " + std::to_string(size) + " bytes");
  }
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return unreadable(std::strerror(errno));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  // A file that shrank or grew while it was read is no one program file.
  unsigned char extra = 0;
  // If the size was 100 and the file is now 120 bytes, the loop stops at 100 and this read returns
  // 1.
  ssize_t more;
  do {
    more = ::read(fd, &extra, 1);
  } while (more < 0 && errno == EINTR);
  if (more < 0) return unreadable(std::strerror(errno));
  if (filled != bytes.size() || more > 0) return unreadable("the file changed while it was read");
  return LoadedProgramFile{std::move(bytes), ExitValid, {}};
}

}  // namespace zolc::zoxdump
