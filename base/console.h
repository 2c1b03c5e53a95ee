// Console output: the one sink for everything the compiler shows.
//
// Texts of the bulletin-board system carry its display conventions: "@X" and two
// upper-case hexadecimal digits is a colour code, "@OPTEXT@" stands for the
// substitution text of a message. The console has no colours, so `display`
// drops the codes and expands the marker; `printText` writes bytes unchanged.
//
// Output is buffered and goes to standard output (newline is LF), or into a
// string that a test or tool has asked to capture.
#pragma once

#include <string>
#include <string_view>

namespace zolc {

class Console {
 public:
  Console() = default;
  ~Console() { flush(); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Appends bytes to the current sink.
  void write(std::string_view bytes);
  // Writes buffered bytes to standard output (no effect while capturing).
  void flush();
  // Sends all later output into *sink (appended), or back to standard output
  // when sink is null. Buffered standard-output bytes are flushed first.
  void captureInto(std::string* sink);
  // Where output goes now: the sink given to captureInto, or null for standard output.
  std::string* capturedInto() const { return capture_; }
  // Drops all later output that is not captured instead of writing it to
  // standard output, for a compile whose caller does not show its console.
  void discardUncaptured() { discardUncaptured_ = true; }

  void newLine() { write("\n"); }
  void printText(std::string_view text) { write(text); }
  void printLine(std::string_view text) {
    write(text);
    newLine();
  }
  // Writes text as shown (see displayedText) with substitution for "@OPTEXT@".
  void display(std::string_view text, std::string_view substitution);

 private:
  std::string pending_;
  std::string* capture_ = nullptr;
  bool discardUncaptured_ = false;
};

// The text as the console shows it: up to its NUL, colour codes dropped, every
// "@OPTEXT@" replaced by substitution.
std::string displayedText(std::string_view text, std::string_view substitution);

// True when a colour code begins at the start of text; looks no further than
// the first character that fails.
bool isColourCode(std::string_view text);
// The value 0..255 of the two hexadecimal digits of a colour code at the start
// of text (which must satisfy isColourCode).
int colourCodeValue(std::string_view text);

}  // namespace zolc
