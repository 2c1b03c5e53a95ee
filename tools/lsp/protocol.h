// Protocol values as JSON: positions, ranges, locations, errors.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "tools/lsp/document.h"

namespace zolc::lsp {

// JSON-RPC and protocol error codes.
enum ErrorCode : int {
  ParseError = -32700,
  InvalidRequest = -32600,
  MethodNotFound = -32601,
  InvalidParams = -32602,
  InternalError = -32603,
  ServerNotInitialized = -32002,
  RequestFailed = -32803,
};

nlohmann::json toJson(const Position& position);
nlohmann::json toJson(const Range& range);
// A position from its JSON form; nullopt for anything else.
std::optional<Position> positionFromJson(const nlohmann::json& value);

// The JSON text of a message, with anything that is not UTF-8 replaced.
std::string serialised(const nlohmann::json& message);

}  // namespace zolc::lsp
