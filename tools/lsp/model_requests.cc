/*
 * Answers the editor requests that need only the compile a document already keeps. isModelRequest
 * tells the caller whether a method belongs here, and answerModelRequest then turns the client's
 * positions into source offsets and passes them to the feature that builds the JSON. Quick fixes
 * have their own entry, messageQuickFixes, because they also need the document's uri. Params that
 * lack a needed position or range end in std::invalid_argument before any feature runs.
 */
#include "tools/lsp/model_requests.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "tools/lsp/code_actions.h"
#include "tools/lsp/span_text.h"
#include "tools/lsp/document_highlight.h"
#include "tools/lsp/folding_ranges.h"
#include "tools/lsp/protocol.h"
#include "tools/lsp/semantic_tokens.h"
#include "tools/lsp/signature_help.h"

namespace zolc::lsp {

namespace {

using nlohmann::json;

// Keep this list in step with answerModelRequest: a method added here without a branch there would
// be answered with document highlights.
constexpr std::array<std::string_view, 5> ModelRequests = {
    "textDocument/signatureHelp", "textDocument/foldingRange", "textDocument/documentHighlight",
    "textDocument/semanticTokens/full", "textDocument/semanticTokens/range"};

Position positionMember(const json& object, const char* name) {
  // The test comes first because reading an absent key of a const json is undefined.
  if (!object.is_object() || !object.contains(name)) {
    throw std::invalid_argument(std::string("missing \"") + name + "\"");
  }
  const auto position = positionFromJson(object[name]);
  if (!position) throw std::invalid_argument(std::string("\"") + name + "\" must hold a line and a character");
  return *position;
}

// A client position as a source offset; past the last line, the end.
std::uint32_t offsetOf(const Document& document, const Position& position) {
  return document.compiledOffset(position).value_or(static_cast<std::uint32_t>(document.compiledBytes().size()));
}

// The bytes [begin, end] of a request's range.
std::pair<std::uint32_t, std::uint32_t> rangeOffsets(const Document& document, const json& params) {
  if (!params.contains("range")) throw std::invalid_argument("missing \"range\"");
  const json& range = params["range"];
  const std::uint32_t start = offsetOf(document, positionMember(range, "start"));
  const std::uint32_t end = offsetOf(document, positionMember(range, "end"));
  // A range given backwards is put in order: a start at offset 40 and an end at 12 give {12, 40}.
  return {std::min(start, end), std::max(start, end)};
}

// Whether a code action request takes quick fixes: its context names no
// kinds, or names quickfix or a kind that quickfix refines ("" takes all).
bool asksForQuickFixes(const json& params) {
  const auto context = params.find("context");
  // A context that is absent or not an object sets no filter, so the fixes are offered; the same
  // goes for an "only" that is not an array.
  if (context == params.end() || !context->is_object()) return true;
  const auto only = context->find("only");
  if (only == context->end() || !only->is_array()) return true;
  return std::any_of(only->begin(), only->end(), [](const json& kind) {
    return kind.is_string() && (kind == "" || kind == "quickfix");
  });
}

}  // namespace

bool isModelRequest(std::string_view method) {
  return std::find(ModelRequests.begin(), ModelRequests.end(), method) != ModelRequests.end();
}

json answerModelRequest(std::string_view method, const json& params, const Document& document) {
  const DocumentCompile& compiled = document.compiled();
  if (method == "textDocument/foldingRange") return foldingRanges(compiled);
  if (method == "textDocument/semanticTokens/full") return semanticTokens(document, compiled);
  if (method == "textDocument/semanticTokens/range") {
    const auto [begin, end] = rangeOffsets(document, params);
    return semanticTokens(document, compiled, begin, end);
  }
  // Just the two methods left need a cursor; the folding and token requests returned above, so
  // their params may lack "position".
  const std::uint32_t offset = offsetOf(document, positionMember(params, "position"));
  if (method == "textDocument/signatureHelp") return signatureHelpAt(document, compiled, offset);
  return documentHighlights(document, compiled, offset);
}

json messageQuickFixes(const json& params, const Document& document, const std::string& uri) {
  // The range is read before the filter, so a request with a bad range throws even when it asks
  // for other kinds of action.
  const auto [begin, end] = rangeOffsets(document, params);
  if (!asksForQuickFixes(params)) return json::array();
  return codeActions(document, document.compiled(), uri, begin, end);
}

}  // namespace zolc::lsp
