/*
 * Drives LanguageServer through its message interface, without pipes or waiting, and checks the
 * JSON it writes back, from protocol errors and diagnostics to rename, lints and formatting.
 * Connection initialises a server in its constructor, sends its messages with one fixed arrival
 * time and decodes the framed output. Tests that need the raw reply to "initialize", or bodies
 * written by hand, hold a bare LanguageServer instead. Taking the output empties it, and request
 * and diagnostics drop the messages they do not return, so the order of calls within a test
 * matters. Lines and characters in positions count from zero.
 */
#include "tools/lsp/language_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lsp/document_diagnostics.h"
#include "tools/lsp/message_framing.h"
#include "tools/lsp/protocol.h"

namespace zolc::lsp {
namespace {

using nlohmann::json;

// The one document that open, at and diagnostics work with. It also appears spelled out in an
// expected relatedInformation below, so the two have to change together.
constexpr std::string_view Uri = "file:///script.zos";

// Drives one server connection and reads back what it wrote.
class Connection {
 public:
  // Leaves the server running with its output drained. The reply to "initialize" is read by
  // request and dropped, so a test about a refused initialize has to use a bare LanguageServer.
  explicit Connection(json initializationOptions = json::object(), json capabilities = json::object()) {
    request("initialize", {{"capabilities", capabilities}, {"initializationOptions", initializationOptions}});
    notify("initialized", json::object());
  }

  // Sends one request and returns its whole reply, error or result. All pending output is read to
  // find it, so notifications written earlier are lost: call read or diagnostics first when they
  // matter. Without a reply the value is null, for which contains gives false and errorCode gives
  // 0.
  json request(const std::string& method, json params) {
    const int id = ++lastId_;
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
    for (const json& message : read()) {
      // contains has to come first: messages without an id are notifications, and operator[] on a
      // const json must not be given a missing key.
      if (message.contains("id") && message["id"] == id) return message;
    }
    return nullptr;
  }
  void notify(const std::string& method, json params) {
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }
  // The server takes bare bodies; only its output is framed, which is why read needs a FrameReader
  // and this does not.
  void send(const json& message) { server.handleMessage(message.dump(), now_); }
  // The messages written since the last read.
  std::vector<json> read() {
    // A new reader each time is enough, because takeOutput gives complete framed messages and
    // nothing carries over from one call to the next.
    FrameReader reader;
    reader.feed(server.takeOutput());
    std::vector<json> messages;
    while (auto event = reader.next()) messages.push_back(json::parse(event->body));
    return messages;
  }

  // Opens the document as version 1; the changes sent below carry version 2, which lets a test
  // tell from a published version which text it belongs to. Opening again under the same Uri
  // replaces the text.
  void open(const std::string& text) {
    notify("textDocument/didOpen",
           {{"textDocument", {{"uri", Uri}, {"languageId", "zolc"}, {"version", 1}, {"text", text}}}});
  }
  // The diagnostics published once every delay has passed.
  json diagnostics() {
    // Accepted delays are limited to LongestDiagnosticsDelay, so this moment is late enough for
    // whatever delay the connection was given, without sleeping.
    server.publishDueDiagnostics(now_ + LongestDiagnosticsDelay);
    // Only notifications can be pending here, since request has already taken its own reply, so
    // each message has the "method" read below.
    for (const json& message : read()) {
      if (message["method"] == "textDocument/publishDiagnostics") return message["params"]["diagnostics"];
    }
    // null means that nothing was published, while an empty array means a publication without
    // findings. Tests that expect json::array() therefore also check that the server published.
    return nullptr;
  }
  // Sends a request about a place in the document. extra holds what a method needs besides the
  // place, such as newName for a rename; its textDocument and position are overwritten.
  json at(const std::string& method, std::size_t line, std::size_t character, json extra = json::object()) {
    extra["textDocument"] = {{"uri", Uri}};
    extra["position"] = {{"line", line}, {"character", character}};
    return request(method, std::move(extra));
  }

  // The time every message of the connection arrives at.
  Clock::time_point now() const { return now_; }

  LanguageServer server;

