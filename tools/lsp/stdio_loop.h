// The server over two file descriptors: framed messages in, framed messages
// out, diagnostics published when their delay has passed.
#pragma once

#include "base/country.h"

namespace zolc::lsp {

// Serves until "exit" or the end of the input. Returns the exit status: 0
// after "shutdown" and "exit", 1 for "exit" alone, for the end of the input
// without "shutdown", for input that ends while no header could be found after
// a broken one, and when the output cannot be written; writeError, when
// given, then receives the errno of that write.
int serve(int inputFd, int outputFd, const Country& processCountry = Country(), int* writeError = nullptr);

}  // namespace zolc::lsp
