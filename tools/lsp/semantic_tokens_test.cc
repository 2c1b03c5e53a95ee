/*
 * Checks the token stream against the legend it is read with. Type and modifier numbers are looked
 * up in the legend by name, so the expected integers follow the lists the server advertises. One
 * small script is encoded whole and then over a byte range, and each result is compared integer by
 * integer.
 */
#include "tools/lsp/semantic_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lsp/model_test_script.h"

namespace zolc::lsp {
namespace {

using nlohmann::json;

TEST(SemanticTokens, TellWhatTheNamesAreWithRelativePositions) {
  const json legend = semanticTokensLegend();
  const auto type = [&](const std::string& name) {
    const json& types = legend["tokenTypes"];
    return static_cast<int>(std::find(types.begin(), types.end(), name) - types.begin());
  };
  // A modifier's bit is its place in the legend: readonly at 1 and defaultLibrary at 2 give 2 | 4
  // = 6.
  const auto modifiers = [&](std::vector<std::string> names) {
    int bits = 0;
    const json& all = legend["tokenModifiers"];
    for (const std::string& name : names) bits |= 1 << (std::find(all.begin(), all.end(), name) - all.begin());
    return bits;
  };
  const testing::Script script(
      "INTEGER N\r\n"
      "N = U_SEC + TRUE + Nope\r\n"
      ":TOP\r\n"
      "GOTO TOP\r\n"
      "GOTO NOWHERE\r\n");
  // Each token: delta line, delta start, length, type, modifiers.
  const std::vector<int> expected = {
      0, 8, 1, type("variable"), modifiers({"declaration"}),
      1, 0, 1, type("variable"), 0,
      0, 4, 5, type("variable"), modifiers({"defaultLibrary"}),
      0, 8, 4, type("enumMember"), modifiers({"readonly", "defaultLibrary"}),
      0, 7, 4, type("variable"), modifiers({"undeclared"}),
      1, 1, 3, type("label"), modifiers({"declaration"}),
      1, 5, 3, type("label"), 0,
      1, 5, 7, type("label"), modifiers({"undeclared"}),
  };
  const json tokens = semanticTokens(script.document, script.compiled())["data"];
  EXPECT_EQ(tokens, json(expected));
  // A range's tokens count from the document's start, as the whole document's do.
  const json ranged = semanticTokens(script.document, script.compiled(), script.offsetOf(":TOP"),
                                     script.offsetOf("GOTO NOWHERE"))["data"];
  EXPECT_EQ(ranged, json({2, 1, 3, type("label"), modifiers({"declaration"}), 1, 5, 3, type("label"), 0}));
}

}  // namespace
}  // namespace zolc::lsp