 private:
  // Set once and not moved on, so the due time of a change minus now() is exactly the delay the
  // server chose.
  Clock::time_point now_ = Clock::now();
  int lastId_ = 0;
};

// 0 stands for a reply without an error and also for a missing reply (null), so a comparison with
// one of the protocol's error codes fails in both cases.
int errorCode(const json& reply) { return reply.contains("error") ? reply["error"]["code"].get<int>() : 0; }

// One server goes through both tables in order, and the rows depend on the state left by those
// before: id 2 initialises it, so id 3 is refused as a second initialize, and id 12 shuts it down,
// so id 13 is refused although hover was served before.
TEST(LanguageServerConnection, AnswersWhatItCannotServeWithTheProtocolErrors) {
  LanguageServer server;
  const auto now = Clock::now();
  struct Case {
    std::string body;
    int code;  // 0: no error reply at all
  };
  const std::vector<Case> beforeInitialize = {
      {R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{}})", ServerNotInitialized},
      {R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{}})", 0},
  };
  // Rows with code 0 cover both a successful reply and silence. Ids 9 and the row after it show
  // the difference an id makes: the same unknown method is an error as a request and ignored as a
  // notification. Id 11 has a position but no textDocument, so its params are an object of the
  // wrong content, whereas the 3 of id 7 is not a valid params value at all.
  const std::vector<Case> running = {
      {R"({"jsonrpc":"2.0","id":2,"method":"initialize","params":{"capabilities":{}}})", 0},
      {R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{"capabilities":{}}})", InvalidRequest},
      {"{not json", ParseError},
      {"[1,2]", InvalidRequest},
      {R"({"jsonrpc":"2.0","id":4})", InvalidRequest},
      {R"({"jsonrpc":"1.0","id":5,"method":"shutdown"})", InvalidRequest},
      {R"({"jsonrpc":"2.0","id":[6],"method":"shutdown"})", InvalidRequest},
      {R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":3})", InvalidRequest},
      {R"({"jsonrpc":"2.0","id":8,"method":"workspace/unknown"})", MethodNotFound},
      {R"({"jsonrpc":"2.0","id":9,"method":"$/unknown"})", MethodNotFound},
      {R"({"jsonrpc":"2.0","method":"$/unknown"})", 0},
      {R"({"jsonrpc":"2.0","id":10,"result":null})", 0},  // a response: nothing to answer
      {R"({"jsonrpc":"2.0","id":11,"method":"textDocument/hover","params":{"position":1}})", InvalidParams},
      {R"({"jsonrpc":"2.0","id":12,"method":"shutdown"})", 0},
      {R"({"jsonrpc":"2.0","id":13,"method":"textDocument/hover","params":{}})", InvalidRequest},
  };
  for (const auto* cases : {&beforeInitialize, &running}) {
    for (const Case& c : *cases) {
      server.handleMessage(c.body, now);
      FrameReader reader;
      reader.feed(server.takeOutput());
      // Stays 0 when nothing is written or when what is written has no "error" member.
      int code = 0;
      while (auto event = reader.next()) {
        const json reply = json::parse(event->body);
        if (reply.contains("error")) code = reply["error"]["code"];
      }
      EXPECT_EQ(code, c.code) << c.body;
    }
  }
  EXPECT_FALSE(server.exitRequested());
  EXPECT_EQ(server.exitStatus(), 0);  // the input may end now
  server.handleMessage(R"({"jsonrpc":"2.0","method":"exit"})", now);
  EXPECT_TRUE(server.exitRequested());
  EXPECT_EQ(server.exitStatus(), 0);
}

TEST(LanguageServerConnection, MethodsWithoutParametersTakeThemAbsentNullOrEmpty) {
  // Each suffix brings its own comma, so the absent case still closes to valid JSON, as in
  // {"jsonrpc":"2.0","method":"exit"}.
  for (const char* params : {"", R"(,"params":null)", R"(,"params":{})"}) {
    LanguageServer server;
    const auto now = Clock::now();
    server.handleMessage(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})", now);
    server.handleMessage(std::string(R"({"jsonrpc":"2.0","method":"initialized")") + params + "}", now);
    // Drops the reply to "initialize", so that the comparison after "shutdown" sees that one reply
    // alone.
    server.takeOutput();
    server.handleMessage(std::string(R"({"jsonrpc":"2.0","id":2,"method":"shutdown")") + params + "}", now);
    // The whole output is compared byte for byte. This works because nlohmann::json keeps object
    // keys sorted, which puts id before jsonrpc before result whatever the order in the request.
    EXPECT_EQ(server.takeOutput(), framedMessage(R"({"id":2,"jsonrpc":"2.0","result":null})")) << params;
    server.handleMessage(std::string(R"({"jsonrpc":"2.0","method":"exit")") + params + "}", now);
    EXPECT_TRUE(server.exitRequested()) << params;
    EXPECT_EQ(server.exitStatus(), 0) << params;
  }
}

// The constructor has initialised the server but nothing has sent "shutdown", so "exit" must give
// 1 rather than 0.
TEST(LanguageServerConnection, ExitWithoutShutdownEndsWithStatusOne) {
  Connection connection;
  connection.notify("exit", json::object());
  EXPECT_TRUE(connection.server.exitRequested());
  EXPECT_EQ(connection.server.exitStatus(), 1);
}

TEST(LanguageServerDiagnostics, NameThePhysicalLineAndTheQuotedText) {
  Connection connection;
  // Line 2 is 3000 characters long: the compiler counts it twice.
  connection.open("INTEGER COUNT\n' " + std::string(2998, 'x') +
                  "\nPRINT  count, Choice\nBEEP 1\nIF (COUNT) THEN\n");
  json diagnostics = connection.diagnostics();
  ASSERT_EQ(diagnostics.size(), 4u) << diagnostics.dump();
  // The comment ends with the first piece: the second reads as an assignment.
  EXPECT_EQ(diagnostics[0]["range"]["start"], json::parse(R"({"line":1,"character":2048})"));
  // Removes the finding of the long line, so the indexes below move down by one: 0 is Choice, 1 is
  // BEEP and 2 is the open IF.
  diagnostics.erase(0);
  EXPECT_EQ(diagnostics[0]["range"],
            json::parse(R"({"start":{"line":2,"character":14},"end":{"line":2,"character":20}})"));
  // The message has the name in upper case as the compiler holds it, while the range covers the
  // spelling in the document: "PRINT  count, " is 14 characters and Choice ends at 20.
  EXPECT_EQ(diagnostics[0]["message"], "Variable not found (CHOICE)");
  EXPECT_EQ(diagnostics[0]["code"], "Z16");
  EXPECT_EQ(diagnostics[0]["severity"], 1);
  EXPECT_EQ(diagnostics[0]["source"], "zolc");
  // Too many arguments: a warning, over the keyword it names.
  EXPECT_EQ(diagnostics[1]["severity"], 2);
  EXPECT_EQ(diagnostics[1]["range"]["start"], json::parse(R"({"line":3,"character":0})"));
  EXPECT_EQ(diagnostics[1]["range"]["end"], json::parse(R"({"line":3,"character":4})"));
  // A block left open has nothing to quote: the whole line.
  EXPECT_EQ(diagnostics[2]["code"], "Z34");
  // "IF (COUNT) THEN" is 15 characters, so the end of the range is the end of the line.
  EXPECT_EQ(diagnostics[2]["range"]["end"], json::parse(R"({"line":4,"character":15})"));

  connection.notify("textDocument/didChange",
                    {{"textDocument", {{"uri", Uri}, {"version", 2}}},
                     {"contentChanges", {{{"text", "INTEGER COUNT\nCOUNT = 1\nPRINT COUNT\n"}}}}});
  // An empty list must be published, not left out, because a client keeps showing the earlier
  // findings until a new list replaces them.
  EXPECT_EQ(connection.diagnostics(), json::array());
  // Closing publishes an empty list at once, without a call to publishDueDiagnostics. The
  // diagnostics call before has drained the output, so exactly this one message is left.
  connection.notify("textDocument/didClose", {{"textDocument", {{"uri", Uri}}}});
  const std::vector<json> cleared = connection.read();
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(cleared[0]["params"]["diagnostics"], json::array());
}

