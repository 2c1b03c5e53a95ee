// The buffered source reader.
//
// Reads the source line by line through a 2048-byte buffer. CR LF, a lone CR
// and a lone LF each end one line; a line longer than the caller's room is
// returned in pieces; a Ctrl-Z ends the file. A read error is told apart from
// the end of the file, so a pass never mistakes a damaged read for a short source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "files/file_identity.h"

namespace zolc {

// Where a BufferedFile gets its bytes: an open file, or anything a test supplies.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to count bytes; returns the number read (0 at the end), or -1 on error.
  virtual long read(char* destination, std::size_t count) = 0;
  // Goes back to the first byte; false on error.
  virtual bool rewind() = 0;
  // Why the last read failed (the system's error text); empty when none did.
  virtual std::string readError() const { return {}; }
  // Whether the bytes may differ from those there when it opened. Bytes in
  // memory never change.
  virtual bool changedSinceOpen() const { return false; }
  // The file read, when it is one.
  virtual std::optional<FileIdentity> file() const { return std::nullopt; }
};

// Bytes held in memory (a buffer compiled without a file). The bytes must
// outlive the source.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  long read(char* destination, std::size_t count) override;
  bool rewind() override {
    position_ = 0;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

enum class LineResult {
  Ended = 0,      // a line ended by its line end (also when cut at the room)
  Cut = 1,        // a line cut at the room without a line end, or the last line without one
  EndOfFile = -1, // no further line
  ReadError = -2, // the source could not be read; no further line
};

inline constexpr std::size_t ReadBufferSize = 2048;
// The byte after the piece a consumer of readLineThrough reads.
inline constexpr char LineFeedGuard = '\n';

// What a reader has taken from its source since it opened or rewound: the
// number of bytes and an FNV-1a 64-bit hash of them, taken a whole 8-byte word
// at a time (one step costs what one byte of the byte-wise hash does) and the
// last bytes of each piece one by one. Two passes over the same source read it
// in the same pieces, so equal bytes give equal digests; a source rewritten in
// between almost surely gives another.
struct ReadDigest {
  static constexpr std::uint64_t OffsetBasis = 0xcbf29ce484222325u;
  static constexpr std::uint64_t Prime = 0x100000001b3u;
  std::uint64_t length = 0;
  std::uint64_t hash = OffsetBasis;

  void add(const char* bytes, std::size_t count) {
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {  // four steps a round: less loop per byte
      std::uint64_t words[4];
      std::memcpy(words, bytes + i, sizeof words);
      hash = (hash ^ words[0]) * Prime;
      hash = (hash ^ words[1]) * Prime;
      hash = (hash ^ words[2]) * Prime;
      hash = (hash ^ words[3]) * Prime;
    }
    for (; i + 8 <= count; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      hash = (hash ^ word) * Prime;
    }
    for (; i < count; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * Prime;
    length += count;
  }
  bool operator==(const ReadDigest&) const = default;
};

class BufferedFile {
 public:
  BufferedFile() = default;
  ~BufferedFile();
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // Opens name (its components matched case-insensitively by the country
  // settings when not found as written) read-only under a shared lock. 0, or
  // -1 with nothing open (missing, not readable, exclusively locked, not a
  // regular file...) and openError() telling why.
  int openBuffered(const std::string& name, const Country& country);
  // Why the last openBuffered failed, as a short text ("not a regular file").
  const std::string& openError() const { return openError_; }
  // Reads from a supplied source instead of a file (tests, tools). Returns 0.
  int openSource(std::unique_ptr<ByteSource> source);

  // Reads one line of at most size - 1 characters into destination (replacing
  // its content). Bytes after a NUL are kept out of the text.
  LineResult readLine(std::string& destination, std::size_t size);
  // Reads past the line readLine would read, with the same result, the same
  // bytes read and digested, and no text kept.
  LineResult skipLine(std::size_t size);
  // Reads past every further line as skipLine does, until the end of the file
  // (EndOfFile) or a read error (ReadError); lines is the number read past.
  LineResult skipLines(std::size_t size, std::uint64_t& lines);
  // Reads one line as readLine does, handing its bytes to consume instead of
  // keeping them: consume(first, last) gets the line's bytes in the buffer,
  // one piece per fill, and returns last, or the first CR or LF among them,
  // or any other byte from which on it wants no more of the line (the
  // pieces after that go unseen). It sees no CR or LF but where it stops.
  // The byte at last may be read and is an LF (a guard), so a consumer's
  // loop may stop there without a test for the end.
  template <typename Consumer>
  LineResult readLineThrough(std::size_t size, Consumer&& consume);

  // Back to the first byte; clears the end-of-file mark and the digest.
  void rewindFile();
  // The bytes handed out by fills since the file opened or was last rewound
  // (those before a Ctrl-Z only).
  const ReadDigest& readDigest() const { return digest_; }
  // Closes; the object holds no file afterwards. Always 0.
  int closeBuffered();

  bool isOpen() const { return source_ != nullptr; }
  // Whether a read failed since the file opened or was last rewound, and why.
  bool readFailed() const { return readFailed_; }
  std::string readError() const { return source_ != nullptr ? source_->readError() : std::string(); }
  // Whether the file may have changed since it opened: its size, change time
  // (which also moves on chmod and link) or identity differ now, on the open
  // descriptor or under the name it was opened by. Two passes whose digests
  // agree may still have read the same half-written file; this tells.
  bool changedSinceOpen() const { return source_ != nullptr && source_->changedSinceOpen(); }
  // The file open, when a file is.
  std::optional<FileIdentity> file() const { return source_ != nullptr ? source_->file() : std::nullopt; }

 private:
  bool fill();  // false when no byte could be read (end or error)
  // The first CR or LF in [first, last) of the buffer, or null.
  const char* findLineEnd(const char* first, const char* last) const;
  // Reads past the lines that end by an LF in the rest of the fill, up to
  // one that might be cut at the room; returns their number.
  std::uint64_t skipLineFeedLines(std::size_t room);
  // The first CR, LF or NUL in [first, last) of the buffer, or last.
  const char* findLineEndOrNul(const char* first, const char* last) const;

  std::unique_ptr<ByteSource> source_;
  std::string openError_;
  std::vector<char> buffer_;  // the fill's bytes, then an LF as a guard
  std::size_t readPos_ = 0;
  std::size_t fillCount_ = 0;
  ReadDigest digest_;
  bool endOfFileSeen_ = false;
  bool readFailed_ = false;
  bool pendingLineFeedSkip_ = false;  // a CR ended the previous piece; an LF right after belongs to it
  // Whether the bytes of the last fill hold a CR or a NUL: most fills hold
  // neither, and a line end is then the next LF.
  bool fillHasCarriageReturn_ = false;
  bool fillHasNul_ = false;
};

template <typename Consumer>
LineResult BufferedFile::readLineThrough(std::size_t size, Consumer&& consume) {
  if (source_ == nullptr) return LineResult::EndOfFile;
  if (readFailed_) return LineResult::ReadError;
  std::size_t room = size > 1 ? size - 1 : 1;
  bool taken = false;     // some bytes of the line were read
  bool consuming = true;  // consume still wants the line's bytes

  for (;;) {
    if (readPos_ >= fillCount_) {
      if (endOfFileSeen_) return taken ? LineResult::Cut : LineResult::EndOfFile;
      if (!fill()) {
        if (readFailed_) return LineResult::ReadError;
        return taken ? LineResult::Cut : LineResult::EndOfFile;
      }
    }

    // The LF of a CR LF pair whose CR ended the previous fill belongs to that line end.
    if (pendingLineFeedSkip_) {
      pendingLineFeedSkip_ = false;
      if (buffer_[readPos_] == '\n') {
        ++readPos_;
        continue;
      }
    }

    const char* const first = buffer_.data() + readPos_;
    const char* const last = buffer_.data() + fillCount_;
    const auto available = static_cast<std::size_t>(last - first);
    const char* const limit = first + (available < room ? available : room);
    const char* lineEnd = nullptr;
    if (consuming) {
      // A piece cut at the room gets an LF after it while it is consumed, as
      // the fill has one after its end.
      char* const guard = buffer_.data() + (limit - buffer_.data());
      const char byteAtGuard = *guard;
      *guard = LineFeedGuard;
      const char* const scanned = consume(first, limit);
      *guard = byteAtGuard;
      if (scanned != limit && (*scanned == '\r' || *scanned == '\n')) {
        lineEnd = scanned;  // before the room
      } else {
        consuming = scanned == limit;
        lineEnd = findLineEnd(scanned, last);  // up to scanned the bytes hold no line end
      }
    } else {
      lineEnd = findLineEnd(first, last);
    }

    if (lineEnd != nullptr) {
      const auto before = static_cast<std::size_t>(lineEnd - first);
      if (before >= room) {
        // Cut at the room: the line end stays and ends the next (empty) line.
        readPos_ += room;
        return LineResult::Ended;
      }
      readPos_ += before + 1;
      if (*lineEnd == '\r') {
        if (readPos_ < fillCount_) {
          if (buffer_[readPos_] == '\n') ++readPos_;
        } else {
          pendingLineFeedSkip_ = true;
        }
      }
      return LineResult::Ended;
    }

    if (available >= room) {
      readPos_ += room;
      return LineResult::Cut;
    }

    readPos_ = fillCount_;
    room -= available;
    taken = true;
    if (endOfFileSeen_) return LineResult::Cut;
  }
}

}  // namespace zolc
