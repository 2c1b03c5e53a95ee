// The WebAssembly module of the playground: the compiler, zoxdump's listing
// and decompiler, and the language server, for JavaScript (embind).
//
// Every text that comes from a script (the console, the listing, the
// decompiled source) is handed back as its bytes, in the code page the script
// was compiled in: what the native tools write byte for byte. decodeText turns
// such bytes into a JavaScript string for display. The JavaScript side of the
// API is described in web/README.md.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/country.h"
#include "driver/buffer_compile.h"
#include "format/script_formatter.h"
#include "lint/lint_catalog.h"
#include "lint/script_lints.h"
#include "program/program_checker.h"
#include "program/program_reader.h"
#include "tools/lsp/code_page.h"
#include "tools/lsp/language_server.h"
#include "tools/lsp/message_framing.h"
#include "zoxdump/program_decompiler.h"
#include "zoxdump/program_listing.h"

namespace zolc::web {

namespace {

using emscripten::val;

// Settings as the page names them: {codePage, dateOrder, dateSeparator}, each
// optional. A bad value is an error thrown to the caller, never a guess.
struct Settings {
  lsp::CodePage codePage = lsp::CodePage::Cp437;
  CountryInfo info;
};

Settings settingsFrom(const val& options) {
  Settings settings;
  if (options.isUndefined() || options.isNull()) return settings;
  const val page = options["codePage"];
  if (!page.isUndefined()) {
    const auto named = page.isString() ? lsp::codePageNamed(page.as<std::string>()) : std::nullopt;
    if (!named) throw std::invalid_argument("codePage must be \"cp437\", \"latin1\" or \"utf-8\"");
    settings.codePage = *named;
  }
  const val order = options["dateOrder"];
  if (!order.isUndefined()) {
    const double value = order.isNumber() ? order.as<double>() : -1;
    if (value != 0 && value != 1 && value != 2) {
      throw std::invalid_argument("dateOrder must be 0 (month-day-year), 1 (day-month-year) or 2 (year-month-day)");
    }
    settings.info.dateOrder = static_cast<std::uint16_t>(value);
  }
  const val separator = options["dateSeparator"];
  if (!separator.isUndefined()) {
    const std::string text = separator.isString() ? separator.as<std::string>() : std::string();
    if (text.size() != 1 || static_cast<unsigned char>(text[0]) >= 0x80 || text[0] < 0x20) {
      throw std::invalid_argument("dateSeparator must be one printable ASCII character");
    }
    settings.info.dateSeparator = text[0];
  }
  return settings;
}

// The country a browser stands in for the locale with: the date settings
// chosen, and bytes 128..255 left as they are, as under a UTF-8 locale; a
// code page puts its own upper-case table in (as the language server does).
Country processCountry(const CountryInfo& info) {
  Country country;
  country.applyIdentityUpperHalf();
  country.setInfo(info);
  return country;
}

Country countryOf(const Settings& settings) {
  return lsp::countryFor(settings.codePage, processCountry(settings.info));
}

val bytesToJs(std::string_view bytes) {
  const auto view = emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  return val::global("Uint8Array").new_(view);  // a copy: the view dies with the bytes
}

val bytesToJs(const std::vector<std::uint8_t>& bytes) {
  return bytesToJs(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> bytesFromJs(const val& bytes) {
  if (!bytes.instanceof(val::global("Uint8Array"))) throw std::invalid_argument("expected a Uint8Array");
  return emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
}

// A source as the bytes to compile: a string is Unicode text, written in the
// code page; a Uint8Array is taken as it is.
std::string sourceBytes(const val& source, lsp::CodePage page) {
  if (source.isString()) return lsp::compiledBytes(source.as<std::string>(), page);
  if (!source.instanceof(val::global("Uint8Array"))) {
    throw std::invalid_argument("the source must be a string or a Uint8Array");
  }
  const std::vector<std::uint8_t> bytes = bytesFromJs(source);
  return std::string(bytes.begin(), bytes.end());
}

// A failure the caller should show, as {error}: a bad argument or memory
// running out. Nothing is thrown across to JavaScript as a raw exception.
template <typename Work>
val guarded(Work work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    val failed = val::object();
    failed.set("error", std::string("out of memory"));
    return failed;
  } catch (const std::exception& error) {
    val failed = val::object();
    failed.set("error", std::string(error.what()));
    return failed;
  }
}

val compile(val source, val options) {
  return guarded([&] {
    const Settings settings = settingsFrom(options);
    const std::string bytes = sourceBytes(source, settings.codePage);
    std::string name = "SCRIPT.ZOS";
    if (!options.isUndefined() && options["name"].isString()) name = options["name"].as<std::string>();
    const BufferCompileResult compiled = compileBuffer(name, bytes, countryOf(settings));

    val result = val::object();
    result.set("exitCode", compiled.exitCode);
    result.set("console", bytesToJs(compiled.console));
    result.set("outOfMemory", compiled.outOfMemory);
    val diagnostics = val::array();
    for (const Diagnostic& diagnostic : compiled.diagnostics) {
      val entry = val::object();
      entry.set("line", diagnostic.line);
      entry.set("code", diagnostic.code);
      entry.set("warning", diagnostic.warning);
      entry.set("summary", diagnostic.isSummary());
      entry.set("text", lsp::utf8Text(diagnostic.text(), settings.codePage));
      diagnostics.call<void>("push", entry);
    }
    result.set("diagnostics", diagnostics);
    result.set("program", compiled.program ? bytesToJs(*compiled.program) : val::null());
    return result;
  });
}

// zolc-fmt with its default options: the formatted text (a string), whether it
// changed, whether the source compiles, and why it was left alone (or "").
val formatSource(val source, val options) {
  return guarded([&] {
    const Settings settings = settingsFrom(options);
    const std::string bytes = sourceBytes(source, settings.codePage);
    const format::FormatResult formatted = format::formatScript(bytes, format::FormatOptions{}, countryOf(settings));
    val result = val::object();
    result.set("text", lsp::utf8Text(formatted.text, settings.codePage));
    result.set("changed", formatted.changed);
    result.set("compiles", formatted.compiles);
    result.set("failure", formatted.failure);
    return result;
  });
}

// The -Wall lints of a source that compiles: {line, code, name, message} each
// (physical lines from 1); none for a source that does not compile.
val lintSource(val source, val options) {
  return guarded([&] {
    const Settings settings = settingsFrom(options);
    const std::string bytes = sourceBytes(source, settings.codePage);
    const Country country = countryOf(settings);
    ScriptModel model;
    const BufferCompileResult compiled =
        compileBuffer("SCRIPT.ZOS", bytes, country, false, &model, modelByteLimitFor(bytes));
    val diagnostics = val::array();
    if (compiled.program && model.complete) {
      for (const lint::LintFinding& finding :
           lint::lintScript(bytes, model, *compiled.program, lint::LintSet::group(lint::LintGroup::All), country)) {
        const lint::LintKind& kind = lint::lintKind(finding.lint);
        val entry = val::object();
        entry.set("line", static_cast<int>(model.lineAt(finding.span.begin)) + 1);
        entry.set("code", std::string(kind.code));
        entry.set("name", std::string(kind.name));
        entry.set("message", lsp::utf8Text(finding.message, settings.codePage));
        diagnostics.call<void>("push", entry);
      }
    }
    val result = val::object();
    result.set("compiles", compiled.program.has_value());
    result.set("diagnostics", diagnostics);
    return result;
  });
}

// zoxdump FILE (words: zoxdump --words FILE): the listing and the exit code.
val listProgram(val program, bool words) {
  return guarded([&] {
    const std::vector<std::uint8_t> bytes = bytesFromJs(program);
    const program::ProgramImage image = program::readProgram(bytes);
    const std::vector<program::ProgramProblem> problems = program::checkProgram(image);
    val result = val::object();
    result.set("exitCode", problems.empty() ? 0 : 1);
    result.set("text", bytesToJs(zoxdump::formatListing(image, problems, zoxdump::ListingOptions{words})));
    return result;
  });
}

// zoxdump --source FILE: the source, what standard error would say, the exit
// code (0 reproduced, 1 invalid, 4 not reproduced).
val decompileProgram(val program, std::string name) {
  return guarded([&] {
    const std::vector<std::uint8_t> bytes = bytesFromJs(program);
    std::ostringstream source;
    std::ostringstream report;
    const int exitCode = zoxdump::printDecompiledSource(bytes, name, source, report);
    val result = val::object();
    result.set("exitCode", exitCode);
    result.set("reproduced", exitCode == 0);
    result.set("source", bytesToJs(source.str()));
    result.set("report", report.str());
    return result;
  });
}

// The text as the bytes it is compiled as: written in the settings' code page.
val encodeText(std::string text, val options) {
  return guarded([&] { return bytesToJs(lsp::compiledBytes(text, settingsFrom(options).codePage)); });
}

// Why settings would be refused, or "" when they are good.
std::string checkSettings(val options) {
  try {
    settingsFrom(options);
    return {};
  } catch (const std::exception& error) {
    return error.what();
  }
}

val decodeText(val bytes, std::string page) {
  return guarded([&] {
    const auto named = lsp::codePageNamed(page);
    if (!named) throw std::invalid_argument("unknown code page '" + page + "'");
    const std::vector<std::uint8_t> raw = bytesFromJs(bytes);
    return val(lsp::utf8Text(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()), *named));
  });
}

// The language server over message bodies instead of a stream. The page's
// worker hands it each message it gets and, when millisecondsUntilDue says
// so, asks it to publish the diagnostics that are due.
class LanguageServerConnection {
 public:
  explicit LanguageServerConnection(const Settings& settings) : server_(processCountry(settings.info)) {}

