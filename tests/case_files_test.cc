// Compiles every source of tests/cases and checks the expectations that the
// source carries in its comments (the syntax is in tests/cases/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "tests/support/compile_harness.h"

namespace zolc::testing {
namespace {

// diagnosticsOf cuts this off the console text, and the test puts it before an expected console,
// so case files leave it out.
constexpr std::string_view Banner = "\nZOLC Version 1.00 - Korvane Programming Language Compiler";
constexpr std::string_view ErrorHeader = "Error in line number ";
constexpr std::string_view WarningHeader = "Warning in line number ";
// Stands in a message text where the substitution goes; identify splits the text at this point.
constexpr std::string_view Marker = "@OPTEXT@";

// One diagnostic: a code (negative for a warning), its line (-1 for none) and
// its substitution text (nullopt in an expectation: not checked).
struct Diagnostic {
  // The sign is the only mark of a warning, so expected and actual codes can be compared as plain
  // numbers.
  int code = 0;
  int line = -1;
  std::optional<std::string> text;
};

// Gives the notation of the case files, such as "12 at 3: X", without the parts that are unset or
// empty, so the two lists of a failure report read alike.
std::string describe(const Diagnostic& d) {
  std::string s = std::to_string(d.code);
  if (d.line != -1) s += " at " + std::to_string(d.line);
  if (d.text && !d.text->empty()) s += ": " + *d.text;
  return s;
}

// The bounds hold one number per dimension and are empty for a plain variable. The written form
// serves the failure trace alone.
struct VariableExpectation {
  int number = 0;
  int type = 0;
  std::vector<int> bounds;
  std::string written;
};

// An optional that is unset means the property is not checked, except for the exit code, which a
// case file must give.
struct CaseFile {
  std::string source;
  std::optional<int> exitCode;
  std::optional<std::vector<std::int16_t>> words;
  std::optional<std::size_t> size;
  std::optional<std::string> console;
  // Compared even when empty: a case without message lines expects a compile without diagnostics.
  std::vector<Diagnostic> messages;
  std::vector<VariableExpectation> variables;
  std::vector<std::string> errors;  // mistakes in the case file itself
};

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// \b backspace, \s blank, \\ backslash.
std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // A backslash at the very end has nothing to escape and makes the whole text invalid, as does
    // an unknown escape.
    if (++i == s.size()) return std::nullopt;
    switch (s[i]) {
      case 'b': out += '\b'; break;
      case 's': out += ' '; break;
      case '\\': out += '\\'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

// CR, LF and CR LF each end one line, so "A\r\nB" gives "A" and "B". The views point into the
// text, which must stay unchanged while they are used.
std::vector<std::string_view> sourceLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // Keeps a last line that has no line end; a text that ends with one gets no extra empty line.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool parseInt(std::string_view s, int& value) {
  s = trimmed(s);
  if (s.empty()) return false;
  std::size_t used = 0;
  try {
    // stoi throws on text without a number and on overflow, and both count as a failed parse. It
    // also stops quietly at the first character that does not fit, so the length check below is
    // what rejects "12x".
    value = std::stoi(std::string(s), &used);
  } catch (...) {
    return false;
  }
  return used == s.size();
}

// "CODE [at LINE] [: TEXT]"
std::optional<Diagnostic> parseMessage(std::string_view s) {
  Diagnostic d;
  // The first colon ends the head, so the substitution text may hold colons itself, as in
  // "BEEP:0:1".
  std::size_t colon = s.find(':');
  std::string_view head = s.substr(0, colon);
  if (colon != std::string_view::npos) {
    std::string_view text = s.substr(colon + 1);
    // One blank after the colon is part of the notation; further ones belong to the text.
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::optional<std::string> t = unescape(text);
    if (!t) return std::nullopt;
    // A colon with nothing after it expects an empty substitution, while no colon at all leaves
    // the text unchecked.
    d.text = *t;
  }
  std::size_t at = head.find(" at ");
  if (at != std::string_view::npos) {
    if (!parseInt(head.substr(at + 4), d.line)) return std::nullopt;
    head = head.substr(0, at);
  }
  if (!parseInt(head, d.code)) return std::nullopt;
  return d;
}

// "NUMBER TYPE[(b1[,b2[,b3]])]"
std::optional<VariableExpectation> parseVariable(std::string_view s) {
  // The codes are the opcodes of the declaration keywords with the sign turned.
  static const std::vector<std::pair<std::string_view, int>> types = {
      {"BOOLEAN", 0}, {"DATE", 2}, {"INTEGER", 4}, {"MONEY", 5}, {"STRING", 7}, {"TIME", 8}};
  VariableExpectation v;
  // "24 INTEGER(10,5)" gives number 24, type 4 and bounds 10 and 5.
  v.written = std::string(trimmed(s));
  std::string_view rest = trimmed(s);
  std::size_t blank = rest.find(' ');
  if (blank == std::string_view::npos || !parseInt(rest.substr(0, blank), v.number)) {
    return std::nullopt;
  }
  rest = trimmed(rest.substr(blank));
  std::string_view typeName = rest.substr(0, rest.find('('));
  auto type = std::find_if(types.begin(), types.end(),
                           [&](const auto& t) { return t.first == trimmed(typeName); });
  if (type != types.end()) {
    v.type = type->second;
  } else if (!parseInt(typeName, v.type)) {
    return std::nullopt;
  }
  // The name is shorter than the rest just when a parenthesis was found, and the extra 1 steps
  // over it.
  if (typeName.size() < rest.size()) {
    std::string_view list = rest.substr(typeName.size() + 1);
    if (list.empty() || list.back() != ')') return std::nullopt;
    list.remove_suffix(1);
    std::stringstream in{std::string(list)};
    std::string item;
    while (std::getline(in, item, ',')) {
      int bound = 0;
      if (!parseInt(item, bound)) return std::nullopt;
      v.bounds.push_back(bound);
    }
  }
  return v;
}

CaseFile readCaseFile(const std::filesystem::path& path) {
  CaseFile c;
  std::ifstream in(path, std::ios::binary);
  // Read in binary so that the compiler gets the exact bytes, line ends included.
  c.source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  bool inConsole = false;
  for (std::string_view raw : sourceLines(c.source)) {
    std::string_view line = trimmed(raw);
    if (inConsole && line.starts_with("'|")) {
      // Taken from the raw line, not the trimmed one, so blanks at the end of an expected console
      // line count.
      std::string_view content = raw.substr(raw.find("'|") + 2);
      std::optional<std::string> text = unescape(content);
      // Each console line is added with a newline before it, so the expected text begins with the
      // newline that follows the banner.
      if (!text) c.errors.push_back("bad escape in console line: " + std::string(raw));
      *c.console += "\n" + text.value_or("");
      continue;
    }
    // Any other line closes the console block; a later line of the same form is an ordinary
    // comment.
    inConsole = false;
    if (!line.starts_with("'")) continue;
    std::string_view comment = trimmed(line.substr(1));
    // Comments that do not begin with this word are plain remarks of the script.
    if (!comment.starts_with("expect ")) continue;
    std::string_view directive = comment.substr(7);
    std::size_t colon = directive.find(':');
    if (colon == std::string_view::npos) {
      c.errors.push_back("no ':' in " + std::string(raw));
      continue;
    }
    std::string_view key = trimmed(directive.substr(0, colon));
    std::string_view value = directive.substr(colon + 1);
    if (key == "exit") {
      int code = 0;
      if (!parseInt(value, code)) c.errors.push_back("bad exit: " + std::string(raw));
      c.exitCode = code;
    } else if (key == "words") {
      // Created once and then extended, so a long program can spread its words over several lines.
      // A line without words still sets an expectation, that of empty code.
      if (!c.words) c.words.emplace();
      std::stringstream in{std::string(value)};
      std::string word;
      while (in >> word) {
        int w = 0;
        if (!parseInt(word, w)) c.errors.push_back("bad word " + word + " in " + std::string(raw));
        c.words->push_back(static_cast<std::int16_t>(w));
      }
    } else if (key == "size") {
      int size = 0;
      if (!parseInt(value, size)) c.errors.push_back("bad size: " + std::string(raw));
      c.size = static_cast<std::size_t>(size);
    } else if (key == "console") {
      if (c.console) c.errors.push_back("a second console expectation");
      c.console.emplace();
      inConsole = true;
    } else if (key == "message") {
      std::optional<Diagnostic> d = parseMessage(trimmed(value));
      if (!d) c.errors.push_back("bad message: " + std::string(raw));
      else c.messages.push_back(*d);
    } else if (key == "variable") {
      std::optional<VariableExpectation> v = parseVariable(value);
      if (!v) c.errors.push_back("bad variable: " + std::string(raw));
      else c.variables.push_back(*v);
    } else {
      // A mistyped key is an error, as the check it was meant to ask for would otherwise be
      // skipped silently.
      c.errors.push_back("unknown expectation: " + std::string(raw));
    }
  }
  // The test dereferences the exit code without asking, and relies on this error to stop it first.
  if (!c.exitCode) c.errors.push_back("no ' expect exit: line");
  return c;
}

// The code whose message text the console text matches, with its substitution
// text; the longest fixed part wins.
Diagnostic identify(std::string_view message) {
  // The code -999 stands for a text that no table entry matches; the whole text is kept so that
  // the failure report shows it.
  Diagnostic best{-999, -1, std::string(message)};
  std::size_t bestFixed = 0;
  for (int code = 0; code < MessageCount; ++code) {
    // diagnosticsOf removes the line header before it calls here, so the header entries must not
    // compete.
    if (code == ErrorLineHeader || code == WarningLineHeader) continue;
    std::string_view text = messageTable[code];
    std::size_t marker = text.find(Marker);
    if (marker == std::string_view::npos) {
      if (message == text && text.size() > bestFixed) {
        best = {code, -1, std::string()};
        bestFixed = text.size();
      }
      continue;
    }
    std::string_view prefix = text.substr(0, marker);
    std::string_view suffix = text.substr(marker + Marker.size());
    // The length check keeps prefix and suffix from sharing characters: "AB" and "BC" both fit the
    // ends of "ABC", but 3 is less than 4. Without it the substitution length below would wrap. On
    // a tie the lower code stays.
    if (message.size() >= prefix.size() + suffix.size() && message.starts_with(prefix) &&
        message.ends_with(suffix) && prefix.size() + suffix.size() > bestFixed) {
      best = {code, -1,
              std::string(message.substr(prefix.size(),
                                         message.size() - prefix.size() - suffix.size()))};
      bestFixed = prefix.size() + suffix.size();
    }
  }
  return best;
}

// The diagnostics of a console text, in order. Progress lines and the final
// line are skipped; spinner marks printed after a message are dropped.
std::vector<Diagnostic> diagnosticsOf(std::string_view console) {
  if (console.starts_with(Banner)) console.remove_prefix(Banner.size());
  std::vector<Diagnostic> found;
  std::size_t pos = 0;
  while (pos < console.size()) {
    // An empty line separates the parts of the console text, so each chunk is one message with its
    // header, a pass heading or the final line.
    std::size_t next = console.find("\n\n", pos);
    std::string_view chunk = console.substr(pos, next == std::string_view::npos ? next : next - pos);
    pos = next == std::string_view::npos ? console.size() : next + 2;
    while (chunk.size() >= 2 && chunk[chunk.size() - 2] == '\b') chunk.remove_suffix(2);
    while (!chunk.empty() && chunk.back() == '\n') chunk.remove_suffix(1);
    // By now pairs of a backspace and a spinner mark, and then newlines, are gone from the end of
    // the chunk, so it can be compared with the fixed texts.
    if (chunk.empty() || chunk.starts_with("Pass ") || chunk == "Source compilation complete...") {
      continue;
    }
    int line = -1;
    bool warning = false;
    if (chunk.starts_with(ErrorHeader) || chunk.starts_with(WarningHeader)) {
      warning = chunk.starts_with(WarningHeader);
      chunk.remove_prefix(warning ? WarningHeader.size() : ErrorHeader.size());
      // Two blanks and a newline end the header, as in "Error in line number 12  \n"; those three
      // characters are cut together with the number.
      std::size_t end = chunk.find("  \n");
      if (end == std::string_view::npos || !parseInt(chunk.substr(0, end), line)) {
        found.push_back({-999, -1, std::string(chunk)});
        continue;
      }
      chunk.remove_prefix(end + 3);
    }
    if (chunk.ends_with("  ")) chunk.remove_suffix(2);
    Diagnostic d = identify(chunk);
    // identify leaves the line at -1, so the number from the header is filled in here.
    d.line = line;
    if (warning) d.code = -d.code;
    found.push_back(d);
  }
  return found;
}

// Low byte first. at() throws when the program is too short, which fails the test.
std::uint16_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

struct FileRecord {
  int number, type, dimensions, bound1, bound2, bound3;
};

// The record count stands at byte 48 and the records follow from byte 50. Their length varies, so
// they can only be found by walking from the first.
std::vector<FileRecord> recordsOf(const std::vector<std::uint8_t>& program) {
  std::vector<FileRecord> records;
  std::size_t offset = 48;
  const int count = static_cast<std::int16_t>(wordAt(program, offset));
  offset += 2;
  for (int r = 0; r < count; ++r) {
    FileRecord record{static_cast<std::int16_t>(wordAt(program, offset)), wordAt(program, offset + 9),
                      program.at(offset + 2), static_cast<std::int16_t>(wordAt(program, offset + 3)),
                      static_cast<std::int16_t>(wordAt(program, offset + 5)),
                      static_cast<std::int16_t>(wordAt(program, offset + 7))};
    records.push_back(record);
    offset += 11;
    // The fixed part takes 11 bytes. A record of type 7 goes on with a length word and that many
    // bytes, the others with 8 bytes: a length word of 80 makes 11 + 2 + 80 = 93 bytes in all,
    // against 19.
    offset += record.type == 7 ? 2 + wordAt(program, offset) : 8;
  }
  return records;
}

// Words are compared as text so that a failure prints both programs as readable lists.
std::string wordList(const std::vector<std::int16_t>& words) {
  std::string s;
  for (std::int16_t w : words) s += (s.empty() ? "" : " ") + std::to_string(w);
  return s;
}

// A newline is shown as an escape and also breaks the line, so a console mismatch can be read line
// by line.
std::string visible(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\b') out += "\\b";
    else if (c == '\n') out += "\\n\n";
    else out += c;
  }
  return out;
}

std::filesystem::path casesFolder() { return std::filesystem::path(ZOLC_SOURCE_DIR) / "tests/cases"; }

std::vector<std::string> caseFileNames() {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code argument a folder that cannot be opened gives an empty list and no
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(casesFolder(), error)) {
    if (entry.path().extension() == ".zos") names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting keeps the order of the tests the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

class CaseFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CaseFileTest, CompilesAsItsCommentsExpect) {
  const CaseFile c = readCaseFile(casesFolder() / GetParam());
  for (const std::string& error : c.errors) ADD_FAILURE() << GetParam() << ": " << error;
  // Stops before compiling, since expectations that were not read properly would give misleading
  // failures.
  if (!c.errors.empty()) return;

