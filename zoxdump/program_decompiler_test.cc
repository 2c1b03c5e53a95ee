// The decompiler gives back sources that compile to the very same bytes.
#include "zoxdump/program_decompiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "driver/buffer_compile.h"
#include "format/script_formatter.h"
#include "tests/support/feature_program.h"
#include "tests/support/random_program.h"

namespace zolc::zoxdump {

using namespace program;
namespace {

std::string withCrLf(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::vector<std::uint8_t> compiled(std::string_view source) {
  const BufferCompileResult result = compileBuffer("TEST.ZOS", source);
  return result.program.value_or(std::vector<std::uint8_t>{});
}

DecompiledSource decompiled(const std::vector<std::uint8_t>& program) {
  return decompileProgram(readProgram(program), program);
}

TEST(Decompiler, StructuredScriptComesBackWithItsBlocksAndPredeclaredNames) {
  const std::string source =
      "INTEGER COUNT, I\n"
      "STRING NAME\n"
      "NAME = U_CITY\n"
      "IF (U_SEC >= 50) THEN\n"
      "  PRINTLN \"sysop\"\n"
      "ELSEIF (U_EXPERT) THEN\n"
      "  PRINTLN \"expert\"\n"
      "ELSE\n"
      "  PRINTLN \"caller from \", NAME\n"
      "ENDIF\n"
      "FOR I = 1 TO 10 STEP 2\n"
      "  COUNT = COUNT + I\n"
      "NEXT\n"
      "WHILE (COUNT > 0) DO\n"
      "  GOSUB SHOW\n"
      "  DEC COUNT\n"
      "ENDWHILE\n"
      "END\n"
      ":SHOW\n"
      "PRINTLN COUNT\n"
      "RETURN\n";
  const DecompiledSource result = decompiled(compiled(source));
  EXPECT_TRUE(result.reproduced) << result.problem;
  // I is used most, so it is A; COUNT is B.
  EXPECT_EQ(result.text, withCrLf("INTEGER B, A\n"
                                  "STRING C\n"
                                  "C = U_CITY\n"
                                  "IF (U_SEC >= 50) THEN\n"
                                  "  PRINTLN \"sysop\"\n"
                                  "ELSEIF (U_EXPERT) THEN\n"
                                  "  PRINTLN \"expert\"\n"
                                  "ELSE\n"
                                  "  PRINTLN \"caller from \", C\n"
                                  "ENDIF\n"
                                  "FOR A = 1 TO 10 STEP 2\n"
                                  "  B = B + A\n"
                                  "NEXT A\n"
                                  "WHILE (B > 0) DO\n"
                                  "  GOSUB L1\n"
                                  "  DEC B\n"
                                  "ENDWHILE\n"
                                  "END\n"
                                  "\n"
                                  ":L1\n"
                                  "PRINTLN B\n"
                                  "RETURN\n"));
}

// Each expression comes back with only the brackets the converter needs.
TEST(Decompiler, ExpressionsKeepOnlyTheParenthesesTheyNeed) {
  struct Case {
    const char* written;
    const char* printed;
  };
  const Case cases[] = {
      {"A*(!B)+C", "A * (!B) + C"},  // a waiting ! would hold back the +
      {"A = !B", "A = !B"},
      {"(-A)^2", "-A ^ 2"},          // a one-operand minus binds tightest
      {"-(A^2)", "-(A ^ 2)"},
      {"A-(B-C)", "A - (B - C)"},
      {"(A-B)-C", "A - B - C"},
      {"!(A=B)", "!A = B"},
      {"--A", "--A"},
      {"A!B", "A !B"},               // several values, spaced as the formatter spaces them
      {"(A)(B)", "(A)(B)"},
      {"DATE(1)", "DATE(1)"},        // a surplus argument
      {"LEN(A,B)+1", "LEN(A, B) + 1"},
      {"A<>B&&C||!D", "A <> B & C | !D"},  // the shortest spellings
  };
  for (const Case& test : cases) {
    // Assigned, so that none reads as the literal 0.
    const std::string source =
        std::string("INTEGER A, B, C, D\nA = 1\nB = 2\nC = 3\nD = 4\nPRINT ") + test.written + "\n";
    const DecompiledSource result = decompiled(compiled(source));
    EXPECT_TRUE(result.reproduced) << test.written;
    const std::string line = "PRINT " + std::string(test.printed) + "\r\n";
    EXPECT_NE(result.text.find(line), std::string::npos) << test.written << "\n" << result.text;
  }
}

// A variable never set looks like the literal 0 (or ""): it is a variable
// where the numbering puts it among declarations, and declarations stand as
// early as the numbering allows.
TEST(Decompiler, DeclaresWhatTheNumberingAllows) {
  struct Case {
    const char* written;
    const char* printed;
  };
  const Case cases[] = {
      {"INTEGER A, B, C\nA = 1\nC = 2\nPRINT B, 0\n", "INTEGER A, B, C\nA = 1\nC = 2\nPRINT B, 0\n"},
      // The 0 is made after the 5 on its line: a declaration cannot come between.
      {"INTEGER A\nA = 1\nPRINT 5, 0\n", "INTEGER A\nA = 1\nPRINT 5, 0\n"},
      // No literal before them: every declaration before the first statement.
      {"INTEGER A\nPRINT A\nSTRING B\nPRINT B\n", "INTEGER A\nSTRING B\nPRINT A\nPRINT B\n"},
      {"INTEGER X, Y\nX = 1\nPRINT 2\nINTEGER Z\nZ = 3\nPRINT Y, Z\n",
       "INTEGER B, C\nB = 1\nPRINT 2\nINTEGER A\nA = 3\nPRINT C, A\n"},
      // A BOOLEAN set to 0 reads FALSE, though the 0 could be a variable.
      {"BOOLEAN B\nB = FALSE\nB = TRUE\n", "BOOLEAN A\nA = FALSE\nA = TRUE\n"},
  };
  for (const Case& test : cases) {
    const DecompiledSource result = decompiled(compiled(test.written));
    EXPECT_TRUE(result.reproduced) << test.written << result.problem;
    EXPECT_EQ(result.text, withCrLf(test.printed)) << test.written;
  }
}

// A literal in a flag argument reads as the predefined constant of its value
// (the same hidden constant); a value no flag has, or a sum with a variable,
// stays as it is.
TEST(Decompiler, FlagArgumentsReadAsTheirConstants) {
  const std::string source =
      "INTEGER A\nA = 2\n"
      "DISPFILE \"X\", GRAPH + LANG + SEC\n"
      "DISPFILE \"X\", 7\n"
      "DISPFILE \"X\", A + 1\n"
      "FOPEN 1, \"F\", O_RW, S_DB\n"
      "INPUTSTR \"?\", U_CITY, 14, 60, \"\", FIELDLEN + UPCASE\n"
      "STARTDISP FCL\n";
  const DecompiledSource result = decompiled(compiled(source));
  EXPECT_TRUE(result.reproduced) << result.problem;
  EXPECT_EQ(result.text, withCrLf("INTEGER A\nA = 2\n"
                                  "DISPFILE \"X\", GRAPH + LANG + SEC\n"
                                  "DISPFILE \"X\", 7\n"
                                  "DISPFILE \"X\", A + 1\n"
                                  "FOPEN 1, \"F\", O_RW, S_DB\n"
                                  "INPUTSTR \"?\", U_CITY, 14, 60, \"\", FIELDLEN + UPCASE\n"
                                  "STARTDISP FCL\n"));
}

// Forms whose words the structure alone does not tell apart from others, or
// that only the numbering of variables pins down.
TEST(Decompiler, ReproducesTheFormsThatNeedCare) {
  const char* const sources[] = {
      "",                                                         // only the END word
      "INTEGER A\nIF (A) THEN\nIF (A) ELSE\nPRINT 1\nENDIF\n",   // ELSE carried by an IF
      "INTEGER A\nIF (A) THEN\nPRINT 1\nIF (A) ENDIF\n",         // ENDIF carried by an IF
      "INTEGER A\nWHILE (A) DO\nIF (A) ENDWHILE\n",              // ENDWHILE carried by an IF
      "INTEGER I\nFOR I = 1 TO 3\nIF (I) NEXT\n",                // NEXT carried by an IF
      "INTEGER A, I\nIF (A) FOR I = 1 TO 3\nPRINT I\nNEXT\n",    // FOR carried by an IF
      "INTEGER A\nIF (A) IF (A) THEN\nPRINT 1\nENDIF\n",         // block IF carried by an IF
      "INTEGER A\nIF (A) WHILE (A) DO\nPRINT 1\nENDWHILE\n",
      "INTEGER A\nIF (A) THEN\nIF (A) ELSEIF (A) THEN\nPRINT 1\nENDIF\n",
      "INTEGER A\nWHILE (A) PRINT A\n",                           // single-line WHILE
      "INTEGER A\nIF (A) IF (A) PRINT A\n",
      "INTEGER I\nFOR I = 1 TO 3)|(1\nNEXT\n",                    // unbalanced limit
      "INTEGER I, A\nFOR I = 1 TO 3 STEP 1|A\nNEXT\n",            // unbalanced step
      "INTEGER I, A, B\nIF (A) FOR I = 1 TO A|B STEP B=>1\nIF (A) NEXT\n",  // carried, loose pieces
      // FOR pieces that are no expression of their own, with a FOR or NEXT
      // carried by an IF, which has no flatter form.
      "INTEGER I\nFOR I = 1 TO 3))|((1\nIF (I) NEXT\n",
      "INTEGER I\nIF (I) FOR I = 1 TO 3 STEP 1<!I\nNEXT\n",
      "INTEGER I, J\nIF (J) FOR I = 1 TO 5=J STEP 0&I\nNEXT\n",
      "INTEGER I, A, B\nIF (A) FOR I = 1 TO 3 STEP A!B\nNEXT\n",       // several values
      "INTEGER I, A, B\nIF (A) FOR I = 1 TO A!B STEP 2\nIF (B) NEXT\n",
      "INTEGER I, A\nIF (A) FOR I = 1 TO 3)|(A STEP (A)(1)\nIF (A) NEXT\n",
      // Long pieces: the search keeps to the words operator by operator.
      "INTEGER I, A, B\nFOR I = 1 TO A^B+3-A+B|2&B&2|A<B STEP I*A/B&3=B^B<1&2/A+B*A\nIF (A) NEXT\n",
      "INTEGER I\nFOR I = 10 TO 1 STEP -1\nNEXT\n",
      "INTEGER A\nPRINT 0\nINTEGER B\nPRINT \"\", B\n",           // 0 and "" as literals
      "INTEGER A\nPRINT A\nPRINT 0\nINTEGER B\nPRINT B\n",        // a declared variable never set
      "INTEGER A, B\nPRINT A!B\nPRINT A=!B, --A, DATE(1), LEN(A, B)\n",  // surplus values
      "INTEGER A(2,3,4), B(0,5)\nA(1,2,3) = B(0,4)\n",
      "STRING S\nPRINT \"x\"\nSTRING T\nPRINT \"y\", T\nINTEGER C\n",  // declarations where numbers fall
  };
  std::vector<std::string> all(std::begin(sources), std::end(sources));
  // Nesting as deep as a line allows.
  all.push_back("INTEGER A\nPRINT " + std::string(2040, '-') + "A\n");
  all.push_back("INTEGER I\nFOR I = 1 TO " + std::string(2030, '-') + "1\nNEXT\n");
  std::string subscripts = "1";
  for (int i = 0; i < 600; ++i) subscripts = "X(" + subscripts + ")";
  all.push_back("INTEGER X(3)\nPRINT " + subscripts + "\n");
  for (const std::string& source : all) {
    const std::vector<std::uint8_t> program = compiled(source);
    ASSERT_FALSE(program.empty()) << source;
    const DecompiledSource result = decompiled(program);
    EXPECT_TRUE(result.reproduced) << source << "\n--- decompiled\n" << result.text << "\n"
                                   << result.problem;
  }
}

// 2000 seeded programs in four parts, which the test runner runs side by side.
class SeededPrograms : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(SeededPrograms, RoundTrip) {
  constexpr std::uint32_t PartSize = 500;
  const std::uint32_t first = GetParam() * PartSize + 1;
  int written = 0;
  int failures = 0;
  for (std::uint32_t seed = first; seed < first + PartSize && failures < 5; ++seed) {
    const std::string source = ::zolc::testing::randomProgram(seed);
    const std::vector<std::uint8_t> program = compiled(source);
    if (program.empty()) continue;
    ++written;
    const DecompiledSource result = decompiled(program);
    if (!result.reproduced) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ": " << result.problem << "\n--- source\n" << source
                    << "\n--- decompiled\n" << result.text;
    }
  }
  // The generator writes mostly valid scripts; the test means little otherwise.
  EXPECT_GT(written, static_cast<int>(PartSize) * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Decompiler, SeededPrograms, ::testing::Values(0u, 1u, 2u, 3u));

// FOR pieces come back as the texts they were where the words allow it.
TEST(Decompiler, ForPiecesComeBackAsWritten) {
  struct Case {
    const char* written;
    const char* printed;
  };
  const Case cases[] = {
      {"IF (I) FOR I = 1 TO 3 STEP 1<!I", "IF (A) FOR A = 1 TO 3 STEP 1 < !A"},
      {"IF (J) FOR I = 1 TO 5=J STEP 0&I", "IF (B) FOR A = 1 TO 5 = B STEP 0 & A"},
      {"FOR I = 1 TO 3))|((1", "FOR A = 1 TO 3)) | ((1"},
      {"FOR I = 10 TO 1 STEP -1", "FOR A = 10 TO 1 STEP -1"},
      {"FOR I = 1 TO J STEP 1", "FOR A = 1 TO B"},  // the step 1 goes without saying
  };
  for (const Case& test : cases) {
    const std::string source = "INTEGER I, J\nJ = 1\n" + std::string(test.written) + "\nIF (I) NEXT\n";
    const DecompiledSource result = decompiled(compiled(source));
    EXPECT_TRUE(result.reproduced) << test.written << "\n" << result.problem;
    EXPECT_NE(result.text.find(std::string(test.printed) + "\r\n"), std::string::npos)
        << test.written << "\n" << result.text;
  }
}

// Long lines of variables used only there, and busier variables elsewhere:
// the busy ones would take the one-letter names and push a long line past
// 2048 characters, so the line's variables get them. With two such lines, the
// one-letter names stay with the first line that needed them.
TEST(Decompiler, NamesKeepEveryLineWithinItsLength) {
  const auto declared = [](const std::string& prefix, const std::string& suffix) {
    std::string text = "INTEGER ";
    for (char c = 'A'; c <= 'Z'; ++c) text += (c == 'A' ? "" : ", ") + prefix + c + suffix;
    return text + "\n";
  };
  const auto dense = [](const std::string& prefix, std::size_t length) {
    std::string text = "PRINTLN " + prefix + "A";
    for (int i = 1; text.size() < length; ++i) text += "+" + prefix + static_cast<char>('A' + i % 26);
    return text + "\n";
  };
  std::string busyLines;
  for (int line = 0; line < 60; ++line) {
    busyLines += "PRINT WAX";
    for (char c = 'A'; c <= 'Z'; ++c) busyLines += std::string("+W") + c + "X";
    busyLines += "\n";
  }
  const std::string sources[] = {
      declared("", "") + declared("W", "X") + dense("", 1900) + busyLines,
      declared("", "") + declared("Q", "") + declared("W", "X") + dense("", 1950) +
          dense("Q", 2000) + busyLines,
  };
  for (const std::string& source : sources) {
    const DecompiledSource result = decompiled(compiled(source));
    EXPECT_TRUE(result.reproduced) << result.problem;
    std::istringstream lines(result.text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 2049u);  // with its CR
  }
}

// The generator of every feature: a few hundred programs in parts that the
// test runner runs side by side.
class FeaturePrograms : public ::testing::TestWithParam<std::uint32_t> {};

constexpr std::uint32_t FeaturePartSize = 100;
constexpr std::uint32_t FeatureParts = 3;

TEST_P(FeaturePrograms, RoundTrip) {
  const std::uint32_t first = GetParam() * FeaturePartSize + 1;
  int failures = 0;
  for (std::uint32_t seed = first; seed < first + FeaturePartSize && failures < 5; ++seed) {
    const ::zolc::testing::FeatureProgram generated = ::zolc::testing::featureProgram(seed);
    const std::vector<std::uint8_t> program = compiled(generated.source);
    if (program.empty()) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " does not compile\n" << generated.source;
      continue;
    }
    const DecompiledSource result = decompiled(program);
    if (!result.reproduced) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << ": " << result.problem << "\n--- source\n"
                    << generated.source << "\n--- decompiled\n" << result.text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Decompiler, FeaturePrograms, ::testing::Values(0u, 1u, 2u));

// Those programs use every statement row, operator, function and block form.
TEST(Decompiler, FeatureProgramsUseEveryFeature) {
  ::zolc::testing::FeatureTally tally;
  for (std::uint32_t seed = 1; seed <= FeaturePartSize * FeatureParts; ++seed) {
    tally.add(::zolc::testing::featureProgram(seed).tally);
  }
  EXPECT_EQ(tally.missing(), "");
}

TEST(Decompiler, ProgramsOfEveryTestSourceRoundTrip) {
  int written = 0;
  for (const char* folder : {"examples", "tests/cases", "tests/data", "fuzz/corpus/compile_fuzzer"}) {
    const std::filesystem::path directory = std::filesystem::path(ZOLC_SOURCE_DIR) / folder;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      std::ifstream file(entry.path(), std::ios::binary);
      const std::string source{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      const std::vector<std::uint8_t> program = compiled(source);
      if (program.empty()) continue;
      ++written;
      const DecompiledSource result = decompiled(program);
      EXPECT_TRUE(result.reproduced) << entry.path() << ": " << result.problem;
    }
  }
  EXPECT_GT(written, 20);
}

// A source as the compiler reads it, without what a decompiler cannot know:
// its comments and blank lines, and the names it chose (each variable and
// label stands as its number). One line per line with statements.
std::string shapeOf(std::string_view source) {
  ScriptModel model;
  const BufferCompileResult result = compileBuffer("SHAPE.ZOS", source, Country(), false, &model);
  EXPECT_TRUE(model.complete);
  std::string shape;
  std::size_t name = 0;
  for (const ModelLine& line : model.lines) {
    if (line.blank || (!line.comment.empty() && line.comment.begin == line.text.begin)) continue;
    std::uint32_t position = line.text.begin;
    const std::uint32_t end = line.comment.empty() ? line.text.end : line.comment.begin;
    std::string text;
    for (; name < model.names.size() && model.names[name].span.begin < end; ++name) {
      const ModelName& occurrence = model.names[name];
      if (occurrence.span.begin < position) continue;
      const bool variable = occurrence.role != NameRole::LabelDefinition && occurrence.role != NameRole::JumpTarget &&
                            occurrence.role != NameRole::Function && occurrence.role != NameRole::Constant;
      const bool label = occurrence.role == NameRole::LabelDefinition || occurrence.role == NameRole::JumpTarget;
      if (!variable && !label) continue;
      text.append(source.substr(position, occurrence.span.begin - position));
      text += (label ? "#L" : "#V") + std::to_string(occurrence.target);
      position = occurrence.span.end;
    }
    text.append(source.substr(position, end - position));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    shape += text + "\n";
  }
  return shape;
}

TEST(Decompiler, ExamplesComeBackAsTheirFormattedSourcesButForNamesAndComments) {
  std::vector<std::pair<std::string, std::string>> scripts;
  for (const char* example : {"countdown.zos", "hello.zos", "menu.zos", "questionnaire.zos"}) {
    std::ifstream file(std::filesystem::path(ZOLC_SOURCE_DIR) / "examples" / example, std::ios::binary);
    scripts.emplace_back(example, std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
  }
  scripts.emplace_back("structured",
                       "' nested blocks of every kind\n"
                       "INTEGER TOTAL, I, J\n"
                       "BOOLEAN DONE\n\n"
                       "WHILE (!DONE) DO\n"
                       "FOR I = 1 TO 3\n"
                       "if (i = 2) then\n"
                       "GOSUB ADDUP   ' add the row\n"
                       "elseif (i = 3) then\n"
                       "  done = true\n"
                       "else\n"
                       "  println \"row \", i\n"
                       "endif\n"
                       "NEXT I\n"
                       "ENDWHILE\n"
                       "PRINTLN TOTAL\n"
                       "END\n\n"
                       ":ADDUP\n"
                       "FOR J = 1 TO I\n"
                       "  TOTAL = TOTAL + J\n"
                       "NEXT J\n"
                       "RETURN\n");
  for (const auto& [example, source] : scripts) {
    const format::FormatResult original = format::formatScript(source, format::FormatOptions{});
    const DecompiledSource result = decompiled(compiled(source));
    ASSERT_TRUE(result.reproduced) << example;
    EXPECT_FALSE(format::formatScript(result.text, format::FormatOptions{}).changed) << example << "\n" << result.text;
    std::string printed = result.text;
    printed.erase(std::remove(printed.begin(), printed.end(), '\r'), printed.end());
    // A colour code comes back as its number: no table says which arguments are colours.
    std::string expected = shapeOf(original.text);
    for (std::size_t at; (at = expected.find("@X0E")) != std::string::npos;) expected.replace(at, 4, "14");
    EXPECT_EQ(shapeOf(printed), expected) << example;
  }
}

TEST(Decompiler, ReportsWhatItCannotReproduce) {
  std::vector<std::uint8_t> program = compiled("BOOLEAN A\nPRINT A\n");
  // Give the BOOLEAN (the newest record, right after the count) the value TRUE:
  // no declaration writes an initial value.
  program.at(50 + 11 + 4) = 1;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(printDecompiledSource(program, "HAND.ZOX", out, err), ExitNotReproduced);
  EXPECT_EQ(out.str(), "BOOLEAN A\r\nPRINT A\r\n");
  EXPECT_EQ(err.str(),
            "HAND.ZOX: the source does not reproduce the file: first difference at byte offset 65 "
            "(V24 has an initial value no declaration gives)\n");
}

TEST(Decompiler, PrintsAsFarAsItGoesWhereNoLineGivesTheWords) {
  std::vector<std::uint8_t> program = compiled("INTEGER A\nA = 1\nIF (A) PRINT 1\n");
  // The IF jumps back to the start: no source line writes that.
  const ProgramImage image = readProgram(program);
  const Argument& target = image.statements.at(1).arguments.at(1);
  program.at(image.wordOffset(target.firstWord)) = 0;
  program.at(image.wordOffset(target.firstWord) + 1) = 0;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(printDecompiledSource(program, "BACK.ZOX", out, err), ExitNotReproduced);
  EXPECT_EQ(out.str(), "INTEGER A\r\nA = 1\r\n' the code from position 12 on has no source form\r\n");
  EXPECT_EQ(err.str(), "BACK.ZOX: the source does not reproduce the file (no line gives these words "
                       "(code position 12))\n");
}

TEST(Decompiler, InvalidFileGetsTheVerdictOfTheCheck) {
  std::vector<std::uint8_t> program = compiled("PRINT 1\n");
  program.resize(program.size() - 1);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(printDecompiledSource(program, "CUT.ZOX", out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(err.str().starts_with("CUT.ZOX: offset ")) << err.str();
}

}  // namespace
}  // namespace zolc::zoxdump