// A change is applied as a whole or not at all. Each case starts from PRNT, which has one finding,
// and tries to replace it with text in which that name does not occur, so finding PRNT again shows
// that the old text was kept.
TEST(LanguageServerDiagnostics, AChangeThatCannotBeAppliedPublishesThoseOfTheTextKept) {
  struct Case {
    std::string name;
    json contentChanges;
    int publishedVersion;
    bool logged;
  };
  // An empty array is valid and only moves the version to 2. The other cases are refused: they are
  // logged and leave version 1 in place. The last one matters most, as its first change is good
  // and must not remain applied when the 7 after it fails.
  const std::vector<Case> cases = {
      {"no change", json::array(), 2, false},
      {"not an array", "PRINTLN", 1, true},
      {"a change without its text", {{{"txt", "PRINTLN\n"}}}, 1, true},
      {"a range without positions", {{{"text", "X"}, {"range", {{"start", 0}}}}}, 1, true},
      {"a good change before a bad one", {{{"text", "PRINTLN\n"}}, 7}, 1, true},
  };
  for (const Case& c : cases) {
    Connection connection;
    connection.open("PRNT\n");
    ASSERT_EQ(connection.diagnostics().size(), 1u);
    // The diagnostics helper would not do after this, because it jumps past every delay and would
    // also accept findings that are still waiting. Publishing with the current time shows that
    // they were due at once.
    connection.notify("textDocument/didChange",
                      {{"textDocument", {{"uri", Uri}, {"version", 2}}}, {"contentChanges", c.contentChanges}});
    // Published at once, with the diagnostics of the text the server has.
    connection.server.publishDueDiagnostics(Clock::now());
    bool logged = false;
    json published;
    for (const json& message : connection.read()) {
      if (message["method"] == "window/logMessage") logged = true;
      if (message["method"] == "textDocument/publishDiagnostics") published = message["params"];
    }
    EXPECT_EQ(logged, c.logged) << c.name;
    // published is still null when no diagnostics came, so this fails before the members are read.
    ASSERT_TRUE(published.is_object()) << c.name;
    EXPECT_EQ(published["version"], c.publishedVersion) << c.name;
    ASSERT_EQ(published["diagnostics"].size(), 1u) << c.name;
    EXPECT_EQ(published["diagnostics"][0]["message"], "Variable not found (PRNT)") << c.name;
  }
  // A change for a document that was not opened has no text to apply to or to publish for, so the
  // only output is the log message.
  Connection connection;
  connection.notify("textDocument/didChange", {{"textDocument", {{"uri", "file:///other.zos"}, {"version", 2}}},
                                               {"contentChanges", {{{"text", "PRINTLN\n"}}}}});
  const std::vector<json> messages = connection.read();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0]["params"]["message"].get<std::string>().find("file:///other.zos is not open"),
            std::string::npos);
}

TEST(LanguageServerDiagnostics, AFullCodeBufferGoesOnTheLineThatFilledIt) {
  // PRINTLN alone compiles to two words: 8191 of them leave room for one word
  // of the 32766 bytes, and the next one overflows the buffer.
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "PRINTLN\r\n";
  Connection connection;
  connection.open(text);
  const json diagnostics = connection.diagnostics();
  // One finding although more than a thousand lines follow the overflow: the compile does not go
  // on to report each of them.
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
  EXPECT_EQ(diagnostics[0]["code"], "Z14");
  EXPECT_EQ(diagnostics[0]["range"]["start"]["line"], 8191);

  // BEEP compiles to one word: 16383 of them fill the buffer to its last byte,
  // the END word has no room, and the compile fails with the summary alone.
  text.clear();
  // 16383 * 2 bytes is exactly 32766, so no BEEP overflows and there is no line to blame, unlike
  // in the case above.
  for (int i = 0; i < 16383; ++i) text += "BEEP\r\n";
  connection.open(text);
  const json summary = connection.diagnostics();
  ASSERT_EQ(summary.size(), 1u) << summary.dump();
  EXPECT_EQ(summary[0]["code"], "Z0");
  EXPECT_EQ(summary[0]["message"], "Error(s) encountered, compile aborted...");
}