  const CompileOutcome outcome = compileText(c.source);
  SCOPED_TRACE("console:\n" + visible(outcome.console));

  EXPECT_EQ(outcome.exitCode, *c.exitCode);
  const bool written = outcome.exitCode == 0 || outcome.exitCode == 1;
  EXPECT_EQ(outcome.program.has_value(), written) << "a program file exactly when the exit code is 0 or 1";

  if (c.console) {
    EXPECT_EQ(visible(outcome.console), visible(std::string(Banner) + *c.console));
  }

  const std::vector<Diagnostic> actual = diagnosticsOf(outcome.console);
  // The sizes are compared first and the loop ends at the first difference, so the index stays
  // inside both lists.
  bool same = actual.size() == c.messages.size();
  for (std::size_t i = 0; same && i < actual.size(); ++i) {
    const Diagnostic& e = c.messages[i];
    same = actual[i].code == e.code && actual[i].line == e.line && (!e.text || actual[i].text == e.text);
  }
  if (!same) {
    std::string expected, got;
    for (const Diagnostic& d : c.messages) expected += "  " + describe(d) + "\n";
    for (const Diagnostic& d : actual) got += "  " + describe(d) + "\n";
    ADD_FAILURE() << "messages differ\nexpected:\n" << expected << "actual:\n" << got;
  }

