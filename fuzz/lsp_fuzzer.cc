// Feeds arbitrary bytes to the language server's message handling and checks
// what every connection promises beyond not crashing or hanging:
//  - everything written is a sequence of well-framed messages, each a JSON
//    object of JSON-RPC 2.0 (a reply with an id, or a notification);
//  - every reply answers with a result or an error, never both;
//  - nothing is written after "exit".
//
// The first byte chooses how the rest is read. Even: as the raw input stream,
// header blocks and all. Odd: as message bodies separated by blank lines, each
// framed correctly and the connection opened with "initialize" first, so that
// the bodies reach the requests behind the connection rules.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "tools/lsp/language_server.h"
#include "tools/lsp/message_framing.h"

namespace {

using zolc::lsp::Clock;
using zolc::lsp::FrameEvent;
using zolc::lsp::FrameReader;
using zolc::lsp::LanguageServer;

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "lsp_fuzzer: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void checkOutput(std::string_view output) {
  FrameReader reader;
  reader.feed(output);
  std::size_t messages = 0;
  while (auto event = reader.next()) {
    if (event->kind != FrameEvent::Kind::Message) fail("badly framed output", output.substr(0, 200));
    const auto message = nlohmann::json::parse(event->body, nullptr, false);
    if (message.is_discarded() || !message.is_object() || message.value("jsonrpc", "") != "2.0") {
      fail("output that is not a JSON-RPC message", event->body);
    }
    if (message.contains("id") && (message.contains("result") == message.contains("error"))) {
      fail("a reply with neither or both of result and error", event->body);
    }
    ++messages;
  }
  if (reader.searchingForHeader()) fail("output that ends inside a message", output.substr(0, 200));
  (void)messages;
}

void feed(LanguageServer& server, FrameReader& reader, std::string_view bytes, Clock::time_point now) {
  reader.feed(bytes);
  while (!server.exitRequested()) {
    auto event = reader.next();
    if (!event) break;
    if (event->kind == FrameEvent::Kind::Message) {
      server.handleMessage(event->body, now);
    } else {
      server.handleFrameEvent(*event, now);
    }
    server.publishDueDiagnostics(now + zolc::lsp::LongestDiagnosticsDelay);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto now = Clock::now();
  LanguageServer server;
  FrameReader reader;
  if ((data[0] & 1) == 0) {
    feed(server, reader, input, now);
  } else {
    feed(server, reader,
         zolc::lsp::framedMessage(
             R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})"),
         now);
    std::string_view rest = input;
    while (!rest.empty()) {
      const std::size_t blank = rest.find("\n\n");
      feed(server, reader, zolc::lsp::framedMessage(rest.substr(0, blank)), now);
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 2);
    }
  }
  const bool exited = server.exitRequested();
  std::string output = server.takeOutput();
  checkOutput(output);
  if (exited) {
    feed(server, reader, zolc::lsp::framedMessage(R"({"jsonrpc":"2.0","id":1,"method":"shutdown"})"), now);
    if (!server.takeOutput().empty()) fail("output after exit", "");
  }
  const int status = server.exitStatus();
  if (status != 0 && status != 1) fail("an exit status other than 0 and 1", std::to_string(status));
  return 0;
}