// A duplicated label points at its first definition; past 999 diagnostics
// one more says how many are left out (editors show about a thousand).
TEST(LanguageServerDiagnostics, RelateTheFirstDefinitionAndStopAtAThousand) {
  std::string text;
  for (int i = 0; i < 1200; ++i) text += ":A\r\n";
  Connection connection;
  connection.open(text);
  const json diagnostics = connection.diagnostics();
  ASSERT_EQ(diagnostics.size(), MaxPublishedDiagnostics);
  EXPECT_EQ(diagnostics[0]["range"], json::parse(R"({"start":{"line":1,"character":1},"end":{"line":1,"character":2}})"));
  EXPECT_EQ(diagnostics[0]["relatedInformation"],
            json::parse(R"([{"location":{"uri":"file:///script.zos","range":{"start":{"line":0,"character":1},)"
                        R"("end":{"line":0,"character":2}}},"message":"first defined here"}])"));
  const json& last = diagnostics.back();
  EXPECT_EQ(last["message"], "200 more diagnostics not shown (zolc-gnu lists them all)");
  EXPECT_EQ(last["range"]["start"]["line"], 1000);
  EXPECT_EQ(last["severity"], 3);
}

// A document whose model would pass the server's memory bound (a line a few
// bytes long holds more in the model than the bound allows) is served
// without one: its diagnostics at their lines, every request answered.
TEST(LanguageServerDocuments, AModelTooLargeToKeepLeavesDiagnosticsAtTheirLines) {
  std::string text;
  // Four bytes a line make a text of only 1 MiB; it is the number of lines, not the size of the
  // text, that makes the model large.
  for (int i = 0; i < 262144; ++i) text += ":A\r\n";
  Connection connection;
  connection.open(text);
  const json diagnostics = connection.diagnostics();
  ASSERT_EQ(diagnostics.size(), MaxPublishedDiagnostics);
  EXPECT_EQ(diagnostics[0]["range"]["start"]["line"], 1);
  // Without a model the finding still has its line, but the link to the first definition is gone;
  // the smaller script in the test above does get it.
  EXPECT_FALSE(diagnostics[0].contains("relatedInformation"));
  for (const char* method : {"textDocument/hover", "textDocument/completion", "textDocument/definition",
                             "textDocument/references", "textDocument/documentHighlight"}) {
    const json reply = connection.at(method, 5, 1);
    // Either answer will do here: what counts is that the server replies instead of failing for
    // want of a model.
    EXPECT_TRUE(reply.contains("result") || errorCode(reply) == MethodNotFound) << method << " " << reply.dump();
  }
  // A rename may also be refused with RequestFailed, since without a model the places to edit may
  // not be known.
  const json rename = connection.at("textDocument/rename", 5, 1, {{"newName", "Z"}});
  EXPECT_TRUE(rename.contains("result") || errorCode(rename) == RequestFailed) << rename.dump();
  EXPECT_TRUE(connection.request("textDocument/documentSymbol", {{"textDocument", {{"uri", Uri}}}}).contains("result"));
}

TEST(LanguageServerDiagnostics, CodePagesUpperCaseWithTheirOwnTable) {
  // "ü" is 0x81 in code page 437 and 0xFC in Latin-1; both upper-case it to "Ü".
  for (const char* page : {"cp437", "latin1"}) {
    Connection connection(json{{"codePage", page}});
    // The bytes are UTF-8, as in any JSON message. The first line has an accented letter in a
    // string and in a comment, and neither may cause a finding. On the second line "xü" spans
    // characters 2 to 4, because ü is one UTF-16 unit although it takes two bytes here.
    connection.open("PRINTLN \"\xc3\xa9\" ' \xc3\xa9\n  x\xc3\xbc = 1\n");
    const json diagnostics = connection.diagnostics();
    ASSERT_EQ(diagnostics.size(), 1u) << page;
    // The name comes back converted to UTF-8: \xc3\x9c is Ü, whichever code page was used for the
    // upper-casing.
    EXPECT_EQ(diagnostics[0]["message"], "Illegal variable name (X\xc3\x9c)") << page;
    EXPECT_EQ(diagnostics[0]["range"],
              json::parse(R"({"start":{"line":1,"character":2},"end":{"line":1,"character":4}})"))
        << page;
  }
  // Only the document's text is in the code page: the server's own words stay UTF-8.
  for (const char* page : {"cp437", "latin1"}) {
    Connection connection(json{{"codePage", page}});
    connection.open("INC X\n");
    EXPECT_EQ(connection.at("textDocument/hover", 0, 1)["result"]["contents"]["value"],
              "**INC** `INC var` \xe2\x80\x94 1 argument, every one a variable it sets; statement code 50")
        << page;
  }
  // This connection is already initialised, so another initialize is refused for its timing
  // (InvalidRequest) before its content could matter.
  Connection unknown;
  const json reply = unknown.request("initialize", {{"capabilities", json::object()}});
  EXPECT_EQ(errorCode(reply), InvalidRequest);
  // An unknown code page is refused with -32602 (invalid params). A bare server is needed, as
  // Connection would drop the reply.
  LanguageServer server;
  server.handleMessage(
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"initializationOptions":{"codePage":"koi8"}}})",
      Clock::now());
  EXPECT_NE(server.takeOutput().find("-32602"), std::string::npos);
}

