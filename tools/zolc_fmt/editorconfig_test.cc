/*
 * Checks the glob matcher and the parser on short texts in memory, without reading a file; the
 * walk over folders is not run here.
 */
#include "tools/zolc_fmt/editorconfig.h"

#include <gtest/gtest.h>

namespace zolc::fmt {
namespace {

TEST(EditorConfig, SectionGlobs) {
  struct Case {
    const char* glob;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"*", "a.zos", true},           {"*.zos", "sub/a.zos", true},     {"*.zos", "a.zox", false},
      {"*.{zos,ZOS}", "A.ZOS", true}, {"sub/*.zos", "sub/a.zos", true}, {"sub/*.zos", "sub/deep/a.zos", false},
      {"sub/**.zos", "sub/deep/a.zos", true}, {"/a.zos", "a.zos", true}, {"a?.zos", "ab.zos", true},
      {"[ab].zos", "b.zos", true},    {"[!ab].zos", "b.zos", false},    {"v{1..3}.zos", "v2.zos", true},
      {"v{1..3}.zos", "v4.zos", false}, {"{a", "{a", true},
  };
  for (const Case& c : cases) EXPECT_EQ(sectionMatches(c.glob, c.path), c.matches) << c.glob << " " << c.path;
}

TEST(EditorConfig, LaterSectionsWinAndUnknownValuesAreIgnored) {
  const ParsedEditorConfig parsed = parseEditorConfig(
      "root = TRUE\n; comment\n[*]\nindent_style = space\nindent_size = 4\nend_of_line = cr\n"
      "[*.zos]\nIndent_Size = 3\ntrim_trailing_whitespace = false\nindent_style = sideways\n[*.txt]\nindent_size = 8\n",
      "a.zos");
  EXPECT_TRUE(parsed.root);
  // Comparing the optional with false fails when it is empty too, so this shows that sideways left
  // the earlier space in force.
  EXPECT_EQ(parsed.properties.tabs, false);
  EXPECT_EQ(parsed.properties.indentSize, 3);
  EXPECT_FALSE(parsed.properties.crlf.has_value());
  EXPECT_EQ(parsed.properties.trimTrailingWhitespace, false);
  EditorConfig nearer;
  nearer.indentSize = 2;
  nearer.takeUnsetFrom(parsed.properties);
  EXPECT_EQ(nearer.indentSize, 2);
  EXPECT_EQ(nearer.tabs, false);
}

}  // namespace
}  // namespace zolc::fmt
