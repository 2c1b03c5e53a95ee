#include "context/code_stream.h"

#include <algorithm>

#include "context/compile_context.h"

namespace zolc {

int appendCodeWord(CompileContext& context, std::int16_t word) {
  if (CodeBufferSize - context.codeSize < 2 || context.codeWritePointer + 2 > context.codeBuffer.size()) {
    // Full: nothing is written. An overflow already reported (32767) stays
    // reported, so the dispatcher does not report it twice.
    context.codeSize = std::max(context.codeSize, CodeBufferSize);
    return 1;
  }
  // In range: checked above.
  const auto bits = static_cast<std::uint16_t>(word);
  context.codeBuffer[context.codeWritePointer] = static_cast<std::uint8_t>(bits & 0xFFu);
  context.codeBuffer[context.codeWritePointer + 1] = static_cast<std::uint8_t>(bits >> 8);
  context.codeWritePointer += 2;
  context.codeSize += 2;
  return 0;
}

std::int16_t codeWordAt(const CompileContext& context, std::size_t position) {
  const auto low = static_cast<std::uint16_t>(context.codeBuffer.at(position));
  const auto high = static_cast<std::uint16_t>(context.codeBuffer.at(position + 1));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

void setCodeWordAt(CompileContext& context, std::size_t position, std::int16_t word) {
  const auto bits = static_cast<std::uint16_t>(word);
  context.codeBuffer.at(position) = static_cast<std::uint8_t>(bits & 0xFFu);
  context.codeBuffer.at(position + 1) = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace zolc