  if (c.words) {
    // Asserted before the program is used, because a failed compile leaves none.
    ASSERT_TRUE(outcome.program.has_value()) << "words expected, but no program was written";
    EXPECT_EQ(wordList(outcome.codeWords()), wordList(*c.words));
  }
  if (c.size) {
    ASSERT_TRUE(outcome.program.has_value()) << "a size expected, but no program was written";
    EXPECT_EQ(outcome.program->size(), *c.size);
  }
  if (!c.variables.empty()) {
    ASSERT_TRUE(outcome.program.has_value()) << "variables expected, but no program was written";
    const std::vector<FileRecord> records = recordsOf(*outcome.program);
    for (const VariableExpectation& v : c.variables) {
      SCOPED_TRACE("variable " + v.written);
      auto record = std::find_if(records.begin(), records.end(),
                                 [&](const FileRecord& r) { return r.number == v.number; });
      ASSERT_NE(record, records.end()) << "no record numbered " << v.number;
      std::vector<int> bounds = {record->bound1, record->bound2, record->bound3};
      // A record has room for three bounds, but only as many as it has dimensions count. With 0
      // dimensions the list becomes empty and equals that of an expectation without parentheses.
      bounds.resize(std::min<std::size_t>(static_cast<std::size_t>(record->dimensions), 3));
      EXPECT_EQ(record->type, v.type);
      EXPECT_EQ(bounds, v.bounds);
    }
  }
}

// GoogleTest takes only letters, digits and underscores in these names, so "block-for.zos" becomes
// "block_for". The names must also be unique, so two files may not differ in replaced characters
// alone.
std::string testNameOf(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseFileTest, ::testing::ValuesIn(caseFileNames()), testNameOf);
// Without this, GoogleTest would report a failure when the folder yields no case files.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CaseFileTest);

}  // namespace
}  // namespace zolc::testing
