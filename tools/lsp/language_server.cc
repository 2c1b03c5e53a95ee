/*
 * Serves editors over the Language Server Protocol: message bodies come in through handleMessage,
 * and framed answers gather in output_ until takeOutput fetches them. A message with an id goes to
 * handleRequest, which replies; one without goes to handleNotification, which does not. phase_
 * governs both: initialize makes it Running, shutdown ends that, and exit sets the exit status.
 * Opening or changing a document only marks when its diagnostics are due; nextDiagnosticsDue tells
 * the caller that time and publishDueDiagnostics sends them. Errors travel as exceptions and
 * become protocol error codes in handleRequest.
 */
#include "tools/lsp/language_server.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>

#include "tools/lsp/completion.h"
#include "tools/lsp/document_diagnostics.h"
#include "tools/lsp/formatting.h"
#include "tools/lsp/hover.h"
#include "tools/lsp/lint_diagnostics.h"
#include "tools/lsp/literal_hover.h"
#include "tools/lsp/model_requests.h"
#include "tools/lsp/plain_text.h"
#include "tools/lsp/protocol.h"
#include "tools/lsp/rename.h"
#include "tools/lsp/semantic_tokens.h"

#ifndef ZOLC_VERSION
// Reported as the server's version when the build defines none.
#define ZOLC_VERSION "0"
#endif

namespace zolc::lsp {

namespace {

using nlohmann::json;

// A request whose params do not say what it needs.
struct InvalidParamsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A request the server understood and refuses (a rename, say).
struct RequestFailedError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Protocol SymbolKind values. A label is where GOTO and GOSUB enter the code:
// outlines show it with the mark of a function, the protocol's nearest kind
// (Key, which they show as a key, says nothing of it).
constexpr int LabelSymbol = 12;
constexpr int VariableSymbol = 13;
constexpr int ArraySymbol = 18;
constexpr int WarningMessage = 2;

// The reference returned points into object, so object must outlive its use. A missing member
// throws, which handleRequest turns into an InvalidParams reply and handleNotification into a log
// line.
const json& member(const json& object, const char* name) {
  if (!object.is_object()) throw InvalidParamsError("params must be an object");
  const auto found = object.find(name);
  if (found == object.end()) throw InvalidParamsError(std::string("missing \"") + name + "\"");
  return *found;
}

std::string stringMember(const json& object, const char* name) {
  const json& value = member(object, name);
  if (!value.is_string()) throw InvalidParamsError(std::string("\"") + name + "\" must be a string");
  return value.get<std::string>();
}

std::string documentUri(const json& params) { return stringMember(member(params, "textDocument"), "uri"); }

Position requestPosition(const json& params) {
  const auto position = positionFromJson(member(params, "position"));
  if (!position) throw InvalidParamsError("\"position\" must hold a line and a character");
  return *position;
}

// The version is optional here: without a whole number it is 0, and one outside the range of int
// is brought to the nearest end.
int versionOf(const json& textDocument) {
  const auto found = textDocument.find("version");
  if (found == textDocument.end() || !found->is_number_integer()) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(found->get<std::int64_t>(), INT32_MIN, INT32_MAX));
}

// name is an index into the model's names; the caller must have ruled out NoModelIndex.
json location(const std::string& uri, const Document& document, std::uint32_t name) {
  return {{"uri", uri}, {"range", toJson(document.rangeOf(document.compiled().model.names[name].span))}};
}

// The methods that handleRequest serves itself or passes to answer. A method that isModelRequest
// accepts is taken before this list is looked at, and one in neither gets MethodNotFound.
constexpr std::array<std::string_view, 10> DocumentRequests = {
    "textDocument/hover",         "textDocument/completion",     "textDocument/definition",
    "textDocument/references",    "textDocument/documentSymbol", "textDocument/rename",
    "textDocument/prepareRename", "textDocument/formatting",     "textDocument/rangeFormatting",
    "textDocument/codeAction"};

bool isDocumentRequest(std::string_view method) {
  return std::find(DocumentRequests.begin(), DocumentRequests.end(), method) != DocumentRequests.end();
}

// A number with a fraction is refused as an id; null is accepted.
bool isValidId(const json& id) { return id.is_number_integer() || id.is_string() || id.is_null(); }

// An editor's setting may hold any number (150.5, -1, 1e6): rounded to whole
// milliseconds and brought into the delays the server keeps.
std::chrono::milliseconds diagnosticsDelayOf(double milliseconds) {
  // Clamped while still a double, since a huge number would not fit the integer that llround
  // returns. A setting of -1 becomes 0, and a half such as 150.5 rounds up to 151 if the upper
  // limit allows it.
  const double clamped = std::clamp(milliseconds, 0.0, static_cast<double>(LongestDiagnosticsDelay.count()));
  return std::chrono::milliseconds(std::llround(clamped));
}

}  // namespace