TEST(LanguageServerConnection, TakesAnyDiagnosticsDelayThatIsANumber) {
  // 150.5 is rounded, what lies outside 0 to 10000 ms brought to the nearest end.
  const std::vector<std::pair<json, std::chrono::milliseconds>> delays = {
      {150.5, std::chrono::milliseconds(151)}, {150.4, std::chrono::milliseconds(150)},
      {-3, std::chrono::milliseconds(0)},      {-0.5, std::chrono::milliseconds(0)},
      {1e300, LongestDiagnosticsDelay},        {std::uint64_t{1} << 63, LongestDiagnosticsDelay},
      {nullptr, DefaultDiagnosticsDelay},
  };
  // The last two numbers test the order of limiting and converting: 1e300 fits no integer type,
  // and 2^63 is one more than a signed 64-bit integer holds, so read as signed it would turn
  // negative and end at 0 instead of 10000. null counts as not given.
  for (const auto& [delay, expected] : delays) {
    Connection connection(json{{"diagnosticsDelay", delay}});
    connection.open("PRINTLN\n");
    // Publishes what the opening left waiting, so the due time read below can only come from the
    // change.
    connection.diagnostics();
    connection.notify("textDocument/didChange",
                      {{"textDocument", {{"uri", Uri}, {"version", 2}}}, {"contentChanges", {{{"text", "BEEP\n"}}}}});
    const auto due = connection.server.nextDiagnosticsDue();
    ASSERT_TRUE(due.has_value()) << delay;
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*due - connection.now()), expected)
        << delay;
  }
  // A number written as a string is refused rather than converted.
  LanguageServer server;
  server.handleMessage(
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"initializationOptions":{"diagnosticsDelay":"200"}}})",
      Clock::now());
  EXPECT_NE(server.takeOutput().find("-32602"), std::string::npos);
}

TEST(LanguageServerPositions, FollowTheNegotiatedEncoding) {
  // The T without a declaration stands after a character outside the basic plane, which is two
  // units in UTF-16 and four bytes in UTF-8. With five characters before it and six from the
  // closing quote to the T, that gives 5 + 2 + 4 = 11 and 5 + 4 + 4 = 13.
  const std::string text = "STRING S\nS = \"\xf0\x9d\x84\x9e\" + T\n";
  // This client offers no encodings and so gets UTF-16, the protocol's default; the one below
  // offers both and gets UTF-8.
  Connection utf16;
  utf16.open(text);
  EXPECT_EQ(utf16.diagnostics()[0]["range"]["start"]["character"], 11);
  Connection utf8(json::object(), {{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}});
  utf8.open(text);
  EXPECT_EQ(utf8.diagnostics()[0]["range"]["start"]["character"], 13);
}

TEST(LanguageServerDocuments, AnyContentGetsAnswers) {
  // NUL bytes (the compiler reads a line up to its first), a line of 5000
  // characters, 30000 lines (whose code still fits: the server knows what
  // the compiler read, and it reads no further than the code buffer holds),
  // a Ctrl-Z before the end.
  std::string text =
      std::string("INTEGER C, A\0B, D\n", 18) + "PRINTLN \"" + std::string(5000, 'q') + "\", C\n";
  // Line i + 2 of the document is made from i. Odd numbers give 15000 labels, every 1000th number
  // an assignment to C, and the rest a GOTO or a comment naming the label just before. The test
  // for 1000 comes first: 2000, for instance, would otherwise be a GOTO, as 2000 % 6 is 2.
  for (int i = 0; i < 30000; ++i) {
    text += i % 1000 == 0 ? "C = C + 1\r\n"
            : i % 2 == 1  ? ":L" + std::to_string(i) + "\r\n"
            : i % 6 == 2  ? "GOTO L" + std::to_string(i - 1) + "\r\n"
                          : "' L" + std::to_string(i - 1) + "\r\n";
  }
  // The literal is split on purpose: a hex escape takes as many hex digits as follow, so in one
  // piece \x1a would swallow the "af" of "after".
  text +=
      "\x1a"
      "after the end\n";
  Connection connection;
  connection.open(text);
  // Only checks that something was published; the content of the findings is not what this test is
  // about.
  EXPECT_TRUE(connection.diagnostics().is_array());
  // Among the places are the C at the end of the long line (1:5012), a label near the end (30001),
  // the line with the Ctrl-Z (30002) and a line far past the last one (99999). None of them may
  // lead to an error.
  const std::vector<std::pair<std::size_t, std::size_t>> places = {
      {0, 8}, {1, 4000}, {1, 5012}, {2, 0}, {3, 2}, {30001, 1}, {30002, 3}, {99999, 0}};
  for (const auto& [line, character] : places) {
    for (const char* method : {"textDocument/hover", "textDocument/completion", "textDocument/definition",
                               "textDocument/references", "textDocument/signatureHelp",
                               "textDocument/documentHighlight"}) {
      const json reply = connection.at(method, line, character);
      EXPECT_TRUE(reply.contains("result"))
          << method << " " << line << ":" << character << " " << reply.dump();
    }
    const json place = {{"line", line}, {"character", character}};
    const json actions = connection.request(
        "textDocument/codeAction", {{"textDocument", {{"uri", Uri}}},
                                    {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", place}}},
                                    {"context", {{"diagnostics", json::array()}}}});
    EXPECT_TRUE(actions["result"].is_array()) << actions.dump();
    const json rename = connection.at("textDocument/rename", line, character, {{"newName", "Z"}});
    // A rename is the one request here that may refuse a place, since many of them hold no name
    // that can be changed.
    EXPECT_TRUE(rename.contains("result") || errorCode(rename) == RequestFailed) << rename.dump();
  }
  // C: declared, then twice on every 1000th line; the C at the end of the long
  // line stands in a piece of its own that opens with the string's end, so
  // the compiler reads it inside quotes.
  const json references = connection.at("textDocument/references", 2, 0);
  // The multiples of 1000 below 30000 are 30 lines, each with C on both sides of the equals sign,
  // so with the declaration there are 61 references.
  EXPECT_EQ(references["result"].size(), 1u + 2u * 30u);
  for (const char* method : {"textDocument/foldingRange", "textDocument/semanticTokens/full"}) {
    EXPECT_TRUE(connection.request(method, {{"textDocument", {{"uri", Uri}}}}).contains("result")) << method;
  }
  // The two variables are C and A: the first line is read only up to its NUL, so D is not
  // declared. The 15000 are the labels on the odd lines.
  EXPECT_EQ(
      connection.request("textDocument/documentSymbol", {{"textDocument", {{"uri", Uri}}}})["result"].size(),
      2u + 15000u);
}

// The requests read from the model are advertised, answer null for a document
// that is not open and refuse params without the place they need.
TEST(LanguageServerDocuments, ModelRequestsAreAdvertisedAndCheckTheirParams) {
  LanguageServer server;
  server.handleMessage(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})",
                       Clock::now());
  FrameReader reader;
  reader.feed(server.takeOutput());
  const json capabilities = json::parse(reader.next()->body)["result"]["capabilities"];
  for (const char* provider : {"signatureHelpProvider", "codeActionProvider", "foldingRangeProvider",
                               "documentHighlightProvider", "semanticTokensProvider"}) {
    EXPECT_TRUE(capabilities.contains(provider)) << provider;
  }
  // The order is part of the contract: semantic tokens name their type by its index in this
  // legend, so moving an entry changes what clients show.
  EXPECT_EQ(capabilities["semanticTokensProvider"]["legend"]["tokenTypes"],
            json({"variable", "label", "enumMember", "function"}));

  Connection connection;
  connection.open("INTEGER I\r\n");
  const json elsewhere = {{"uri", "file:///not-open.zos"}};
  const json place = {{"line", 0}, {"character", 0}};
  // A document that is not open gives a null result, not an error.
  EXPECT_TRUE(connection.request("textDocument/signatureHelp", {{"textDocument", elsewhere}, {"position", place}})
                  ["result"].is_null());
  EXPECT_TRUE(connection.request("textDocument/foldingRange", {{"textDocument", elsewhere}})["result"].is_null());
  const json open = {{"uri", Uri}};
  // The params lack the position here, and in the next request the range is a bare place without
  // start and end. Both must be refused although the document is open.
  EXPECT_EQ(errorCode(connection.request("textDocument/documentHighlight", {{"textDocument", open}})), InvalidParams);
  EXPECT_EQ(errorCode(connection.request("textDocument/codeAction", {{"textDocument", open}, {"range", place}})),
            InvalidParams);
  EXPECT_EQ(errorCode(connection.request("textDocument/semanticTokens/full", json::object())), InvalidParams);
  // Quick fixes only for a request that takes them.
  connection.open("PRINTLN X\r\n");
  const json range = {{"start", place}, {"end", place}};
  // A null only stands for leaving the member out of the context, which the loop does below, not
  // for sending null.
  for (const auto& [only, fixes] : std::vector<std::pair<json, bool>>{
           {nullptr, true}, {json::array({"quickfix"}), true}, {json::array({""}), true},
           {json::array({"source.organizeImports"}), false}, {json::array({"refactor"}), false}}) {
    // No diagnostics are passed in, yet fixes are expected for the undeclared X: the server finds
    // them itself and does not depend on the client sending its findings back.
    json context = {{"diagnostics", json::array()}};
    if (!only.is_null()) context["only"] = only;
    const json actions = connection.request("textDocument/codeAction",
                                            {{"textDocument", open}, {"range", range}, {"context", context}});
    EXPECT_EQ(!actions["result"].empty(), fixes) << only.dump();
  }
}

