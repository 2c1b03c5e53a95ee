// Test support: the code words a compile routine has written so far.
#pragma once

#include <cstdint>
#include <vector>

#include "context/code_stream.h"
#include "context/compile_context.h"

namespace zolc::testing {

// The codeSize bytes at the start of the context's code buffer, as words.
inline std::vector<std::int16_t> codeWordsOf(const CompileContext& context) {
  std::vector<std::int16_t> words;
  for (int position = 0; position + 1 < context.codeSize; position += 2) {
    words.push_back(codeWordAt(context, static_cast<std::size_t>(position)));
  }
  return words;
}

}  // namespace zolc::testing
