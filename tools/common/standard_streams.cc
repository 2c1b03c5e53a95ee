#include "tools/common/standard_streams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace zolc::tools {

namespace {

// Writes text to stream unless it failed before; keeps the errno of the first failure.
void writeTo(std::FILE* stream, std::string_view text, int& error) {
  if (error != 0 || text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) error = errno != 0 ? errno : EIO;
}

void flushStream(std::FILE* stream, int& error) {
  if (error != 0) return;
  errno = 0;
  if (std::fflush(stream) != 0 || std::ferror(stream) != 0) error = errno != 0 ? errno : EIO;
}

// Flushes and closes stream. A descriptor closed before the run fails only
// the flush of what was to be written to it, not the close (EBADF).
void closeStream(std::FILE* stream, int& error) {
  flushStream(stream, error);
  errno = 0;
  if (std::fclose(stream) != 0 && error == 0 && errno != EBADF) error = errno != 0 ? errno : EIO;
}

}  // namespace

StandardStreams::StandardStreams(std::string_view programName) : programName_(programName) {
  std::signal(SIGPIPE, SIG_IGN);
}

void StandardStreams::out(std::string_view text) { writeTo(stdout, text, outError_); }

void StandardStreams::err(std::string_view text) { writeTo(stderr, text, errError_); }

void StandardStreams::flush() { flushStream(stdout, outError_); }

void StandardStreams::noteOutError(int error) {
  if (outError_ == 0) outError_ = error;
}

int StandardStreams::finish(int status) {
  closeStream(stdout, outError_);
  flushStream(stderr, errError_);
  const auto failed = [](int error) { return error != 0 && error != EPIPE; };
  const int failure = failed(outError_) ? outError_ : failed(errError_) ? errError_ : 0;
  if (failure != 0) {
    // When standard error is what failed, the message has nowhere to go.
    const std::string message = programName_ + ": write error: " + std::strerror(failure) + "\n";
    if (errError_ == 0) std::fwrite(message.data(), 1, message.size(), stderr);
    status = StatusWriteError;
  }
  std::fclose(stderr);
  return status;
}

}  // namespace zolc::tools
