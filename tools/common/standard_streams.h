// Standard output and standard error of a tool, with one discipline for what
// cannot be written (gnulib's close_stdout): every write goes through here,
// the first failure of each stream is kept with its reason, and the end of
// the run flushes and closes both and turns a failure into a message and a
// status of its own.
//
// A closed pipe is not a failure: a reader that stops early (`zoxdump FILE |
// head`) has what it wanted, so the run ends quietly with its own status.
// Nothing more is written to a stream after it failed.
#pragma once

#include <string>
#include <string_view>

namespace zolc::tools {

// The status of a run whose standard output or error could not be written.
inline constexpr int StatusWriteError = 3;

// Where a tool's text goes: results to standard output, messages to standard error.
class TextStreams {
 public:
  virtual ~TextStreams() = default;
  virtual void out(std::string_view text) = 0;
  virtual void err(std::string_view text) = 0;
  // Hands what is held for standard output on (before standard error is written, say).
  virtual void flush() {}
};

class StandardStreams final : public TextStreams {
 public:
  // programName names the tool in the write error message. Ignores SIGPIPE,
  // so that a closed pipe shows as a failed write (EPIPE) and not as a death.
  explicit StandardStreams(std::string_view programName);

  void out(std::string_view text) override;
  void err(std::string_view text) override;
  void flush() override;
  // A write to standard output's descriptor made outside stdio failed with error.
  void noteOutError(int error);
  bool outFailed() const { return outError_ != 0; }

  // Flushes and closes both streams (also what others wrote to them through
  // stdio). Returns status when nothing failed but a closed pipe; otherwise
  // writes "NAME: write error: REASON" to standard error and returns
  // StatusWriteError.
  int finish(int status);

 private:
  std::string programName_;
  int outError_ = 0;  // errno of the first failure, 0 while none
  int errError_ = 0;
};

}  // namespace zolc::tools