  // A server with the settings' dates, or null for settings checkSettings refuses.
  static std::unique_ptr<LanguageServerConnection> start(val options) {
    try {
      return std::make_unique<LanguageServerConnection>(settingsFrom(options));
    } catch (const std::exception&) {
      return nullptr;
    }
  }

  // One JSON-RPC message; returns the messages it answers with.
  val handleMessage(std::string body) {
    try {
      server_.handleMessage(body, lsp::Clock::now());
    } catch (const std::bad_alloc&) {
      server_.dropForLackOfMemory("a message");
    }
    return takeMessages();
  }

  // The diagnostics whose delay has passed, as messages.
  val publishDue() {
    try {
      server_.publishDueDiagnostics(lsp::Clock::now());
    } catch (const std::bad_alloc&) {
      server_.dropForLackOfMemory("diagnostics");
    }
    return takeMessages();
  }

  // How long until the next diagnostics are due, -1 when none wait.
  double millisecondsUntilDue() const {
    const auto due = server_.nextDiagnosticsDue();
    if (!due) return -1;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - lsp::Clock::now()).count();
    return wait < 0 ? 0.0 : static_cast<double>(wait);
  }

  bool exitRequested() const { return server_.exitRequested(); }

 private:
  val takeMessages() {
    reader_.feed(server_.takeOutput());
    val messages = val::array();
    while (auto event = reader_.next()) {
      if (event->kind == lsp::FrameEvent::Kind::Message) messages.call<void>("push", std::string(event->body));
    }
    return messages;
  }

  lsp::LanguageServer server_;
  lsp::FrameReader reader_;  // splits the server's framed output into bodies
};

}  // namespace

EMSCRIPTEN_BINDINGS(zolc) {
  emscripten::function("compile", &compile);
  emscripten::function("format", &formatSource);
  emscripten::function("lint", &lintSource);
  emscripten::function("listProgram", &listProgram);
  emscripten::function("decompileProgram", &decompileProgram);
  emscripten::function("decodeText", &decodeText);
  emscripten::function("encodeText", &encodeText);
  emscripten::function("checkSettings", &checkSettings);
  emscripten::class_<LanguageServerConnection>("LanguageServer")
      .class_function("start", &LanguageServerConnection::start)
      .function("handleMessage", &LanguageServerConnection::handleMessage)
      .function("publishDue", &LanguageServerConnection::publishDue)
      .function("millisecondsUntilDue", &LanguageServerConnection::millisecondsUntilDue)
      .function("exitRequested", &LanguageServerConnection::exitRequested);
}

}  // namespace zolc::web
