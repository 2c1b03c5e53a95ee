/*
 * Converts positions and ranges to JSON, reads positions back from what a client sent, and turns
 * finished messages into text.
 */
#include "tools/lsp/protocol.h"

namespace zolc::lsp {

nlohmann::json toJson(const Position& position) {
  return {{"line", position.line}, {"character", position.character}};
}

nlohmann::json toJson(const Range& range) {
  return {{"start", toJson(range.start)}, {"end", toJson(range.end)}};
}

std::optional<Position> positionFromJson(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto line = value.find("line");
  const auto character = value.find("character");
  // Negative numbers, fractions and strings are refused here, so the conversions below cannot wrap
  // or throw.
  if (line == value.end() || character == value.end() || !line->is_number_unsigned() ||
      !character->is_number_unsigned()) {
    return std::nullopt;
  }
  return Position{line->get<std::size_t>(), character->get<std::size_t>()};
}

std::string serialised(const nlohmann::json& message) {
  // An indent of -1 gives compact text; the replace handler keeps dump from throwing on invalid
  // UTF-8.
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zolc::lsp
