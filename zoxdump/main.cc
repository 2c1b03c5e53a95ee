// zoxdump: lists and verifies compiled program files.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "zoxdump/command_line.h"

namespace {

// Standard output and standard error. Remembers the first failed write to
// standard output; nothing more is written there after it.
class StandardStreams final : public zolc::zoxdump::CommandStreams {
 public:
  void out(std::string_view text) override {
    if (writeError_ != 0) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
      writeError_ = errno != 0 ? errno : EIO;
    }
  }
  void err(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  // Flushes standard output: 0, or the errno of the first failed write.
  int finish() {
    errno = 0;
    if (writeError_ == 0 && std::fflush(stdout) != 0) writeError_ = errno != 0 ? errno : EIO;
    return writeError_;
  }

 private:
  int writeError_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // A closed output pipe must not kill the process: the exit code still tells the result.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  StandardStreams streams;
  int exitCode;
  try {
    exitCode = zolc::zoxdump::runZoxdump(arguments, streams);
  } catch (const std::bad_alloc&) {
    std::fputs("zoxdump: out of memory\n", stderr);
    return zolc::zoxdump::ExitUnreadable;
  }
  const int writeError = streams.finish();
  // A reader that stopped reading (zoxdump FILE | head) is no failure of the run.
  if (writeError != 0 && writeError != EPIPE) {
    std::fprintf(stderr, "zoxdump: write error on standard output: %s\n", std::strerror(writeError));
    return zolc::zoxdump::ExitWriteError;
  }
  return exitCode;
}
