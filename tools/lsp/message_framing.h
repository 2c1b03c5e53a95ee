// JSON-RPC messages over a byte stream, each framed by a header block:
//
//   Content-Length: 52\r\n
//   \r\n
//   {"jsonrpc":"2.0","id":1,"method":"initialize",...}
//
// FrameReader takes the bytes as they arrive and hands out whole message
// bodies. A header block it cannot read (no Content-Length, a line without a
// colon, a length that is not a number) is given up: the reader skips ahead to
// the next "Content-Length" it finds. It never holds more than one message and
// the bytes that came with it, and hands out a body as a view into them; a
// message announced larger than MaxMessageBytes is read past without being kept.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zolc::lsp {

// The largest body the server takes in: a document of some 100 MB with its JSON.
inline constexpr std::size_t MaxMessageBytes = std::size_t{256} << 20;
// A header block longer than this is broken: real ones hold two short lines.
inline constexpr std::size_t MaxHeaderBytes = 8192;

struct FrameEvent {
  enum class Kind {
    Message,          // body holds a complete message body
    BrokenHeader,     // a header block was given up; the reader looks for the next one
    OversizedMessage  // a body longer than MaxMessageBytes was announced and is skipped
  };
  Kind kind;
  // Message: the body, inside the reader's buffer; valid until the reader's
  // next feed() or next().
  std::string_view body;
  std::size_t announcedLength = 0;  // OversizedMessage: the length its header gave
};

class FrameReader {
 public:
  void feed(std::string_view bytes);
  // The next event the bytes fed so far complete, or nullopt when more are needed.
  std::optional<FrameEvent> next();
  // True while the reader is skipping ahead after a broken header: if the input
  // ends now, no further header was found.
  bool searchingForHeader() const { return state_ == State::Searching; }

 private:
  enum class State { Header, Body, Skipping, Searching };
  // Reads the header block at the start of the unread bytes; nullopt when it is not complete yet.
  std::optional<FrameEvent> readHeader();
  void consume(std::size_t count) { start_ += count; }
  // Drops the bytes read, keeping the buffer no larger than what is unread.
  void compact();
  std::string_view unread() const { return std::string_view(buffer_).substr(start_); }

  std::string buffer_;
  std::size_t start_ = 0;  // first unread byte of buffer_
  State state_ = State::Header;
  std::size_t bodyLength_ = 0;  // Body: the length announced; Skipping: bytes still to skip
};

// The body with its header block, ready to write.
std::string framedMessage(std::string_view body);

}  // namespace zolc::lsp
