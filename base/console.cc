#include "base/console.h"

#include <cerrno>
#include <unistd.h>

#include <new>


namespace zolc {

namespace {

// Standard output is written in blocks of about this size; the rest waits for flush().
constexpr std::size_t FlushThreshold = 4096;

constexpr std::string_view SubstitutionMarker = "@OPTEXT@";

bool isColourDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

int colourDigitValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Writes all of bytes to standard output. A failed write (a closed pipe, a full
// disk) drops the output: the exit code still tells the result.
void writeToStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (written == 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void Console::write(std::string_view bytes) {
  if (capture_ != nullptr) {
    capture_->append(bytes);
    return;
  }
  if (discardUncaptured_) return;
  if (pending_.size() + bytes.size() > pending_.capacity()) {
    // Room for a block, taken once; without it (memory has run out) the
    // bytes go out at once, so that the message saying so is still shown.
    flush();
    try {
      pending_.reserve(FlushThreshold);
    } catch (const std::bad_alloc&) {
    }
    if (bytes.size() > pending_.capacity()) {
      writeToStandardOutput(bytes);
      return;
    }
  }
  pending_.append(bytes);  // within the capacity: allocates nothing
  if (pending_.size() >= FlushThreshold) flush();
}

void Console::flush() {
  if (capture_ != nullptr || pending_.empty()) return;
  writeToStandardOutput(pending_);
  pending_.clear();
}

void Console::captureInto(std::string* sink) {
  if (capture_ == nullptr) flush();
  capture_ = sink;
}

std::string displayedText(std::string_view text, std::string_view substitution) {
  text = text.substr(0, text.find('\0'));  // a text ends at its NUL
  std::string shown;
  shown.reserve(text.size() + substitution.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view rest = text.substr(pos);
    if (isColourCode(rest)) {
      pos += 4;
    } else if (rest.starts_with(SubstitutionMarker)) {
      // The substitution text is shown as it is: codes and markers inside it stay literal.
      shown.append(substitution);
      pos += SubstitutionMarker.size();
    } else {
      shown.push_back(text[pos]);
      ++pos;
    }
  }
  return shown;
}

void Console::display(std::string_view text, std::string_view substitution) {
  write(displayedText(text, substitution));
}

bool isColourCode(std::string_view text) {
  if (text.size() < 1 || text[0] != '@') return false;
  if (text.size() < 2 || text[1] != 'X') return false;
  if (text.size() < 3 || !isColourDigit(text[2])) return false;
  if (text.size() < 4 || !isColourDigit(text[3])) return false;
  return true;
}

int colourCodeValue(std::string_view text) {
  return colourDigitValue(text[2]) * 16 + colourDigitValue(text[3]);
}

}  // namespace zolc