// Hover names a statement from either word of a two-word keyword; document
// symbols span the name.
TEST(LanguageServerDocuments, HoverAndSymbolsReadTheModel) {
  Connection connection;
  connection.open("INTEGER A\nIF (A) THEN\nEND  IF\nGO SUB HERE\n:HERE\nRETURN\n");
  struct Case {
    std::size_t line;
    std::size_t character;
    std::string starts;  // of the hover text; empty: no hover
  };
  const std::vector<Case> cases = {
      {2, 1, "**END IF**"}, {2, 6, "**END IF**"}, {3, 0, "**GO SUB**"}, {3, 4, "**GO SUB**"},
      {3, 8, "label `HERE`"}, {1, 4, "`INTEGER A`"}, {1, 7, ""},
  };
  for (const Case& c : cases) {
    const json hover = connection.at("textDocument/hover", c.line, c.character)["result"];
    if (c.starts.empty()) {
      EXPECT_TRUE(hover.is_null()) << c.line << ":" << c.character << " " << hover.dump();
      continue;
    }
    ASSERT_TRUE(hover.is_object()) << c.line << ":" << c.character;
    // rfind with position 0 can only match at the start, so this compares the beginning of the
    // text and leaves the rest of the hover free.
    EXPECT_EQ(hover["contents"]["value"].get<std::string>().rfind(c.starts, 0), 0u) << hover.dump();
  }
  // Hovering over the IF still marks the whole keyword, from END at 0 to the end of IF at 7, with
  // the spaces between.
  EXPECT_EQ(connection.at("textDocument/hover", 2, 6)["result"]["range"],
            json::parse(R"({"start":{"line":2,"character":0},"end":{"line":2,"character":7}})"));
  const json symbols = connection.request("textDocument/documentSymbol", {{"textDocument", {{"uri", Uri}}}})["result"];
  // The variable A comes first, then the label, whose range leaves out the colon.
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[1]["name"], "HERE");
  EXPECT_EQ(symbols[1]["range"], json::parse(R"({"start":{"line":4,"character":1},"end":{"line":4,"character":5}})"));
}

// The rename tests address this text by line and character, so an edit that moves a name breaks
// their positions. COUNT is at 0:8, 3:0, 3:8 and 4:4; :OTHER is there only to clash with a new
// label name.
const std::string Script =
    "INTEGER COUNT, GRID(3,4)\n"
    "STRING NAME\n"
    ":START\n"
    "COUNT = COUNT + 1\n"
    "IF (COUNT < 10) GOTO START\n"
    "X1 = LEN(NAME)\n"
    "INTEGER X1, LONGNAME_ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
    ":OTHER\n";

