// Statement dispatch: every piece of statement text is compiled through
// compileLine, or, as a source line read, through compileSourceLine.
#pragma once

#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/country.h"
#include "files/buffered_file.h"
#include "statements/normalised_bytes.h"
#include "statements/statement_table.h"

namespace zolc {

class CompileContext;
class ModelRecorder;

// Rewrites text in place: upper case, TAB to blank, brackets and braces to
// parentheses, comments cut and runs of blanks folded outside double quotes;
// no leading blank, exactly one trailing blank. quoteOpen and parenBalance are
// the caller's (set them to false/0 first).
void normaliseLine(std::string& text, const Country& country, bool& quoteOpen, int& parenBalance);

// Normalises a source line as normaliseLine does, straight from the bytes
// the reader hands over (BufferedFile::readLineThrough), piece by piece.
class SourceLineNormaliser {
 public:
  explicit SourceLineNormaliser(const Country& country) : table_(&country.sourceByteTable()) {}

  // Room for lines of up to size - 1 characters, so that reading them
  // allocates nothing. Throws std::bad_alloc.
  void makeRoom(std::size_t size) {
    if (text_.size() < size) text_.resize(size);
  }
  void startLine() {
    size_ = 0;
    quoteOpen_ = false;
    parenBalance_ = 0;
  }
  // Normalises [first, last) onto the line so far. Returns last, or the first
  // CR or LF (where the line ends), or the byte from which on the line holds
  // no text (a comment or a NUL). The byte at last must be LineFeedGuard, as
  // BufferedFile::readLineThrough makes it: it ends the loops.
  const char* feed(const char* first, const char* last) {
    // One byte of room beyond the bytes for finishLine's blank.
    const auto count = static_cast<std::size_t>(last - first);
    if (text_.size() <= size_ + count) text_.resize(size_ + count + 1);
    assert(*last == LineFeedGuard);
    char* const start = text_.data();
    char* out = start + size_;
    const char* const stop = normalising::normaliseBytes<true>(*table_, nullptr, first, last, start, out,
                                                               quoteOpen_, parenBalance_);
    size_ = static_cast<std::size_t>(out - start);
    return stop;
  }
  // Drops the trailing blanks and puts the one blank at the end.
  void finishLine() {
    if (text_.size() <= size_) text_.resize(size_ + 1);
    char* const data = text_.data();
    while (size_ > 0 && data[size_ - 1] == ' ') --size_;
    data[size_++] = ' ';
  }

  std::string_view text() const { return {text_.data(), size_}; }
  // The finished line is empty or a comment: compileSourceLine would do nothing with it.
  bool holdsNoStatement() const { return size_ <= 1 && !quoteOpen_ && parenBalance_ == 0; }
  bool quoteOpen() const { return quoteOpen_; }
  int parenBalance() const { return parenBalance_; }

 private:
  const SourceByteTable* table_;
  std::string text_;  // only grows: its first size_ characters are the line
  std::size_t size_ = 0;
  bool quoteOpen_ = false;
  int parenBalance_ = 0;
};

// compileLine for the finished line of a SourceLineNormaliser; rest is the
// room that the statement's text after its keyword is put in.
StatementResult compileSourceLine(CompileContext& context, const SourceLineNormaliser& line, std::string& rest);
// compileSourceLine while recorder (the context's) records a model.
StatementResult compileRecordedSourceLine(CompileContext& context, const SourceLineNormaliser& line,
                                          std::string& rest, ModelRecorder& recorder);

// Normalises and compiles one statement text at the context's line and pass.
StatementResult compileLine(CompileContext& context, std::string& text);

// compileLine for a text that needs no normalisation: normaliseLine would
// leave it as it is, and its quotes and parentheses are balanced.
StatementResult compileNormalisedLine(CompileContext& context, std::string& text);

// The compile routine of a statement kind.
StatementCompiler compileRoutineOf(StatementRoutine routine);

}  // namespace zolc
