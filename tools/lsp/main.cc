// zolc-lsp: the language server of zolc scripts, over standard input and output.
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "base/country.h"
#include "tools/lsp/stdio_loop.h"

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--version") == 0)) {
    std::printf("zolc-lsp %s\n", ZOLC_VERSION);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--stdio") != 0) {
    std::fprintf(stderr, "usage: zolc-lsp [--stdio | --version]\n");
    return 2;
  }
  // A client that goes away must not kill the server before it ends on its own.
  std::signal(SIGPIPE, SIG_IGN);
  // Letters are upper-cased with the country settings, as zolc does.
  std::setlocale(LC_ALL, "");
  return zolc::lsp::serve(STDIN_FILENO, STDOUT_FILENO, zolc::Country::fromLocale());
}