// Each request asks about the same unchanged script, since a rename only returns edits and the
// client has to apply them. The cases are therefore independent of each other.
TEST(LanguageServerRename, RefusesWhatWouldChangeTheProgram) {
  Connection connection;
  connection.open(Script);
  struct Case {
    std::size_t line;
    std::size_t character;
    std::string newName;
    std::string reason;  // a part of the refusal; empty: accepted
  };
  const std::vector<Case> cases = {
      {0, 9, "TOTAL", ""},
      {0, 9, "count", ""},  // the same name in another case
      {2, 2, "LOOP", ""},
      {2, 2, "OTHER", "already in use"},
      {2, 2, "NAME", ""},  // labels and variables are named apart
      {0, 9, "NAME", "already in use"},
      {0, 9, "U_SEC", "already in use"},
      {6, 12, "LONGNAME_ABCDEFGHIJKLMNOPQRSTUVWX_OTHER", ""},
      {0, 9, "LONGNAME_ABCDEFGHIJKLMNOPQRSTUVWXYZ_2", "32 characters"},
      {0, 9, "1ST", "not a valid name"},
      {0, 9, "A B", "not a valid name"},
      {0, 9, "", "not a valid name"},
      {0, 9, "TRUE", "predefined constant"},
      {0, 9, "END", "another statement"},
      {0, 9, "PRINT", "another statement"},
      {0, 16, "LEN", "function"},
      {4, 5, "U_CITY", "already in use"},
      {5, 6, "X", "only a label or a variable"},  // LEN is a function
  };
  for (const Case& c : cases) {
    const json reply = connection.at("textDocument/rename", c.line, c.character, {{"newName", c.newName}});
    if (c.reason.empty()) {
      EXPECT_TRUE(reply.contains("result")) << c.newName << " " << reply.dump();
    } else {
      // ASSERT rather than EXPECT, because the message read next exists only in an error reply.
      ASSERT_EQ(errorCode(reply), RequestFailed) << c.newName << " " << reply.dump();
      EXPECT_NE(reply["error"]["message"].get<std::string>().find(c.reason), std::string::npos)
          << c.newName << " " << reply.dump();
    }
  }
  connection.open(Script + "U_SEC = 5\n");
  const json predeclared = connection.at("textDocument/rename", 8, 1, {{"newName", "LEVEL"}});
  ASSERT_EQ(errorCode(predeclared), RequestFailed);
  EXPECT_NE(predeclared["error"]["message"].get<std::string>().find("predeclared"), std::string::npos);
}

TEST(LanguageServerRename, EditsEveryPlaceOfTheSymbol) {
  Connection connection;
  connection.open(Script);
  const json reply = connection.at("textDocument/rename", 3, 0, {{"newName", "TALLY"}});
  const json edits = reply["result"]["changes"][std::string(Uri)];
  std::vector<std::pair<int, int>> places;
  for (const json& edit : edits)
    places.emplace_back(edit["range"]["start"]["line"], edit["range"]["start"]["character"]);
  // The declaration, both sides of the assignment and the condition. The vectors are compared in
  // order, so the edits must also come in the order of the text.
  const std::vector<std::pair<int, int>> expected = {{0, 8}, {3, 0}, {3, 8}, {4, 4}};
  EXPECT_EQ(places, expected);
}

// The lints: the -Wall set by default, each finding with its code and page,
// and a quick fix that silences it.
TEST(LanguageServerLints, ShowTheWallSetWithCodeAndPage) {
  Connection connection;
  connection.open("INTEGER A\nGOTO X\n  PRINTLN A\n:X\nEND\n");
  const json diagnostics = connection.diagnostics();
  std::vector<std::string> codes;
  for (const json& d : diagnostics) codes.push_back(d["code"]);
  // A is read but never set (L107); PRINTLN is never reached (L103); -Wextra's read-before-set is not shown.
  EXPECT_EQ(codes, (std::vector<std::string>{"L107", "L103"})) << diagnostics.dump();
  const json& unreachable = diagnostics[1];
  EXPECT_EQ(unreachable["source"], "zolc-lint");
  EXPECT_EQ(unreachable["severity"], 2);
  // The range is the statement without its indentation: it starts at 2, and "PRINTLN A" has 9
  // characters.
  EXPECT_EQ(unreachable["range"], json::parse(R"({"start":{"line":2,"character":2},"end":{"line":2,"character":11}})"));
  const std::string page = unreachable["codeDescription"]["href"];
  // Only the two ends of the link are checked, as the directory between them depends on where the
  // pages are installed.
  EXPECT_TRUE(page.starts_with("file:///") && page.ends_with("/lints/L103.md")) << page;
}

TEST(LanguageServerLints, InitializationOptionChoosesThem) {
  // A is set only when the condition holds and is then read anyway, which L108 reports. The
  // default set stays silent about it, so the script tells the choices apart.
  const std::string script = "INTEGER A\nIF (U_SEC > 1) A = 1\nPRINTLN A\n";
  const auto codesWith = [&](const json& lints) {
    Connection connection(json{{"lints", lints}});
    connection.open(script);
    std::vector<std::string> codes;
    for (const json& d : connection.diagnostics()) codes.push_back(d["code"]);
    return codes;
  };
  // null counts as not given and selects the default set. It gives the same empty list as "none",
  // because this script has no finding in that set.
  EXPECT_EQ(codesWith(nullptr), std::vector<std::string>{});
  EXPECT_EQ(codesWith("none"), std::vector<std::string>{});
  EXPECT_EQ(codesWith("extra"), std::vector<std::string>{"L108"});
  // A list may mix names and codes. The finding comes from read-before-set, which is L108; L106
  // finds nothing here.
  EXPECT_EQ(codesWith(json::array({"read-before-set", "L106"})), std::vector<std::string>{"L108"});
  // Anything else is refused.
  LanguageServer server;
  // An unknown lint name fails the whole initialize instead of being skipped.
  server.handleMessage(json({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
                             {"params", {{"initializationOptions", {{"lints", json::array({"nonsense"})}}}}}})
                           .dump(),
                       Clock::time_point());
  FrameReader reader;
  reader.feed(server.takeOutput());
  const auto answer = reader.next();
  ASSERT_TRUE(answer);
  EXPECT_EQ(json::parse(answer->body)["error"]["code"], InvalidParams);
}

