#include "files/buffered_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "files/host_path.h"

namespace zolc {

namespace {

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';
constexpr char ControlZ = '\x1a';

// An open source file, held under a shared lock until it is closed. It reads
// ahead in pieces of four fills (one system call where there were four) and
// hands the reader its fills from there. After a failed read it reads only
// what each fill asks for, as a reader without the read-ahead would, so a
// damaged region fails the same fill either way.
class FileByteSource final : public ByteSource {
 public:
  static constexpr std::size_t ReadAheadSize = 8192;

  // fd is open on path, and opened is what fstat said of it then.
  FileByteSource(int fd, std::string path, const struct stat& opened)
      : fd_(fd), path_(std::move(path)), opened_(opened) {}
  ~FileByteSource() override { ::close(fd_); }
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  // Fills the whole request unless the file ends, so that a short count always
  // means the end of the file.
  long read(char* destination, std::size_t count) override {
    std::size_t total = 0;
    while (total < count && !ended_) {
      if (aheadStart_ == aheadEnd_) {
        if (readAheadFailed_) {
          const long direct = readDirect(destination + total, count - total);
          return direct < 0 ? -1 : static_cast<long>(total) + direct;
        }
        readAhead();
        continue;
      }
      const std::size_t n = std::min(count - total, aheadEnd_ - aheadStart_);
      std::memcpy(destination + total, ahead_.data() + aheadStart_, n);
      aheadStart_ += n;
      total += n;
    }
    return static_cast<long>(total);
  }

  bool rewind() override {
    aheadStart_ = aheadEnd_ = 0;
    ended_ = false;
    readAheadFailed_ = false;
    errorNumber_ = 0;
    if (::lseek(fd_, 0, SEEK_SET) == 0) return true;
    errorNumber_ = errno;
    return false;
  }

  std::string readError() const override { return errorNumber_ != 0 ? std::strerror(errorNumber_) : std::string(); }

  // A writer that truncated the file and has written part of it yet leaves
  // bytes that both passes read alike; its next write, or one between the
  // passes that restores the same bytes, still shows in the size or the
  // change time. The name is looked at too: it may have been pointed at
  // another file since the open.
  bool changedSinceOpen() const override {
    struct stat now {};
    if (::fstat(fd_, &now) != 0 || !sameVersion(now)) return true;
    return ::stat(path_.c_str(), &now) != 0 || !sameVersion(now);
  }

  std::optional<FileIdentity> file() const override { return identityOf(opened_); }

 private:
  // The next piece of the file into the read-ahead, or the end or a failure noted.
  void readAhead() {
    if (ahead_.empty()) ahead_.resize(ReadAheadSize);
    ssize_t got;
    do {
      got = ::read(fd_, ahead_.data(), ahead_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      errorNumber_ = errno;
      readAheadFailed_ = true;
    } else if (got == 0) {
      ended_ = true;
    } else {
      aheadStart_ = 0;
      aheadEnd_ = static_cast<std::size_t>(got);
    }
  }

  // Reads count bytes straight into destination, stopping only at the end of
  // the file; -1 on error.
  long readDirect(char* destination, std::size_t count) {
    std::size_t total = 0;
    while (total < count) {
      const ssize_t got = ::read(fd_, destination + total, count - total);
      if (got < 0) {
        if (errno == EINTR) continue;
        errorNumber_ = errno;
        return -1;
      }
      if (got == 0) {
        ended_ = true;
        break;
      }
      total += static_cast<std::size_t>(got);
    }
    return static_cast<long>(total);
  }

  bool sameVersion(const struct stat& now) const {
    return identityOf(now) == identityOf(opened_) && now.st_size == opened_.st_size &&
           now.st_ctim.tv_sec == opened_.st_ctim.tv_sec && now.st_ctim.tv_nsec == opened_.st_ctim.tv_nsec;
  }

  int fd_;
  std::string path_;
  struct stat opened_;
  int errorNumber_ = 0;  // of the last failed read or rewind
  std::vector<char> ahead_;
  std::size_t aheadStart_ = 0;
  std::size_t aheadEnd_ = 0;
  bool ended_ = false;
  bool readAheadFailed_ = false;
};

// One attempt to open name for reading: the source, or why it did not open
// (missing, not readable, not a regular file, or exclusively locked by
// another process).
struct OpenAttempt {
  std::unique_ptr<ByteSource> source;
  // Why not: a text of the layer's own, or else the system's error number.
  const char* reason = nullptr;
  int errorNumber = 0;

