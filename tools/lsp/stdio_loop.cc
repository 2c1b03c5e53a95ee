/*
 * Drives one LanguageServer from a single loop. Each round flushes the server's output, waits in
 * poll for input or the next due diagnostics, feeds the bytes to the FrameReader and hands its
 * events to the server one by one. Diagnostics that came due are then published, and go out with
 * the next flush. The loop ends at exit or at the end of the input, after which a last flush
 * precedes the status.
 */
#include "tools/lsp/stdio_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "tools/lsp/language_server.h"
#include "tools/lsp/message_framing.h"

namespace zolc::lsp {

namespace {

constexpr std::size_t ReadChunk = std::size_t{1} << 16;

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno, so one is given here for writeFailed to report.
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Rounded up, since 0.4 ms cut to 0 would make poll return at once, again and again, until the
// time came. A time already past gives 0; a wait over a minute is cut to one and worked out anew
// next round.
int millisecondsUntil(Clock::time_point due) {
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(wait)>(wait, 0, 60'000));
}

}  // namespace

int serve(int inputFd, int outputFd, const Country& processCountry, int* writeError) {
  LanguageServer server(processCountry);
  const auto writeFailed = [writeError] {
    if (writeError != nullptr) *writeError = errno != 0 ? errno : EIO;
    return 1;
  };
  FrameReader reader;
  std::vector<char> chunk(ReadChunk);
  bool inputOpen = true;
  while (inputOpen && !server.exitRequested()) {
    if (!writeAll(outputFd, server.takeOutput())) return writeFailed();
    const auto due = server.nextDiagnosticsDue();
    pollfd input{inputFd, POLLIN, 0};
    const int ready = ::poll(&input, 1, due ? millisecondsUntil(*due) : -1);
    if (ready < 0 && errno != EINTR) return 1;
    if (ready > 0) {
      const ssize_t count = ::read(inputFd, chunk.data(), chunk.size());
      if (count < 0 && errno != EINTR && errno != EAGAIN) return 1;
      // Frames already buffered are still handled below before the loop ends.
      if (count == 0) inputOpen = false;
      if (count > 0) {
        try {
          reader.feed(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
        } catch (const std::bad_alloc&) {
          server.dropForLackOfMemory("input");
        }
      }
      while (!server.exitRequested()) {
        auto event = reader.next();
        if (!event) break;
        if (event->kind == FrameEvent::Kind::Message) {
          server.handleMessage(event->body, Clock::now());
        } else {
          server.handleFrameEvent(*event, Clock::now());
        }
        // Replies go out as they are made, not after the whole burst.
        if (!writeAll(outputFd, server.takeOutput())) return writeFailed();
      }
    }
    server.publishDueDiagnostics(Clock::now());
  }
  if (!writeAll(outputFd, server.takeOutput())) return writeFailed();
  if (!server.exitRequested() && reader.searchingForHeader()) return 1;
  return server.exitStatus();
}

}  // namespace zolc::lsp