TEST(LanguageServerLints, CodeActionInsertsTheSilencingComment) {
  Connection connection;
  const std::string script = "GOTO X\n  PRINTLN 1\n:X\nEND\n";
  connection.open(script);
  const json diagnostics = connection.diagnostics();
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
  // The finding is sent back just as it was published, the way an editor asks for the fixes of a
  // squiggle.
  const json reply = connection.request(
      "textDocument/codeAction",
      {{"textDocument", {{"uri", Uri}}},
       {"range", diagnostics[0]["range"]},
       {"context", {{"diagnostics", diagnostics}}}});
  const json& actions = reply["result"];
  ASSERT_EQ(actions.size(), 1u) << reply.dump();
  EXPECT_EQ(actions[0]["kind"], "quickfix");
  EXPECT_EQ(actions[0]["title"], "Silence L103 (unreachable-code) on this line");
  const json& edit = actions[0]["edit"]["changes"][std::string(Uri)][0];
  // An empty range at the start of the line is a pure insertion: the statement itself is left
  // alone and moves down one line.
  EXPECT_EQ(edit["range"], json::parse(R"({"start":{"line":1,"character":0},"end":{"line":1,"character":0}})"));
  // The comment takes over the two spaces of indentation of its statement and brings its own line
  // end, so it becomes a line above it.
  EXPECT_EQ(edit["newText"], "  ' zolc: disable=unreachable-code\n");
  // With the comment in place the finding is gone.
  connection.notify("textDocument/didChange",
                    {{"textDocument", {{"uri", Uri}, {"version", 2}}},
                     {"contentChanges", {{{"text", "GOTO X\n  ' zolc: disable=unreachable-code\n  PRINTLN 1\n:X\nEND\n"}}}}});
  EXPECT_EQ(connection.diagnostics(), json::array());
  // The compiler's own diagnostics get no action.
  const json compilerOnly = connection.request(
      "textDocument/codeAction",
      {{"textDocument", {{"uri", Uri}}},
       {"range", diagnostics[0]["range"]},
       {"context", {{"diagnostics", json::array({{{"source", "zolc"}, {"code", "Z16"}, {"range", diagnostics[0]["range"]}}})}}}});
  // With only a compiler finding in the context there is nothing to silence, so the list is empty.
  EXPECT_EQ(compilerOnly["result"], json::array());
}

TEST(LanguageServerFormatting, AdvertisedAndAnsweredWithTheLinesThatChange) {
  LanguageServer server;
  server.handleMessage(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})",
                       Clock::now());
  FrameReader reader;
  reader.feed(server.takeOutput());
  const json initialized = json::parse(reader.next()->body);
  EXPECT_EQ(initialized["result"]["capabilities"]["documentFormattingProvider"], true);
  EXPECT_EQ(initialized["result"]["capabilities"]["documentRangeFormattingProvider"], true);

  Connection connection;
  connection.open("beep\r\nBEEP\r\nprintln  1,2\r\nbeep");
  const json options = {{"tabSize", 4}, {"insertSpaces", true}};
  const json whole =
      connection.request("textDocument/formatting", {{"textDocument", {{"uri", Uri}}}, {"options", options}});
  ASSERT_EQ(whole["result"].size(), 1u);
  EXPECT_EQ(whole["result"][0]["range"], json::parse(R"({"start":{"line":0,"character":0},"end":{"line":3,"character":4}})"));
  EXPECT_EQ(whole["result"][0]["newText"], "BEEP\r\nBEEP\r\nPRINTLN 1, 2\r\nBEEP");
  // A selection of the third line only.
  const json range = connection.request(
      "textDocument/rangeFormatting",
      {{"textDocument", {{"uri", Uri}}},
       {"options", options},
       {"range", json::parse(R"({"start":{"line":2,"character":0},"end":{"line":3,"character":0}})")}});
  ASSERT_EQ(range["result"].size(), 1u);
  EXPECT_EQ(range["result"][0]["range"], json::parse(R"({"start":{"line":2,"character":0},"end":{"line":3,"character":0}})"));
  EXPECT_EQ(range["result"][0]["newText"], "PRINTLN 1, 2\r\n");
  // Without a range there is no selection to format. The request is refused rather than treated as
  // one for the whole document.
  const json missing = connection.request("textDocument/rangeFormatting", {{"textDocument", {{"uri", Uri}}}});
  EXPECT_EQ(errorCode(missing), InvalidParams);
  connection.notify("textDocument/didChange", {{"textDocument", {{"uri", Uri}, {"version", 2}}},
                                               {"contentChanges", json::array({{{"text", "BEEP\n"}}})}});
  // Text that is already in form gives an empty list of edits, not an edit that replaces it with
  // itself. The request has no options either, so they are not required.
  EXPECT_EQ(connection.request("textDocument/formatting", {{"textDocument", {{"uri", Uri}}}})["result"], json::array());
}

}  // namespace
}  // namespace zolc::lsp