LanguageServer::LanguageServer(const Country& processCountry) : processCountry_(processCountry) {}

// Without an exit notification the phase decides: only a server that was shut down first counts as
// ended well.
int LanguageServer::exitStatus() const {
  if (exitStatus_) return *exitStatus_;
  return phase_ == Phase::ShutDown ? 0 : 1;
}

// The swap leaves output_ empty, so no message is handed out twice.
std::string LanguageServer::takeOutput() {
  std::string output;
  output.swap(output_);
  return output;
}

void LanguageServer::send(const json& message) { output_ += framedMessage(serialised(message)); }

// result must be complete JSON text already: it is copied into the message as it stands, without
// being parsed or checked.
void LanguageServer::replySerialised(const json& id, std::string_view result) {
  // As send writes {"jsonrpc", "id", "result"}: the keys in their sorted order.
  const std::string head = "{\"id\":" + serialised(id) + ",\"jsonrpc\":\"2.0\",\"result\":";
  // Content-Length counts bytes; the 1 is the closing brace appended last.
  const std::size_t length = head.size() + result.size() + 1;
  // Reserving first means that running out of memory throws before anything is appended, so
  // output_ never holds half a message. The header's fixed text takes 20 bytes, which leaves 12 of
  // the 32 for the digits.
  output_.reserve(output_.size() + length + 32);
  output_ += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  output_ += head;
  output_ += result;
  output_ += '}';
}

void LanguageServer::reply(const json& id, json result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

// id is null when the message's own id could not be read or is not a valid one.
void LanguageServer::replyError(const json& id, int code, std::string_view message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", std::string(message)}}}});
}

void LanguageServer::notify(std::string_view method, json params) {
  send({{"jsonrpc", "2.0"}, {"method", std::string(method)}, {"params", std::move(params)}});
}

void LanguageServer::log(std::string_view message) {
  notify("window/logMessage", {{"type", WarningMessage}, {"message", "zolc-lsp: " + std::string(message)}});
}

// Reports trouble with the framing only; for a whole message there is nothing to do here, as its
// body goes through handleMessage.
void LanguageServer::handleFrameEvent(const FrameEvent& event, Clock::time_point /*now*/) {
  if (exitRequested()) return;
  switch (event.kind) {
    case FrameEvent::Kind::Message:
      break;
    case FrameEvent::Kind::BrokenHeader:
      log("a message header could not be read; skipped to the next header");
      break;
    case FrameEvent::Kind::OversizedMessage:
      log("a message of " + std::to_string(event.announcedLength) + " bytes is longer than the " +
          std::to_string(MaxMessageBytes) + " bytes taken in; skipped");
      break;
  }
}

// Called from handlers of bad_alloc, where a second throw would escape. The log line itself needs
// memory, hence the inner try.
void LanguageServer::dropForLackOfMemory(std::string_view what, std::string_view name) noexcept {
  try {
    log("out of memory: " + std::string(what) + std::string(name) + " dropped");
  } catch (const std::bad_alloc&) {
    // Not even the log message fits; the server still goes on.
  }
}

// The last stop for bad_alloc: it catches what fails while parsing, or while the error reply for a
// failed request is being built, so one message too large does not end the server.
void LanguageServer::handleMessage(std::string_view body, Clock::time_point now) {
  try {
    handleParsedMessage(body, now);
  } catch (const std::bad_alloc&) {
    dropForLackOfMemory("a message");
  }
}

// Checks the message from the outside in, first JSON, then object, method and the other JSON-RPC
// members, and hands it on only when all of them hold. After exit nothing is handled any more.
void LanguageServer::handleParsedMessage(std::string_view body, Clock::time_point now) {
  if (exitRequested()) return;
  // The false turns exceptions off: broken JSON comes back as a discarded value.
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    replyError(nullptr, ParseError, "the message is not JSON");
    return;
  }
  if (!message.is_object()) {
    replyError(nullptr, InvalidRequest, "a message must be a JSON object");
    return;
  }
  const auto id = message.find("id");
  const auto method = message.find("method");
  if (method == message.end()) {
    // A response to a request of ours (the server sends none that need one).
    if (id != message.end() && (message.contains("result") || message.contains("error"))) return;
    replyError(id != message.end() && isValidId(*id) ? *id : json(nullptr), InvalidRequest,
               "the message has no method");
    return;
  }
  const auto version = message.find("jsonrpc");
  const auto params = message.find("params");
  // Several clients send "params": null for a method without parameters
  // (shutdown, exit): it counts as no params at all, like {}.
  const bool hasParams = params != message.end() && !params->is_null();
  const json replyId = id != message.end() && isValidId(*id) ? *id : json(nullptr);
  // A malformed message is answered only if it has an id member, since a notification must get no
  // reply. If that id is itself invalid, the reply carries null.
  if (version == message.end() || *version != "2.0" || !method->is_string() ||
      (id != message.end() && !isValidId(*id)) || (hasParams && !params->is_object() && !params->is_array())) {
    if (id != message.end()) replyError(replyId, InvalidRequest, "not a JSON-RPC 2.0 request");
    return;
  }
  json noParams = json::object();
  // Not const, because openDocument moves the document's text out of the parameters.
  json& parameters = hasParams ? *params : noParams;
  try {
    if (id != message.end()) {
      handleRequest(*id, method->get<std::string>(), parameters);
    } else {
      handleNotification(method->get<std::string>(), parameters, now);
    }
  } catch (const std::bad_alloc&) {
    // A view of the string inside the message, since a copy might need memory just when there is
    // none.
    const std::string_view name = method->get_ref<const std::string&>();
    // This reply may throw bad_alloc too; handleMessage then catches it.
    if (id != message.end()) replyError(*id, InternalError, "out of memory");
    dropForLackOfMemory(id != message.end() ? "the request " : "the notification ", name);
  }
}