  std::string error() const { return reason != nullptr ? reason : std::strerror(errorNumber); }
};

OpenAttempt openSourceFile(const std::string& name, const Country& country) {
  const auto failed = [](int errorNumber, const char* reason = nullptr) {
    return OpenAttempt{nullptr, reason, errorNumber};
  };
  const std::optional<std::string> path = resolveExistingPath(name, country);
  if (!path) return failed(ENOENT);
  int fd;
  do {
    // Non-blocking only for the open itself, so that a FIFO cannot stall it.
    fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failed(errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    return failed(error);
  }
  auto source = std::make_unique<FileByteSource>(fd, *path, status);
  // Only a regular file has an end: a device or a pipe could feed lines forever.
  if (!S_ISREG(status.st_mode)) return failed(0, "not a regular file");
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return failed(errno);
  // Other readers are welcome, a writer holding an exclusive lock is not. A file
  // system that offers no locks at all does not keep the source from opening.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return failed(0, "locked by another process");
  return OpenAttempt{std::move(source)};
}

// The LFs in [first, last), a byte-wide count per block that the compiler
// keeps in vector registers.
std::uint64_t countLineFeeds(const char* first, const char* const last) {
  constexpr std::size_t BlockSize = 255;  // a byte-wide count holds every LF of a block
  std::uint64_t count = 0;
  while (first != last) {
    const auto block = std::min(static_cast<std::size_t>(last - first), BlockSize);
    unsigned char inBlock = 0;
    for (std::size_t i = 0; i < block; ++i) inBlock = static_cast<unsigned char>(inBlock + (first[i] == LineFeed));
    count += inBlock;
    first += block;
  }
  return count;
}

// Where [first, end) of bytes ends after its last LF (first when it holds
// none), eight bytes a step from the end: a line's tail is read word by word.
std::size_t afterLastLineFeed(const char* bytes, std::size_t first, std::size_t end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7fu;
    while (end - first >= sizeof(std::uint64_t)) {
      std::uint64_t word;
      std::memcpy(&word, bytes + end - sizeof word, sizeof word);
      const std::uint64_t x = word ^ (Ones * static_cast<unsigned char>(LineFeed));
      // The top bit of each byte that is 0 in x (an LF in word), and of no other.
      const std::uint64_t lineFeeds = ~(((x & Low7) + Low7) | x | Low7);
      if (lineFeeds != 0) {
        const auto lastByte = static_cast<std::size_t>((63 - std::countl_zero(lineFeeds)) / 8);
        return end - sizeof word + lastByte + 1;
      }
      end -= sizeof word;
    }
  }
  while (end > first && bytes[end - 1] != LineFeed) --end;
  return end;
}

}  // namespace

BufferedFile::~BufferedFile() { closeBuffered(); }

int BufferedFile::openBuffered(const std::string& name, const Country& country) {
  closeBuffered();
  OpenAttempt attempt = openSourceFile(name, country);
  if (attempt.source == nullptr) {
    openError_ = attempt.error();
    return -1;
  }
  openSource(std::move(attempt.source));
  return 0;
}

long MemoryByteSource::read(char* destination, std::size_t count) {
  const std::size_t n = std::min(count, bytes_.size() - position_);
  bytes_.copy(destination, n, position_);
  position_ += n;
  return static_cast<long>(n);
}

int BufferedFile::openSource(std::unique_ptr<ByteSource> source) {
  closeBuffered();
  openError_.clear();
  if (source == nullptr) return -1;
  source_ = std::move(source);
  buffer_.assign(ReadBufferSize + 1, '\0');  // and the guard
  return 0;
}

bool BufferedFile::fill() {
  readPos_ = 0;
  fillCount_ = 0;
  const long count = source_->read(buffer_.data(), ReadBufferSize);
  if (count < 0) {
    readFailed_ = true;
    return false;
  }
  std::size_t kept = std::min(static_cast<std::size_t>(count), ReadBufferSize);
  if (const void* controlZ = kept > 0 ? std::memchr(buffer_.data(), ControlZ, kept) : nullptr) {
    kept = static_cast<std::size_t>(static_cast<const char*>(controlZ) - buffer_.data());
    endOfFileSeen_ = true;
  } else if (kept < ReadBufferSize) {
    endOfFileSeen_ = true;
  }
  fillCount_ = kept;
  fillHasCarriageReturn_ = kept > 0 && std::memchr(buffer_.data(), CarriageReturn, kept) != nullptr;
  fillHasNul_ = kept > 0 && std::memchr(buffer_.data(), '\0', kept) != nullptr;
  digest_.add(buffer_.data(), kept);
  buffer_[kept] = LineFeedGuard;
  return kept > 0;
}

LineResult BufferedFile::readLine(std::string& destination, std::size_t size) {
  destination.clear();
  // The text for the caller ends at a NUL; the bytes after it on the line are dropped.
  const LineResult result = readLineThrough(size, [this, &destination](const char* first, const char* last) {
    const char* const stop = findLineEndOrNul(first, last);
    destination.append(first, stop);
    return stop;
  });
  if (result == LineResult::ReadError) destination.clear();
  return result;
}

LineResult BufferedFile::skipLine(std::size_t size) {
  return readLineThrough(size, [](const char* first, const char*) { return first; });
}

LineResult BufferedFile::skipLines(std::size_t size, std::uint64_t& lines) {
  lines = 0;
  const std::size_t room = size > 1 ? size - 1 : 1;
  for (;;) {
    // Lines that end by an LF in a fill without a CR are one memchr each.
    if (readPos_ < fillCount_ && !fillHasCarriageReturn_ && !pendingLineFeedSkip_) lines += skipLineFeedLines(room);
    const LineResult result = skipLine(size);
    if (result == LineResult::EndOfFile || result == LineResult::ReadError) return result;
    ++lines;
  }
}

std::uint64_t BufferedFile::skipLineFeedLines(std::size_t room) {
  // Lines to read past one memchr each before the rest of the fill is
  // counted instead, when they were short: a long line costs one memchr less
  // than counting its bytes, a short one more.
  constexpr std::uint64_t ProbeLines = 4;
  constexpr std::size_t ShortProbe = ProbeLines * 80;
  const char* const bytes = buffer_.data();
  std::uint64_t lines = 0;
  const std::size_t probeStart = readPos_;
  std::size_t lineStart = readPos_;
  // A line that reaches the room is left to skipLine.
  while (lineStart < fillCount_) {
    if (lines == ProbeLines && room >= fillCount_ && lineStart - probeStart < ShortProbe) {
      // No line in the fill reaches the room: the lines up to its last LF
      // are as many as its LFs there.
      const std::size_t end = afterLastLineFeed(bytes, lineStart, fillCount_);
      readPos_ = end;
      return lines + countLineFeeds(bytes + lineStart, bytes + end);
    }
    const void* lineFeed = std::memchr(bytes + lineStart, LineFeed, fillCount_ - lineStart);
    if (lineFeed == nullptr) break;
    const auto end = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - bytes);
    if (end - lineStart >= room) break;
    ++lines;
    lineStart = end + 1;
  }
  readPos_ = lineStart;
  return lines;
}

const char* BufferedFile::findLineEnd(const char* first, const char* last) const {
  const auto count = static_cast<std::size_t>(last - first);
  const char* lineEnd = count > 0 ? static_cast<const char*>(std::memchr(first, LineFeed, count)) : nullptr;
  if (fillHasCarriageReturn_) {
    const std::size_t beforeLineFeed = lineEnd != nullptr ? static_cast<std::size_t>(lineEnd - first) : count;
    if (const void* cr = beforeLineFeed > 0 ? std::memchr(first, CarriageReturn, beforeLineFeed) : nullptr) {
      lineEnd = static_cast<const char*>(cr);
    }
  }
  return lineEnd;
}

const char* BufferedFile::findLineEndOrNul(const char* first, const char* last) const {
  const char* stop = findLineEnd(first, last);
  if (stop == nullptr) stop = last;
  if (fillHasNul_ && stop != first) {
    if (const void* nul = std::memchr(first, '\0', static_cast<std::size_t>(stop - first))) {
      stop = static_cast<const char*>(nul);
    }
  }
  return stop;
}

void BufferedFile::rewindFile() {
  if (source_ == nullptr) return;
  readFailed_ = !source_->rewind();
  readPos_ = 0;
  fillCount_ = 0;
  endOfFileSeen_ = false;
  pendingLineFeedSkip_ = false;
  digest_ = ReadDigest{};
}

int BufferedFile::closeBuffered() {
  source_.reset();
  buffer_.clear();
  buffer_.shrink_to_fit();
  readPos_ = 0;
  fillCount_ = 0;
  endOfFileSeen_ = false;
  readFailed_ = false;
  pendingLineFeedSkip_ = false;
  digest_ = ReadDigest{};
  return 0;
}

}  // namespace zolc
