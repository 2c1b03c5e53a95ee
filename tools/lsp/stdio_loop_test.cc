#include "tools/lsp/stdio_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/lsp/message_framing.h"

namespace zolc::lsp {
namespace {

// Serves input (written to a pipe that then closes) and returns the exit status.
int statusOf(const std::string& input) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  // The input is small: it fits the pipe before the server reads it.
  const bool written = ::write(fds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  ::close(fds[1]);
  std::FILE* output = std::tmpfile();
  const int status = written && output != nullptr ? serve(fds[0], ::fileno(output)) : -1;
  ::close(fds[0]);
  if (output != nullptr) std::fclose(output);
  return status;
}

TEST(StdioLoop, EndsWithTheStatusTheConnectionEarned) {
  const std::string initialize =
      framedMessage(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  const std::string shutdown = framedMessage(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
  const std::string exit = framedMessage(R"({"jsonrpc":"2.0","method":"exit"})");
  struct Case {
    std::string input;
    int status;
  };
  const std::vector<Case> cases = {
      {initialize + shutdown + exit, 0},
      {initialize + exit, 1},
      {initialize + shutdown, 0},                                // the input ends after shutdown
      {initialize, 1},                                           // ... or without it
      {initialize + shutdown + "Content-Length: ?\r\n\r\n", 1},  // no header after a broken one
      {initialize + "Content-Length: ?\r\n\r\n" + shutdown + exit, 0},
      {exit + initialize, 1},  // nothing is read after exit
  };
  for (const Case& c : cases) EXPECT_EQ(statusOf(c.input), c.status) << c.input;
}

}  // namespace
}  // namespace zolc::lsp
