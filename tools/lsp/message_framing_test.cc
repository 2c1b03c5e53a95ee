/*
 * Runs FrameReader over streams built in memory: intact messages, broken headers and a body too
 * large to keep. The first two tests turn a stream into short strings with eventsOf and compare
 * the whole list. The other two drive a reader by hand, because what matters there is its state
 * between one feed and the next.
 */
#include "tools/lsp/message_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolc::lsp {
namespace {

// What the reader makes of a stream: "M:body" for a message, "B" for a broken
// header, "O:length" for an oversized message.
std::vector<std::string> eventsOf(const std::vector<std::string>& chunks) {
  FrameReader reader;
  std::vector<std::string> events;
  for (const std::string& chunk : chunks) {
    reader.feed(chunk);
    while (auto event = reader.next()) {
      switch (event->kind) {
        case FrameEvent::Kind::Message:
          // The body is a view that ends with the next call of next(), so it is copied before the
          // loop goes on.
          events.push_back("M:" + std::string(event->body));
          break;
        case FrameEvent::Kind::BrokenHeader:
          events.push_back("B");
          break;
        case FrameEvent::Kind::OversizedMessage:
          events.push_back("O:" + std::to_string(event->announcedLength));
          break;
      }
    }
  }
  return events;
}

TEST(FrameReader, ReadsMessagesWhateverTheChunks) {
  const std::string stream = framedMessage("{\"a\":1}") +
                             "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n" +
                             "content-length: 2\r\n\r\n{}" + framedMessage("");
  const std::vector<std::string> expected = {"M:{\"a\":1}", "M:{}", "M:"};
  EXPECT_EQ(eventsOf({stream}), expected);
  // One byte per chunk stops the reader at each point of a header or body. The empty last body
  // must come out as soon as its blank line is complete, since no byte follows it.
  std::vector<std::string> bytes;
  for (const char c : stream) bytes.emplace_back(1, c);
  EXPECT_EQ(eventsOf(bytes), expected);
}

TEST(FrameReader, BrokenHeadersSkipToTheNextHeader) {
  struct Case {
    std::string stream;
    std::vector<std::string> events;
  };
  const std::string next = framedMessage("{}");
  // After each "B" the search must pass the stray "{}" and stop at the next length field. The run
  // of 8202 x's shares its line with that field, so the reader drops just one byte there, not the
  // line, or the good header would be lost.
  const std::vector<Case> cases = {
      {"Content-Length: x\r\n\r\n{}" + next, {"B", "M:{}"}},
      {"Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}" + next, {"B", "M:{}"}},
      {"Content-Type: text\r\n\r\n{}" + next, {"B", "M:{}"}},
      {"no colon here\r\n\r\n" + next, {"B", "M:{}"}},
      {"\r\n" + next, {"B", "M:{}"}},
      {"Content-Length: 99999999999999999999999\r\n\r\n" + next, {"B", "M:{}"}},
      {std::string(MaxHeaderBytes + 10, 'x') + next, {"B", "M:{}"}},
      {"Content-Length: 2\n\n{}", {"M:{}"}},  // bare line feeds are read too
  };
  for (const Case& c : cases) EXPECT_EQ(eventsOf({c.stream}), c.events) << c.stream.substr(0, 60);
}

TEST(FrameReader, KnowsWhenNoHeaderFollowsABrokenOne) {
  FrameReader reader;
  // The minus sign breaks the header. The search then keeps the last 13 bytes, one fewer than the
  // field name has, so "Content-Len" survives until "gth" arrives.
  reader.feed("Content-Length: -1\r\n\r\n" + std::string(100000, 'z') + "Content-Len");
  while (reader.next()) {
  }
  EXPECT_TRUE(reader.searchingForHeader());
  reader.feed("gth: 2\r\n\r\n{}");
  const auto event = reader.next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->body, "{}");
  EXPECT_FALSE(reader.searchingForHeader());
}

TEST(FrameReader, SkipsAnOversizedBodyWithoutKeepingIt) {
  FrameReader reader;
  const std::size_t length = MaxMessageBytes + 5;
  reader.feed("Content-Length: " + std::to_string(length) + "\r\n\r\n");
  auto event = reader.next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, FrameEvent::Kind::OversizedMessage);
  const std::string block(std::size_t{1} << 20, 'q');
  // The length is 256 MiB + 5, so 256 full blocks and one of 5 bytes are fed; none may produce an
  // event.
  for (std::size_t fed = 0; fed < length;) {
    const std::size_t count = std::min(block.size(), length - fed);
    reader.feed(std::string_view(block).substr(0, count));
    fed += count;
    EXPECT_FALSE(reader.next().has_value());
  }
  reader.feed(framedMessage("{}"));
  event = reader.next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->body, "{}");
}

}  // namespace
}  // namespace zolc::lsp