// Sends one reply, a result or an error, for a request. The phase is checked before the method, so
// before initialize even an unknown method gets ServerNotInitialized. Only bad_alloc leaves this
// function on purpose; handleParsedMessage answers it.
void LanguageServer::handleRequest(const json& id, const std::string& method, const json& params) {
  if (phase_ == Phase::Uninitialised && method != "initialize") {
    replyError(id, ServerNotInitialized, "the server is not initialised yet");
    return;
  }
  if (phase_ == Phase::ShutDown) {
    replyError(id, InvalidRequest, "the server is shut down");
    return;
  }
  try {
    if (method == "initialize") {
      if (phase_ != Phase::Uninitialised) {
        replyError(id, InvalidRequest, "the server is initialised already");
        return;
      }
      json result = initialize(params);
      // Set only after initialize has returned: if the options are refused, the phase stays
      // Uninitialised and the client may send initialize again.
      phase_ = Phase::Running;
      reply(id, std::move(result));
    } else if (method == "shutdown") {
      phase_ = Phase::ShutDown;
      reply(id, nullptr);
    } else if (isModelRequest(method)) {
      const auto found = documents_.find(documentUri(params));
      if (found == documents_.end()) {
        reply(id, nullptr);
      } else {
        try {
          // Code outside this class reports bad params as std::invalid_argument; it is turned into
          // InvalidParamsError here, as it would otherwise be answered as an internal error.
          reply(id, answerModelRequest(method, params, *found->second.document));
        } catch (const std::invalid_argument& error) {
          throw InvalidParamsError(error.what());
        }
      }
    } else if (!isDocumentRequest(method)) {
      replyError(id, MethodNotFound, "unknown method " + method);
    } else if (method == "textDocument/documentSymbol") {
      const auto found = documents_.find(documentUri(params));
      if (found == documents_.end()) {
        reply(id, nullptr);
      } else {
        // documentSymbols returns JSON text, not a json value, so it must go through
        // replySerialised; reply would send it as one quoted string.
        replySerialised(id, documentSymbols(*found->second.document));
      }
    } else {
      reply(id, answer(method, params));
    }
  } catch (const InvalidParamsError& error) {
    replyError(id, InvalidParams, error.what());
  } catch (const RequestFailedError& error) {
    replyError(id, RequestFailed, error.what());
  } catch (const json::exception& error) {
    // Reached when a member has an unexpected type, for example an includeDeclaration that is a
    // string.
    replyError(id, InvalidParams, error.what());
  } catch (const std::bad_alloc&) {
    // Must stand before the handler for std::exception, its base, which would otherwise answer it
    // as an ordinary internal error and try to allocate for the text.
    throw;
  } catch (const std::exception& error) {
    replyError(id, InternalError, error.what());
  }
}

