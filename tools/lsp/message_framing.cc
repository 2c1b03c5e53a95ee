#include "tools/lsp/message_framing.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace zolc::lsp {

namespace {

constexpr std::string_view LengthField = "content-length";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Where the field name "Content-Length" (any case) next begins in text, from `from` on.
std::size_t findLengthField(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i + LengthField.size() <= text.size(); ++i) {
    if (equalsIgnoringCase(text.substr(i, LengthField.size()), LengthField)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

void FrameReader::feed(std::string_view bytes) {
  if (state_ == State::Skipping) {
    const std::size_t skipped = std::min(bodyLength_, bytes.size());
    bodyLength_ -= skipped;
    bytes.remove_prefix(skipped);
    if (bodyLength_ == 0) state_ = State::Header;
  }
  // Drop what was read before appending, so the buffer holds one message at most.
  compact();
  buffer_.append(bytes);
}

void FrameReader::compact() {
  if (start_ == 0) return;
  if (start_ == buffer_.size()) {
    // A large message leaves no large buffer behind it.
    if (buffer_.capacity() > (std::size_t{1} << 20)) {
      std::string().swap(buffer_);
    } else {
      buffer_.clear();
    }
    start_ = 0;
  } else if (start_ >= buffer_.size() / 2 || start_ > (std::size_t{1} << 16)) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
}

std::optional<FrameEvent> FrameReader::readHeader() {
  const std::string_view text = unread();
  std::size_t cursor = 0;
  std::optional<std::size_t> length;
  bool broken = false;
  for (;;) {
    const std::size_t newline = text.find('\n', cursor);
    if (newline == std::string_view::npos) {
      if (text.size() <= MaxHeaderBytes) return std::nullopt;
      broken = true;
      break;
    }
    std::string_view line = text.substr(cursor, newline - cursor);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (newline + 1 > MaxHeaderBytes) {
      broken = true;  // a line that long is none of a header's: the search may start inside it
      break;
    }
    cursor = newline + 1;
    if (line.empty()) break;  // the end of the header block
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      broken = true;
      break;
    }
    if (!equalsIgnoringCase(trimmed(line.substr(0, colon)), LengthField))
      continue;  // Content-Type and others
    const std::string_view value = trimmed(line.substr(colon + 1));
    std::size_t parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        (length && *length != parsed)) {
      broken = true;
      break;
    }
    length = parsed;
  }
  if (broken || !length) {
    // Skip the lines read (the broken one included), or for a block that
    // never ends a line its first byte, so that the search finds no field
    // of them again.
    consume(std::max<std::size_t>(cursor, 1));
    state_ = State::Searching;
    return FrameEvent{FrameEvent::Kind::BrokenHeader, {}, 0};
  }
  consume(cursor);
  if (*length > MaxMessageBytes) {
    state_ = State::Skipping;
    bodyLength_ = *length;
    const std::size_t skipped = std::min(bodyLength_, unread().size());
    consume(skipped);
    bodyLength_ -= skipped;
    if (bodyLength_ == 0) state_ = State::Header;
    return FrameEvent{FrameEvent::Kind::OversizedMessage, {}, *length};
  }
  state_ = State::Body;
  bodyLength_ = *length;
  return next();
}

std::optional<FrameEvent> FrameReader::next() {
  compact();
  switch (state_) {
    case State::Skipping:
      return std::nullopt;
    case State::Searching: {
      const std::size_t found = findLengthField(unread(), 0);
      if (found == std::string_view::npos) {
        // Keep only what could be the beginning of the field name.
        const std::size_t keep = std::min(unread().size(), LengthField.size() - 1);
        consume(unread().size() - keep);
        return std::nullopt;
      }
      consume(found);
      state_ = State::Header;
      return readHeader();
    }
    case State::Header:
      if (unread().empty()) return std::nullopt;
      return readHeader();
    case State::Body:
      if (unread().size() < bodyLength_) return std::nullopt;
      FrameEvent event{FrameEvent::Kind::Message, unread().substr(0, bodyLength_), 0};
      consume(bodyLength_);
      state_ = State::Header;
      return event;
  }
  return std::nullopt;
}

std::string framedMessage(std::string_view body) {
  std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  framed.append(body);
  return framed;
}

}  // namespace zolc::lsp
