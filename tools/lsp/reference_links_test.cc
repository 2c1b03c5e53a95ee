/*
 * Compiles small faulty scripts with compileDiagnostics and checks what each diagnostic carries
 * besides its message: the related place and the link to the language reference. The scripts cover
 * a duplicate label, block ends that do not match the open block, and an error with no related
 * place.
 */
#include "tools/lsp/reference_links.h"

#include <gtest/gtest.h>

#include "tools/lsp/document_diagnostics.h"
#include "tools/lsp/model_test_script.h"

namespace zolc::lsp {
namespace {

using nlohmann::json;

const std::string Uri = "file:///script.zos";

// Lines and characters count from 0 and the end is exclusive: noteAt(0, 1, 6, ...) covers "Start"
// in ":Start", without the colon.
json noteAt(int line, int from, int to, const std::string& message) {
  return {{"location", {{"uri", Uri}, {"range", {{"start", {{"line", line}, {"character", from}}},
                                                  {"end", {{"line", line}, {"character", to}}}}}}},
          {"message", message}};
}

TEST(DiagnosticLinksAndNotes, RelatedPlacesAreThoseZolcGnuNotes) {
  // The second label differs from the first only in case, which still makes it a duplicate. The
  // WHILE is indented by two, so its note runs from character 2 to 14.
  const testing::Script script(":Start\r\n:start\r\nINTEGER I\r\n  WHILE (I) DO\r\nENDIF\r\n");
  const json diagnostics = compileDiagnostics(script.document, Uri);
  ASSERT_GE(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0]["code"], "Z7");
  EXPECT_EQ(diagnostics[0]["relatedInformation"], json::array({noteAt(0, 1, 6, "first defined here")}));
  EXPECT_EQ(diagnostics[1]["code"], "Z35");
  EXPECT_EQ(diagnostics[1]["relatedInformation"],
            json::array({noteAt(3, 2, 14, "the innermost open block began here")}));
  for (const json& diagnostic : diagnostics) {
    // Just the end of the path is compared, as the directory of the reference can be set when
    // building.
    const std::string link = diagnostic["codeDescription"]["href"];
    EXPECT_TRUE(link.starts_with("file:///") && link.ends_with("/zolc/language.md#messages")) << link;
  }
}

TEST(DiagnosticLinksAndNotes, AnEndOfTheWrongKindNotesTheBlockItNames) {
  const testing::Script script("INTEGER I\r\nIF (I) THEN\r\nFOR I = 1 TO 2\r\nENDIF\r\n");
  const json diagnostics = compileDiagnostics(script.document, Uri);
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_EQ(diagnostics[0]["code"], "Z36");
  EXPECT_EQ(diagnostics[0]["relatedInformation"], json::array({noteAt(2, 0, 14, "the open FOR block began here")}));
}

TEST(DiagnosticLinksAndNotes, NoneWithoutARelatedPlace) {
  const testing::Script script("PRINTLN X\r\n");
  const json diagnostics = compileDiagnostics(script.document, Uri);
  ASSERT_EQ(diagnostics.size(), 1u);
  // The member must be absent, not an empty array.
  EXPECT_FALSE(diagnostics[0].contains("relatedInformation"));
}

}  // namespace
}  // namespace zolc::lsp