// Reads the client's capabilities and options into locals and stores them only once all are
// accepted, so an option that throws leaves the server's settings as they were.
json LanguageServer::initialize(const json& params) {
  if (!params.is_object()) throw InvalidParamsError("params must be an object");
  // UTF-16 is the protocol's default, used unless the client offers UTF-8.
  PositionEncoding encoding = PositionEncoding::Utf16;
  CodePage codePage = CodePage::Utf8;
  std::chrono::milliseconds delay = DefaultDiagnosticsDelay;
  lint::LintSet lints = lint::LintSet::group(lint::LintGroup::All);
  // The order of these tests matters: operator[] on a const json needs the key to exist, so
  // contains comes before each lookup.
  if (const json* capabilities = params.contains("capabilities") ? &params["capabilities"] : nullptr;
      capabilities != nullptr && capabilities->is_object() && capabilities->contains("general") &&
      (*capabilities)["general"].is_object() && (*capabilities)["general"].contains("positionEncodings")) {
    const json& offered = (*capabilities)["general"]["positionEncodings"];
    if (offered.is_array() && std::find(offered.begin(), offered.end(), json("utf-8")) != offered.end()) {
      encoding = PositionEncoding::Utf8;
    }
  }
  bool snippets = false;
  if (const auto capabilities = params.find("capabilities"); capabilities != params.end()) {
    // With a pointer, contains is false as soon as one step of the path is missing, so at is
    // reached only when the value is there.
    const json::json_pointer snippetSupport("/textDocument/completion/completionItem/snippetSupport");
    snippets = capabilities->contains(snippetSupport) && capabilities->at(snippetSupport).is_boolean() &&
               capabilities->at(snippetSupport).get<bool>();
  }
  const auto options = params.find("initializationOptions");
  if (options != params.end() && options->is_object()) {
    if (const auto page = options->find("codePage"); page != options->end() && !page->is_null()) {
      // A value that is not a string takes the same way as an unknown name: no code page, and so
      // an error.
      const auto named = page->is_string() ? codePageNamed(page->get<std::string>()) : std::nullopt;
      if (!named) throw InvalidParamsError("codePage must be \"utf-8\", \"cp437\" or \"latin1\"");
      codePage = *named;
    }
    if (const auto given = options->find("diagnosticsDelay"); given != options->end() && !given->is_null()) {
      if (!given->is_number()) throw InvalidParamsError("diagnosticsDelay must be a number of milliseconds");
      delay = diagnosticsDelayOf(given->get<double>());
    }
    if (const auto given = options->find("lints"); given != options->end() && !given->is_null()) {
      const std::optional<lint::LintSet> named = lintsOption(*given);
      if (!named) throw InvalidParamsError("lints must be \"all\", \"extra\", \"none\" or an array of lint names");
      lints = *named;
    }
  }
  lints_ = lints;
  encoding_ = encoding;
  codePage_ = codePage;
  diagnosticsDelay_ = delay;
  snippets_ = snippets;
  // Signature help, folding ranges, highlights and semantic tokens are promised here but are not
  // in DocumentRequests; handleRequest can answer them only through isModelRequest.
  return {
      {"capabilities",
       {
           {"positionEncoding", encoding_ == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
           {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
           {"hoverProvider", true},
           {"completionProvider", json::object()},
           {"definitionProvider", true},
           {"referencesProvider", true},
           {"documentSymbolProvider", true},
           {"renameProvider", {{"prepareProvider", true}}},
           {"signatureHelpProvider", {{"triggerCharacters", {" ", "(", ","}}, {"retriggerCharacters", {","}}}},
           {"foldingRangeProvider", true},
           {"documentHighlightProvider", true},
           {"semanticTokensProvider", {{"legend", semanticTokensLegend()}, {"full", true}, {"range", true}}},
           {"documentFormattingProvider", true},
           {"documentRangeFormattingProvider", true},
           {"codeActionProvider", {{"codeActionKinds", json::array({"quickfix"})}}},
       }},
      {"serverInfo", {{"name", "zolc-lsp"}, {"version", ZOLC_VERSION}}},
  };
}

// Nothing is replied to a notification, so a failure can only be logged. exit is heeded in any
// phase; others count only while Running, and an unknown one is ignored.
void LanguageServer::handleNotification(const std::string& method, json& params, Clock::time_point now) {
  if (method == "exit") {
    // The status is 0 only if shutdown came before exit. Setting it also makes the other handlers
    // return at once.
    exitStatus_ = phase_ == Phase::ShutDown ? 0 : 1;
    return;
  }
  if (phase_ != Phase::Running) return;
  try {
    if (method == "textDocument/didOpen") {
      openDocument(params, now);
    } else if (method == "textDocument/didChange") {
      changeDocument(params, now);
    } else if (method == "textDocument/didClose") {
      closeDocument(params);
    }
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& error) {
    log(method + " ignored: " + error.what());
  }
}

// Takes over the text of a newly opened document. Opening a uri that is already open replaces the
// document held for it.
void LanguageServer::openDocument(json& params, Clock::time_point now) {
  const json& textDocument = member(params, "textDocument");
  // A copy of its own, as the key of documents_ must not depend on the message.
  const std::string uri = stringMember(textDocument, "uri");
  stringMember(textDocument, "text");  // checks it is there and a string
  // The text is the largest part of the message: taken over, not copied.
  std::string text = std::move(params["textDocument"]["text"].get_ref<std::string&>());
  OpenDocument& open = documents_[uri];
  open.document.reset();  // the old text goes before the new one is held
  try {
    open.document =
        std::make_unique<Document>(std::move(text), versionOf(textDocument), codePage_, encoding_, processCountry_);
  } catch (const std::bad_alloc&) {
    documents_.erase(uri);  // a document the server cannot hold is not kept half made
    throw;
  }
  // Due at once, without the delay that follows an edit, since nobody is typing yet.
  open.diagnosticsDue = now;
}

// Builds the new text from the old one first and only then replaces the document. A change that
// cannot be applied leaves the old document and its version in place.
void LanguageServer::changeDocument(const json& params, Clock::time_point now) {
  const json& textDocument = member(params, "textDocument");
  const std::string uri = stringMember(textDocument, "uri");
  const auto found = documents_.find(uri);
  if (found == documents_.end()) throw InvalidParamsError(uri + " is not open");
  OpenDocument& open = found->second;
  const int version = versionOf(textDocument);
  std::optional<std::string> text;
  try {
    text = changedText(open.document->text(), params);
  } catch (const InvalidParamsError& error) {
    // The editor shows the diagnostics of the text the server has, at once,
    // and the log says why they may not match what it shows.
    log("textDocument/didChange of " + uri + " (version " + std::to_string(version) + ") not applied: " +
        error.what() + "; diagnostics stay those of version " + std::to_string(open.document->version()));
    open.diagnosticsDue = now;
    return;
  }
  if (!text) {
    // No change: the new version has the text of the old one.
    open.document->setVersion(version);
    open.diagnosticsDue = now;
    return;
  }
  // The new text is already complete in text, so the old document can go first and the two need
  // not be in memory together.
  open.document.reset();
  try {
    open.document = std::make_unique<Document>(std::move(*text), version, codePage_, encoding_, processCountry_);
  } catch (const std::bad_alloc&) {
    // This ends the life of open, a reference into the erased entry, so nothing after it may use
    // open.
    documents_.erase(found);  // a document the server cannot hold is not kept half made
    throw;
  }
  // A further change moves the time forward again, so a burst of typing leads to one set of
  // diagnostics after the last change.
  open.diagnosticsDue = now + diagnosticsDelay_;
}

// Applies the changes in order to a copy of current and returns it, or nullopt when the list is
// empty. A throw halfway through loses only the copy, so a change message is applied whole or not
// at all.
std::optional<std::string> LanguageServer::changedText(const std::string& current, const json& params) const {
  const json& changes = member(params, "contentChanges");
  if (!changes.is_array()) throw InvalidParamsError("\"contentChanges\" must be an array");
  if (changes.empty()) return std::nullopt;
  std::string text(current);
  for (const json& change : changes) {
    std::string replacement = stringMember(change, "text");
    const auto range = change.find("range");
    if (range == change.end()) {
      // Without a range the change is the whole text, and what earlier changes did is dropped.
      text = std::move(replacement);
      continue;
    }
    // A ranged change, though the server asks for whole texts: applied all the same.
    const Document before(text, 0, CodePage::Utf8, encoding_);
    // The positions refer to the text as the previous changes left it, which is why before is
    // built anew for each ranged change.
    const auto start = positionFromJson(member(*range, "start"));
    const auto end = positionFromJson(member(*range, "end"));
    if (!start || !end) throw InvalidParamsError("a change's range must hold two positions");
    const std::size_t from = before.textOffset(*start);
    // Keeps an end that lies before the start from making the length wrap around: with from 10 and
    // an end at 4, to is 10 and the text is inserted without removing anything.
    const std::size_t to = std::max(from, before.textOffset(*end));
    text.replace(from, to - from, replacement);
  }
  return text;
}

// The empty list makes the editor clear what it shows for the document. Closing one that is not
// open sends nothing.
void LanguageServer::closeDocument(const json& params) {
  const std::string uri = documentUri(params);
  if (documents_.erase(uri) == 0) return;
  notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
}

// Returns the earliest time at which a document's diagnostics are due, or nullopt when none are
// waiting.
std::optional<Clock::time_point> LanguageServer::nextDiagnosticsDue() const {
  std::optional<Clock::time_point> next;
  for (const auto& [uri, open] : documents_) {
    if (open.diagnosticsDue && (!next || *open.diagnosticsDue < *next)) next = open.diagnosticsDue;
  }
  return next;
}

void LanguageServer::publishDueDiagnostics(Clock::time_point now) {
  if (exitRequested()) return;
  for (auto& [uri, open] : documents_) {
    if (!open.diagnosticsDue || *open.diagnosticsDue > now) continue;
    // Cleared before publishing, so diagnostics that fail for lack of memory are not tried again
    // until the document changes or is reopened. The other documents still get theirs.
    open.diagnosticsDue.reset();
    try {
      publishDiagnostics(uri, *open.document);
    } catch (const std::bad_alloc&) {
      dropForLackOfMemory("the diagnostics of ", uri);
    }
  }
}

// Sends the compiler's findings first and the lints' after them in one list, with the version of
// the text they belong to.
void LanguageServer::publishDiagnostics(const std::string& uri, const Document& document) {
  json diagnostics = compileDiagnostics(document, uri);
  for (json& finding : lintDiagnostics(document, lints_)) diagnostics.push_back(std::move(finding));
  notify("textDocument/publishDiagnostics",
         {{"uri", uri}, {"version", document.version()}, {"diagnostics", std::move(diagnostics)}});
}

// Lists the labels and variables defined in the text in the order of their definitions, as JSON
// text. Serialising one entry at a time avoids holding a json tree of the whole outline.
std::string LanguageServer::documentSymbols(const Document& document) const {
  const ScriptIndex& index = document.index();
  const ScriptModel& model = document.compiled().model;
  std::vector<const Symbol*> defined;
  for (const Symbol& symbol : index.symbols()) {
    // Leaves out symbols whose definition is no index into the names, as they have no place to
    // point to.
    if (symbol.definition < model.names.size()) defined.push_back(&symbol);
  }
  std::stable_sort(defined.begin(), defined.end(), [&model](const Symbol* a, const Symbol* b) {
    return model.names[a->definition].span.begin < model.names[b->definition].span.begin;
  });
  std::string symbols = "[";
  for (const Symbol* symbol : defined) {
    const bool label = symbol->kind == SymbolKind::Label;
    const json range = toJson(document.rangeOf(model.names[symbol->definition].span));
    const json entry = {
        {"name", std::string(symbol->name)},
        {"detail", label ? std::string("label") : plainText(variableSummary(*symbol))},
        {"kind", label                        ? LabelSymbol
                 : symbol->dimensionCount > 0 ? ArraySymbol
                                              : VariableSymbol},
        {"range", range},
        {"selectionRange", range},
    };
    // The opening bracket is the first character, so a longer text means that an entry came
    // before.
    if (symbols.size() > 1) symbols += ',';
    symbols += serialised(entry);
  }
  symbols += ']';
  return symbols;
}

// Answers the requests on open documents that handleRequest does not serve itself. Code actions
// and formatting come first because their params need no position; the rest share the position
// and, from definition on, the symbol found there. What falls through to the end is a rename.
json LanguageServer::answer(const std::string& method, const json& params) {
  const std::string uri = documentUri(params);
  const auto found = documents_.find(uri);
  if (found == documents_.end()) {
    // A rename on a document that is not open is refused with a message; the other requests get an
    // empty result.
    if (method == "textDocument/rename" || method == "textDocument/prepareRename") {
      throw RequestFailedError("the document is not open");
    }
    if (method == "textDocument/codeAction") return json::array();
    return nullptr;
  }
  const Document& document = *found->second.document;
  if (method == "textDocument/codeAction") {
    // The compiler's messages' fixes, then the lints' silencing comments.
    json actions;
    try {
      actions = messageQuickFixes(params, document, uri);
    } catch (const std::invalid_argument& error) {
      throw InvalidParamsError(error.what());
    }
    // The compiler's fixes and the lints' actions share one array, which is why they are moved
    // over one by one.
    for (json& action : lintCodeActions(uri, document, params)) actions.push_back(std::move(action));
    return actions;
  }
  if (method == "textDocument/formatting" || method == "textDocument/rangeFormatting") {
    try {
      return formattingEdits(document, params, encoding_, method == "textDocument/rangeFormatting");
    } catch (const std::invalid_argument& error) {
      throw InvalidParamsError(error.what());
    }
  }
  const ScriptIndex& index = document.index();
  const ScriptModel& model = document.compiled().model;

  const Position position = requestPosition(params);
  // Has no value when the position matches no place in the compiled text; the branches below must
  // check it before use.
  const std::optional<std::uint32_t> offset = document.compiledOffset(position);
  if (method == "textDocument/completion") {
    if (!offset) return json::array();
    return completionsAt(document, *offset, snippets_);
  }
  if (method == "textDocument/hover") {
    if (!offset) return nullptr;
    // A literal under the cursor takes precedence over the hover for words.
    auto hover = literalHoverAt(document, document.compiled(), *offset);
    if (!hover) hover = hoverAt(document, *offset);
    if (!hover) return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", hover->markdown}}},
            {"range", toJson(document.rangeOf(hover->span))}};
  }
  const Symbol* symbol = offset ? index.symbolAt(*offset) : nullptr;
  if (method == "textDocument/definition") {
    if (symbol == nullptr || symbol->definition == NoModelIndex) return nullptr;
    return location(uri, document, symbol->definition);
  }
  if (method == "textDocument/references") {
    if (symbol == nullptr) return json::array();
    bool includeDeclaration = true;
    if (const auto context = params.find("context"); context != params.end() && context->is_object()) {
      // The declaration is included unless the client says otherwise.
      includeDeclaration = context->value("includeDeclaration", true);
    }
    json locations = json::array();
    for (const std::uint32_t name : index.namesOf(*symbol)) {
      if (name == symbol->definition && !includeDeclaration) continue;
      locations.push_back(location(uri, document, name));
    }
    return locations;
  }
  if (symbol == nullptr) throw RequestFailedError("only a label or a variable can be renamed");
  if (method == "textDocument/prepareRename") {
    // Refused before the editor asks for a new name, with the reason as the message.
    if (const auto reason = notRenamable(*symbol)) throw RequestFailedError(*reason);
    // offset is set here, because a symbol was found only by way of it. The range is that of the
    // name under the cursor, not of the definition.
    return {{"range", toJson(document.rangeOf(model.names[model.nameAt(*offset)].span))},
            {"placeholder", std::string(symbol->name)}};
  }
  const std::string newName = stringMember(params, "newName");
  // Checked before any edit is built, so a refused name changes nothing.
  if (const auto reason = renameRefusal(document, *symbol, newName)) throw RequestFailedError(*reason);
  json edits = json::array();
  // One edit for each name of the symbol, the definition included. The ranges all refer to the
  // text before the rename.
  for (const std::uint32_t name : index.namesOf(*symbol)) {
    edits.push_back({{"range", toJson(document.rangeOf(model.names[name].span))}, {"newText", newName}});
  }
  return {{"changes", {{uri, std::move(edits)}}}};
}

}  // namespace zolc::lsp
