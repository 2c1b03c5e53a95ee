// Test support: the code words a compile routine has written so far.
#pragma once

#include <cstdint>
#include <vector>

#include "context/code_stream.h"
#include "context/compile_context.h"

namespace zolc::testing {

// The words the context's code stream holds in this pass.
inline std::vector<std::int16_t> codeWordsOf(const CompileContext& context) {
  std::vector<std::int16_t> words;
  for (int position = 0; position + 1 < context.code().position(); position += 2) {
    words.push_back(context.code().wordAt(position));
  }
  return words;
}

}  // namespace zolc::testing
