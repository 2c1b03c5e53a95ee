// The language server: JSON-RPC requests and notifications in, replies and
// diagnostics out, over one client's connection.
//
// The server does not read or write a stream itself: the caller hands it
// message bodies (from a FrameReader) with the time they arrived, asks it to
// publish the diagnostics that are due, and writes what takeOutput gives. So a
// test or a fuzzer drives it without pipes or clocks.
//
// Connection rules: requests before "initialize" get -32002, requests after
// "shutdown" -32600; a body that is not JSON gets -32700 and one that is not a
// request -32600, and the connection goes on; unknown requests get -32601,
// unknown notifications are ignored. Absent params, null and {} are the same.
// "exit" ends the connection, with status 0 after "shutdown" and 1 without.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "lint/script_lints.h"
#include "tools/lsp/code_page.h"
#include "tools/lsp/document.h"
#include "tools/lsp/message_framing.h"
#include "tools/lsp/text_positions.h"

namespace zolc::lsp {

using Clock = std::chrono::steady_clock;

// How long after a change the diagnostics wait for the next one (changes
// typed in a burst are compiled once).
inline constexpr std::chrono::milliseconds DefaultDiagnosticsDelay{200};
inline constexpr std::chrono::milliseconds LongestDiagnosticsDelay{10000};

class LanguageServer {
 public:
  // processCountry: the country settings of the process (the locale's), which
  // documents compile with (a code page puts its own upper-case table in).
  explicit LanguageServer(const Country& processCountry = Country());

  void handleMessage(std::string_view body, Clock::time_point now);
  // A broken header or an oversized message the frame reader skipped: logged to the client.
  void handleFrameEvent(const FrameEvent& event, Clock::time_point now);
  // Compiles and publishes every document whose delay has passed by now.
  void publishDueDiagnostics(Clock::time_point now);
  // When the next diagnostics are due, if any are waiting.
  std::optional<Clock::time_point> nextDiagnosticsDue() const;

  // The framed messages written since the last call.
  std::string takeOutput();

  // Memory ran out for what (followed by name): it is dropped, and the
  // client is told in a log message when there is room for that. Never throws.
  void dropForLackOfMemory(std::string_view what, std::string_view name = {}) noexcept;

  bool exitRequested() const { return exitStatus_.has_value(); }
  // The status the process ends with: after "exit", or when the input ends.
  int exitStatus() const;

 private:
  enum class Phase { Uninitialised, Running, ShutDown };
  struct OpenDocument {
    std::unique_ptr<Document> document;
    std::optional<Clock::time_point> diagnosticsDue;
  };

  void handleParsedMessage(std::string_view body, Clock::time_point now);
  void handleRequest(const nlohmann::json& id, const std::string& method, const nlohmann::json& params);
  void handleNotification(const std::string& method, nlohmann::json& params, Clock::time_point now);
  nlohmann::json initialize(const nlohmann::json& params);
  // The answer of a document request; throws for invalid params.
  nlohmann::json answer(const std::string& method, const nlohmann::json& params);

  void openDocument(nlohmann::json& params, Clock::time_point now);
  // A change that cannot be applied leaves the text as it was and publishes its diagnostics at once.
  void changeDocument(const nlohmann::json& params, Clock::time_point now);
  // The text after the contentChanges of params, nullopt when they change nothing; throws for invalid ones.
  std::optional<std::string> changedText(const std::string& current, const nlohmann::json& params) const;
  void closeDocument(const nlohmann::json& params);
  void publishDiagnostics(const std::string& uri, const Document& document);

  void reply(const nlohmann::json& id, nlohmann::json result);
  void replyError(const nlohmann::json& id, int code, std::string_view message);
  void notify(std::string_view method, nlohmann::json params);
  void log(std::string_view message);
  void send(const nlohmann::json& message);
  // A reply whose result is already serialised: a large answer is written as
  // text piece by piece instead of being built as one tree first.
  void replySerialised(const nlohmann::json& id, std::string_view result);
  // The document symbols of a document, serialised.
  std::string documentSymbols(const Document& document) const;

  Phase phase_ = Phase::Uninitialised;
  std::optional<int> exitStatus_;
  Country processCountry_;
  PositionEncoding encoding_ = PositionEncoding::Utf16;
  CodePage codePage_ = CodePage::Utf8;
  bool snippets_ = false;  // the client takes completion snippets
  std::chrono::milliseconds diagnosticsDelay_ = DefaultDiagnosticsDelay;
  // The lints whose findings are published with the compiler's diagnostics.
  lint::LintSet lints_ = lint::LintSet::group(lint::LintGroup::All);
  std::map<std::string, OpenDocument> documents_;
  std::string output_;
};

}  // namespace zolc::lsp
