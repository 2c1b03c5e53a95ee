/*
 * Turns the compiler's statement, function and constant tables into highlighting definitions for
 * four editors. statementWords, functionNames and constantNames read the tables, and groupOf sorts
 * the statement keywords into highlighting groups. vimSyntax writes its rules directly, in an
 * order where a later rule beats an earlier one. textMateGrammar and sublimeSyntax both print the
 * list built by grammarRules, where the earlier rule wins, so a change there reaches both.
 * codeMirrorWords exports the bare words without patterns. No state is kept between calls: each
 * generator reads the tables again and returns its complete text.
 */
#include "tools/docgen/editor_grammars.h"

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "statements/statement_table.h"

namespace zolc::docgen {

namespace {

// Highlighting groups of the statement words.
enum class WordGroup { Statement, Conditional, Repeat, Type, Jump };
// The generators loop over this array, so it fixes the order of the groups in the output. A group
// added to the enum but not here would have its words left out of most rules; the switches over
// WordGroup need a case for it too.
constexpr std::array<WordGroup, 5> AllGroups = {WordGroup::Statement, WordGroup::Conditional,
                                                WordGroup::Repeat, WordGroup::Type, WordGroup::Jump};

struct Word {
  std::string text;  // upper case; a two-word keyword has one blank between the words
  WordGroup group;
};

// Chooses the group from the routine that compiles the statement. Where one routine serves both
// conditionals and loops, the keyword's text decides.
WordGroup groupOf(const StatementEntry& entry) {
  const std::string_view keyword = keywordWithoutBlank(entry);
  switch (entry.routine) {
    case StatementRoutine::Declaration: return WordGroup::Type;
    case StatementRoutine::JumpToLabel: return WordGroup::Jump;
    case StatementRoutine::CountedLoop: return WordGroup::Repeat;
    case StatementRoutine::Conditional: return keyword == "IF" ? WordGroup::Conditional : WordGroup::Repeat;
    case StatementRoutine::BlockEnd:
      // Both tests are needed: "END IF" is caught by the IF inside it, while a plain "ELSE"
      // contains no IF and is caught by its beginning. The other block ends belong to loops.
      return keyword.find("IF") != std::string_view::npos || keyword.starts_with("ELSE")
                 ? WordGroup::Conditional
                 : WordGroup::Repeat;
    default: return WordGroup::Statement;
  }
}

// Every statement keyword, and the words that only appear inside the block
// statements (IF ... THEN, WHILE ... DO, FOR ... TO ... STEP).
std::vector<Word> statementWords() {
  std::vector<Word> words;
  for (const StatementEntry& entry : statementTable) {
    words.push_back({std::string(keywordWithoutBlank(entry)), groupOf(entry)});
  }
  words.push_back({"THEN", WordGroup::Conditional});
  for (const char* word : {"DO", "TO", "STEP"}) words.push_back({word, WordGroup::Repeat});
  return words;
}

// The functions are the first FunctionCount rows of expressionTable; the operators have rows of
// their own further on.
std::vector<std::string> functionNames() {
  std::vector<std::string> names;
  for (int i = 0; i < FunctionCount; ++i) {
    const std::string_view name = expressionTable[static_cast<std::size_t>(i)].name;
    names.emplace_back(name.substr(0, name.size() - 1));  // without its "("
  }
  return names;
}

std::vector<std::string> constantNames() {
  std::vector<std::string> names;
  for (const PredefinedConstant& constant : predefinedConstants) names.emplace_back(constant.name);
  return names;
}

bool isTwoWord(std::string_view word) { return word.find(' ') != std::string_view::npos; }

// Single words that cannot be plain keywords: they are also a function or a
// constant name (DATE, NEWLINE, SEC), or they begin a two-word keyword (END IF).
std::set<std::string> sharedWords() {
  // Counts in how many places a word occurs. The statement keywords pass through a set first, so a
  // keyword with several rows in the statement table counts once and is not taken for a word
  // shared with a function or constant.
  std::multiset<std::string> all;
  std::set<std::string> statements;
  std::set<std::string> firstWords;
  for (const Word& word : statementWords()) {
    if (isTwoWord(word.text)) {
      // The part before the blank: "END IF" gives "END".
      firstWords.insert(word.text.substr(0, word.text.find(' ')));
    } else {
      statements.insert(word.text);
    }
  }
  for (const std::string& word : statements) all.insert(word);
  for (const std::string& name : functionNames()) all.insert(name);
  for (const std::string& name : constantNames()) all.insert(name);
  // First words are shared whatever their count, even when they are not statements on their own.
  // Callers look up their own words in this set, so such an extra entry produces no rule.
  std::set<std::string> shared(firstWords.begin(), firstWords.end());
  for (const std::string& word : all) {
    if (all.count(word) > 1) shared.insert(word);
  }
  return shared;
}

// Longest first, so that an alternation never stops at a shorter word that
// begins a longer one.
std::vector<std::string> longestFirst(std::vector<std::string> words) {
  // Words of equal length are ordered alphabetically, which keeps the generated pattern the same
  // when rows of the compiler's tables change places.
  std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() > b.size();
    return a < b;
  });
  return words;
}

// ---------------------------------------------------------------- Vim

std::string_view vimGroup(WordGroup group) {
  // The names returned here must match the "hi def link" lines at the end of vimSyntax, or the
  // group gets no colour.
  switch (group) {
    case WordGroup::Statement: return "zolcStatement";
    case WordGroup::Conditional: return "zolcConditional";
    case WordGroup::Repeat: return "zolcRepeat";
    case WordGroup::Type: return "zolcType";
    case WordGroup::Jump: return "zolcJump";
  }
  return {};
}

// A word as a Vim pattern: the blank of a two-word keyword stands for any run
// of blanks and tabs, as the compiler reads it.
std::string vimWord(std::string_view word) {
  // Only the blank is translated. Other characters are copied without escaping, so Vim reads them
  // as part of the pattern.
  std::string pattern;
  for (const char c : word) {
    if (c == ' ') {
      pattern += "\\s\\+";
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// Joins the words into a group that does not capture, \%(A\|B\). Vim takes the first alternative
// that matches, hence the sorting by length.
std::string vimAlternation(const std::vector<std::string>& words) {
  std::string pattern = "\\%(";
  bool first = true;
  for (const std::string& word : longestFirst(words)) {
    if (!first) pattern += "\\|";
    pattern += vimWord(word);
    first = false;
  }
  return pattern + "\\)";
}

// "syn keyword GROUP w1 w2 ..." lines of at most 78 columns.
void vimKeywordLines(std::ostringstream& out, std::string_view group, const std::vector<std::string>& words,
                     std::string_view options = {}) {
  const std::string start = "syn keyword " + std::string(group);
  std::string line = start;
  for (const std::string& word : words) {
    // The width counts the blank before the word and, if there are options, the blank and the
    // options still to be appended. For zolcJump the start takes 20 columns and the options 34
    // with their blank, which leaves 24 for words and their blanks. A word too long for any line
    // still goes out, alone on its line, because a line that holds no word yet is not flushed.
    if (line.size() + 1 + word.size() + (options.empty() ? 0 : 1 + options.size()) > 78 && line != start) {
      if (!options.empty()) line.append(" ").append(options);
      out << line << "\n";
      line = start;
    }
    line += " " + word;
  }
  // Writes the last, partly filled line. With an empty word list nothing is written, as a "syn
  // keyword" line without words would be useless.
  if (line != start) {
    if (!options.empty()) line.append(" ").append(options);
    out << line << "\n";
  }
}

}  // namespace

std::string vimSyntax() {
  // Shared words are kept out of the keyword lines and get match rules instead, because their
  // colour depends on where they stand.
  const std::set<std::string> shared = sharedWords();
  const std::vector<Word> words = statementWords();
  const std::vector<std::string> constants = constantNames();
  const std::vector<std::string> functions = functionNames();
  std::ostringstream out;
  out << "\" Vim syntax file\n"
         "\" Language:    zolc scripts (Korvane bulletin-board programs, *.zos)\n"
         "\" Generated by zolc-docgen from the compiler's statement, function and\n"
         "\" constant tables; edit tools/docgen, not this file.\n"
         "\n"
         "if exists('b:current_syntax')\n"
         "  finish\n"
         "endif\n"
         "\n"
         "let s:cpo_save = &cpo\n"
         "set cpo&vim\n"
         "\n"
         "\" Outside strings the compiler reads every letter as upper case.\n"
         "syn case ignore\n"
         "\n"
         "\" Statement keywords, and the words of the block statements.\n";
  for (const WordGroup group : AllGroups) {
    std::vector<std::string> plain;
    for (const Word& word : words) {
      // In Vim a keyword beats a match or region at the same place, whatever their order. A shared
      // word listed here would therefore hide the constant, function and two-word rules below.
      // Two-word keywords are left out because a Vim keyword cannot contain a blank.
      if (word.group == group && !isTwoWord(word.text) && !shared.contains(word.text)) plain.push_back(word.text);
    }
    // nextgroup makes Vim try zolcLabelName right after the jump word, and skipwhite lets blanks
    // stand between. zolcLabelName is "contained", so it does not match on its own elsewhere.
    vimKeywordLines(out, vimGroup(group), plain,
                    group == WordGroup::Jump ? "nextgroup=zolcLabelName skipwhite" : "");
  }
  out << "\n\" Words that are also a function or a constant, or begin a two-word keyword:\n"
         "\" a statement where a statement starts, a constant elsewhere, a function\n"
         "\" before \"(\".\n";
  // Among matches that start at the same place Vim takes the one defined last. The order from here
  // on is therefore part of the result: shared constants, shared statement words, two-word
  // keywords, and later the functions.
  for (const std::string& name : constants) {
    if (shared.contains(name)) out << "syn match zolcConstant \"\\<" << name << "\\>\"\n";
  }
  for (const Word& word : words) {
    if (isTwoWord(word.text) || !shared.contains(word.text)) continue;
    // Tells the two kinds of shared word apart. One that is also a constant or function name needs
    // a rule tied to its position; one that merely begins a two-word keyword can be matched
    // anywhere.
    const bool alsoName = std::find(constants.begin(), constants.end(), word.text) != constants.end() ||
                          std::find(functions.begin(), functions.end(), word.text) != functions.end();
    if (alsoName) {
      // The look-behind \@<= demands the start of the line with any blanks, or THEN, DO or ELSE
      // followed by blanks, without colouring that text. So NEWLINE after THEN is a statement,
      // while in the middle of an expression this rule fails and the constant rule above applies.
      out << "syn match " << vimGroup(word.group) << " \"\\%(^\\s*\\|\\<\\%(THEN\\|DO\\|ELSE\\)\\s\\+\\)\\@<="
          << word.text << "\\>\"\n";
    } else {
      out << "syn match " << vimGroup(word.group) << " \"\\<" << word.text << "\\>\"\n";
    }
  }
  // These come after the single words, so that on END IF the longer keyword overrides the rule for
  // END, which starts at the same place.
  for (const Word& word : words) {
    if (!isTwoWord(word.text)) continue;
    out << "syn match " << vimGroup(word.group) << " \"\\<" << vimWord(word.text) << "\\>\"";
    if (word.group == WordGroup::Jump) out << " nextgroup=zolcLabelName skipwhite";
    out << "\n";
  }
  out << "\n\" Predefined constants.\n";
  std::vector<std::string> plainConstants;
  for (const std::string& name : constants) {
    if (!shared.contains(name)) plainConstants.push_back(name);
  }
  vimKeywordLines(out, "zolcConstant", plainConstants);
  // \ze ends the match before the blanks and the "(", so only the name is coloured. Standing after
  // the constant and statement rules, this one wins when a shared name is followed by a
  // parenthesis.
  out << "\n\" Built-in functions: the name before its \"(\".\n"
         "syn match zolcFunction \"\\<"
      << vimAlternation(functions) << "\\ze\\s*(\"\n";
  // A hexadecimal number must begin with a digit: 0FFH matches and FFH does not. The decimal rule
  // follows the integer rule so that 1.5 is taken whole; both match at the 1 and the later one
  // wins. Case matching is switched on for the colour codes inside strings and then off again for
  // the rules after them. The string region contains nothing but those codes, so an apostrophe in
  // a string starts no comment, and end=+$+ closes an unfinished string at the end of its line.
  out << "\n"
         "\" Literals: numbers in four bases, decimals, money amounts, colour codes.\n"
         "syn match zolcNumber \"\\<\\%([01]\\+B\\|[0-7]\\+O\\|\\d\\+D\\|\\d\\x*H\\|\\d\\+\\)\\>\"\n"
         "syn match zolcNumber \"\\%(\\<\\d\\+\\.\\d*\\|\\.\\d\\+\\)\"\n"
         "syn match zolcNumber \"\\$[-+]\\=\\d*\\.\\d\\d\\>\"\n"
         "syn match zolcColour \"@X\\x\\x\"\n"
         "\n"
         "\" Strings have no escapes; inside them colour codes are upper case only.\n"
         "syn case match\n"
         "syn match zolcStringColour \"@X[0-9A-F][0-9A-F]\" contained\n"
         "syn case ignore\n"
         "syn region zolcString start=+\"+ end=+\"+ end=+$+ oneline contains=zolcStringColour\n"
         "\n"
         "\" Labels: a line that starts with \":\", and the name after GOTO or GOSUB.\n"
         "syn match zolcLabel \"^\\s*:[^';]*\"\n"
         "syn match zolcLabelName \"[^';]\\+\" contained\n"
         "\n"
         "\" Comments run from an apostrophe or a semicolon to the end of the line.\n"
         "syn keyword zolcTodo TODO FIXME XXX contained\n"
         "syn match zolcComment \"[';].*$\" contains=zolcTodo\n"
         "\n"
         "hi def link zolcStatement    Statement\n"
         "hi def link zolcConditional  Conditional\n"
         "hi def link zolcRepeat       Repeat\n"
         "hi def link zolcType         Type\n"
         "hi def link zolcJump         Statement\n"
         "hi def link zolcConstant     Constant\n"
         "hi def link zolcFunction     Function\n"
         "hi def link zolcNumber       Number\n"
         "hi def link zolcColour       Special\n"
         "hi def link zolcStringColour SpecialChar\n"
         "hi def link zolcString       String\n"
         "hi def link zolcLabel        Label\n"
         "hi def link zolcLabelName    Label\n"
         "hi def link zolcComment      Comment\n"
         "hi def link zolcTodo         Todo\n"
         "\n"
         "let b:current_syntax = 'zolc'\n"
         "\n"
         "let &cpo = s:cpo_save\n"
         "unlet s:cpo_save\n";
  return out.str();
}

namespace {

// ---------------------------------------------------------------- TextMate

std::string_view textMateScope(WordGroup group) {
  switch (group) {
    case WordGroup::Statement: return "keyword.other.statement.zolc";
    case WordGroup::Conditional: return "keyword.control.conditional.zolc";
    case WordGroup::Repeat: return "keyword.control.loop.zolc";
    case WordGroup::Type: return "storage.type.zolc";
    case WordGroup::Jump: return "keyword.control.jump.zolc";
  }
  return {};
}

// These names become part of the rule keys in grammarRules, so they must differ from one another:
// two rules with one key would collide in the TextMate repository.
std::string_view textMateName(WordGroup group) {
  switch (group) {
    case WordGroup::Statement: return "statement";
    case WordGroup::Conditional: return "conditional";
    case WordGroup::Repeat: return "loop";
    case WordGroup::Type: return "type";
    case WordGroup::Jump: return "jump";
  }
  return {};
}

// The counterpart of vimWord for the other editors' regular expressions, where + needs no
// backslash.
std::string regexWord(std::string_view word) {
  std::string pattern;
  for (const char c : word) {
    if (c == ' ') {
      pattern += "\\s+";
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// Returns the bare alternatives without parentheses. The caller must put them in a group, or the
// "|" would split its whole pattern.
std::string regexAlternation(const std::vector<std::string>& words) {
  std::string pattern;
  for (const std::string& word : longestFirst(words)) {
    if (!pattern.empty()) pattern += "|";
    pattern += regexWord(word);
  }
  return pattern;
}

// Escapes the quote and the backslash, so the pattern \b is written as \\b. Control characters
// would pass through unescaped, which JSON does not allow, so the text must not contain them.
// javaScriptArray uses it for its strings too.
std::string json(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The words of a group: the two-word keywords, or the single words.
std::vector<std::string> wordsOf(WordGroup group, bool twoWord) {
  // Keeps the order of the statement table. The result may be empty, and callers that build a
  // pattern from it have to check for that.
  std::vector<std::string> result;
  for (const Word& word : statementWords()) {
    if (word.group == group && isTwoWord(word.text) == twoWord) result.push_back(word.text);
  }
  return result;
}

// One highlighting rule, in the order rules are tried. A rule either matches
// a pattern (the whole match gets scopes[0], or with captures each group its
// scope in turn), or opens a region at a pattern that runs to regionEnd, with
// its own inner rule (the string and the colour codes in it).
struct GrammarRule {
  // Names the rule in the TextMate repository and, for a region, the Sublime Text context that is
  // pushed, so it must be unique in the list.
  std::string key;
  std::string pattern;
  // At least one entry, as the writers read the first one for plain matches and regions. These are
  // views, so the text behind them must outlive the rule; string literals do.
  std::vector<std::string_view> scopes;
  bool captures = false;
  // Being non-empty is what marks the rule as a region; the writers test this before they look at
  // captures.
  std::string regionEnd;           // a region: where it ends
  std::string innerPattern;        // a region: the rule inside it
  std::string_view innerScope;
};

GrammarRule matchRule(std::string key, std::string pattern, std::string_view scope) {
  return {std::move(key), std::move(pattern), {scope}, false, {}, {}, {}};
}

// scopes[0] belongs to the first parenthesis in the pattern, scopes[1] to the second. Any other
// group in the pattern must be written (?:...) or it shifts the numbers.
GrammarRule captureRule(std::string key, std::string pattern, std::vector<std::string_view> scopes) {
  return {std::move(key), std::move(pattern), std::move(scopes), true, {}, {}, {}};
}

// The rules in the order they are tried. Where several match at the same
// place the first wins, so two-word keywords come before single words (END IF
// before END), a statement where a line starts before a constant (the
// statement NEWLINE, the constant NEWLINE) and a function before both.
std::vector<GrammarRule> grammarRules() {
  std::vector<GrammarRule> rules;
  rules.push_back(matchRule("comment", "[';].*$", "comment.line.zolc"));
  // The end pattern also accepts the end of the line, so a missing quote does not colour the rest
  // of the script as a string. The inner pattern has no (?i), unlike the colour rule below: in
  // strings the codes count in upper case only.
  rules.push_back({"string", "\"", {"string.quoted.double.zolc"}, false, "\"|$", "@X[0-9A-F]{2}",
                   "constant.character.escape.colour.zolc"});
  // The name stops at an apostrophe or semicolon, which leaves a comment after the label to the
  // comment rule.
  rules.push_back(captureRule("label-definition", "^\\s*(:)([^';]*)",
                              {"punctuation.definition.label.zolc", "entity.name.label.zolc"}));
  // All jump words share one rule because the label name after them needs a scope as well. That is
  // why the loops below skip this group.
  std::vector<std::string> jumps = wordsOf(WordGroup::Jump, true);
  for (const std::string& word : wordsOf(WordGroup::Jump, false)) jumps.push_back(word);
  // The optional line start lets the match begin in column 0, as the statement-start rules do. On
  // an indented line it then ties with them, and its earlier place in the list decides.
  rules.push_back(captureRule("jump", "(?i)(?:^\\s*)?\\b(" + regexAlternation(jumps) + ")\\b\\s*([^';]*)",
                              {"keyword.control.jump.zolc", "entity.name.label.zolc"}));
  // The lookahead requires the "(" but leaves it out of the match, so the parenthesis does not get
  // the function's scope.
  rules.push_back(matchRule("function", "(?i)\\b(" + regexAlternation(functionNames()) + ")(?=\\s*\\()",
                            "support.function.zolc"));
  // The outer loop runs over two-word and single words, so the phrases of all groups precede any
  // single word. The leading blanks are matched but lie outside the capture and stay uncoloured.
  for (const bool twoWord : {true, false}) {
    for (const WordGroup group : AllGroups) {
      const std::vector<std::string> words = wordsOf(group, twoWord);
      // An empty list would give an empty group, a pattern that matches without consuming a word.
      if (group == WordGroup::Jump || words.empty()) continue;
      rules.push_back(captureRule("statement-start-" + std::string(textMateName(group)) + (twoWord ? "-phrase" : ""),
                                  "(?i)^\\s*(" + regexAlternation(words) + ")\\b", {textMateScope(group)}));
    }
  }
  rules.push_back(matchRule("constant", "(?i)\\b(" + regexAlternation(constantNames()) + ")\\b",
                            "constant.language.zolc"));
  // The same words again, now anywhere in a line, such as after THEN. Standing after the constant
  // rule, this leaves a name that is both to the constant unless a statement-start rule took it.
  for (const bool twoWord : {true, false}) {
    for (const WordGroup group : AllGroups) {
      const std::vector<std::string> words = wordsOf(group, twoWord);
      if (group == WordGroup::Jump || words.empty()) continue;
      rules.push_back(matchRule("keyword-" + std::string(textMateName(group)) + (twoWord ? "-phrase" : ""),
                                "(?i)\\b(" + regexAlternation(words) + ")\\b", textMateScope(group)));
    }
  }
  rules.push_back(matchRule("colour", "(?i)@X[0-9A-F]{2}", "constant.other.colour.zolc"));
  // The alternatives are tried from left to right: money, decimals, then integers, so 12.5 is not
  // cut off at 12. The lookbehind keeps a decimal from starting inside a word or another number.
  // The \b at the end makes the base letter count: in 1BH the binary form would stop at 1B, fails
  // because H follows, and the hexadecimal form takes all three characters.
  rules.push_back(matchRule("number",
                            "(?i)\\$[-+]?\\d*\\.\\d\\d\\b|(?<![\\w.])(?:\\d+\\.\\d*|\\.\\d+)|"
                            "\\b(?:[01]+B|[0-7]+O|\\d+D|\\d[0-9A-F]*H|\\d+)\\b",
                            "constant.numeric.zolc"));
  return rules;
}

// A rule's entry in the TextMate repository: the lines inside its braces.
std::string textMateBody(const GrammarRule& rule) {
  // Regions must be tested first: their captures flag is false as well, so they would otherwise be
  // written as plain matches and lose their end.
  if (!rule.regionEnd.empty()) {
    return "      \"begin\": " + json(rule.pattern) + ",\n      \"end\": " + json(rule.regionEnd) +
           ",\n      \"name\": " + json(rule.scopes.front()) +
           ",\n      \"patterns\": [\n        { \"match\": " + json(rule.innerPattern) +
           ", \"name\": " + json(rule.innerScope) + " }\n      ]\n";
  }
  if (!rule.captures) {
    return "      \"match\": " + json(rule.pattern) + ",\n      \"name\": " + json(rule.scopes.front()) + "\n";
  }
  std::string body = "      \"match\": " + json(rule.pattern) + ",\n      \"captures\": {\n";
  // Captures are numbered from 1, since 0 stands for the whole match. JSON allows no comma after
  // the last entry.
  for (std::size_t i = 0; i < rule.scopes.size(); ++i) {
    body += "        " + json(std::to_string(i + 1)) + ": { \"name\": " + json(rule.scopes[i]) + " }" +
            (i + 1 < rule.scopes.size() ? "," : "") + "\n";
  }
  return body + "      }\n";
}

// A YAML single-quoted scalar: only the quote itself is doubled, so regular
// expressions keep their backslashes.
std::string yaml(std::string_view text) {
  // The pattern [';].*$ becomes '['';].*$'.
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

}  // namespace

std::string textMateGrammar() {
  const std::vector<GrammarRule> rules = grammarRules();
  std::ostringstream out;
  out << "{\n"
         "  \"name\": \"zolc\",\n"
         "  \"scopeName\": \"source.zolc\",\n"
         "  \"fileTypes\": [\"zos\", \"ZOS\"],\n"
         "  \"comment\": \"Generated by zolc-docgen from the compiler's statement, function and constant "
         "tables; edit tools/docgen, not this file.\",\n"
         "  \"patterns\": [\n";
  // The order of these includes is the order in which rules are tried. The repository written
  // below is looked up by key, so its own order does not matter.
  for (std::size_t i = 0; i < rules.size(); ++i) {
    out << "    { \"include\": " << json("#" + rules[i].key) << " }" << (i + 1 < rules.size() ? "," : "")
        << "\n";
  }
  out << "  ],\n"
         "  \"repository\": {\n";
  for (std::size_t i = 0; i < rules.size(); ++i) {
    out << "    " << json(rules[i].key) << ": {\n"
        << textMateBody(rules[i]) << "    }" << (i + 1 < rules.size() ? "," : "") << "\n";
  }
  out << "  }\n"
         "}\n";
  return out.str();
}

std::string sublimeSyntax() {
  const std::vector<GrammarRule> rules = grammarRules();
  std::ostringstream out;
  // Contexts for the regions are collected here while the rules of "main" are being written,
  // because they must follow that context as its siblings, not stand inside it.
  std::ostringstream regions;
  out << "%YAML 1.2\n"
         "---\n"
         "# Sublime Text syntax for zolc scripts (Korvane bulletin-board programs, *.zos).\n"
         "# Generated by zolc-docgen from the compiler's statement, function and\n"
         "# constant tables, with the same rules as the TextMate grammar; edit\n"
         "# tools/docgen, not this file.\n"
         "name: zolc\n"
         "file_extensions: [zos, ZOS]\n"
         "scope: source.zolc\n"
         "contexts:\n"
         "  main:\n";
  for (const GrammarRule& rule : rules) {
    out << "    # " << rule.key << "\n"
        << "    - match: " << yaml(rule.pattern) << "\n";
    if (!rule.regionEnd.empty()) {
      // The region's scope covers its opening and closing text as well.
      out << "      push: " << rule.key << "\n";
      // The context has the name used by the push above. It ends at regionEnd, and its only other
      // rule is the inner one, so no rule of "main" applies inside the region.
      regions << "  " << rule.key << ":\n"
              << "    - meta_scope: " << rule.scopes.front() << "\n"
              << "    - match: " << yaml(rule.regionEnd) << "\n"
              << "      pop: true\n"
              << "    - match: " << yaml(rule.innerPattern) << "\n"
              << "      scope: " << rule.innerScope << "\n";
    } else if (!rule.captures) {
      out << "      scope: " << rule.scopes.front() << "\n";
    } else {
      out << "      captures:\n";
      for (std::size_t i = 0; i < rule.scopes.size(); ++i) {
        out << "        " << i + 1 << ": " << rule.scopes[i] << "\n";
      }
    }
  }
  out << regions.str();
  return out.str();
}

namespace {

// ---------------------------------------------------------------- CodeMirror

std::string_view codeMirrorGroup(WordGroup group) {
  // These become the unquoted property names of the exported statementWords object, so each has to
  // be a valid JavaScript identifier, and code that reads the object depends on them.
  switch (group) {
    case WordGroup::Statement: return "statement";
    case WordGroup::Conditional: return "conditional";
    case WordGroup::Repeat: return "repeat";
    case WordGroup::Type: return "type";
    case WordGroup::Jump: return "jump";
  }
  return {};
}

// A JavaScript array of strings, eight to a line.
void javaScriptArray(std::ostringstream& out, const std::vector<std::string>& words) {
  out << "[";
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Each element, the last one included, is followed by a comma, which JavaScript accepts in an
    // array. A new line begins at indexes 0, 8, 16 and so on.
    out << (i % 8 == 0 ? "\n  " : " ") << json(words[i]) << ",";
  }
  out << "\n]";
}

}  // namespace

std::string codeMirrorWords() {
  std::ostringstream out;
  out << "// Generated by zolc-docgen from the compiler's statement, function and\n"
         "// constant tables; edit tools/docgen, not this file.\n"
         "\n"
         "// Statement keywords by group, upper case; a two-word keyword has one\n"
         "// blank between its words.\n"
         "export const statementWords = {\n";
  for (const WordGroup group : AllGroups) {
    std::vector<std::string> words;
    // Takes all words of the group, shared and two-word ones included; telling them apart by
    // position is left to the code that uses the lists.
    for (const Word& word : statementWords()) {
      if (word.group == group) words.push_back(word.text);
    }
    out << "  " << codeMirrorGroup(group) << ": ";
    std::ostringstream list;
    javaScriptArray(list, words);
    std::string text = list.str();
    // indented one level inside the object
    std::string indented;
    // Two blanks after each newline move the elements from column 2 to column 4 and put the
    // closing bracket under the property name.
    for (const char c : text) {
      indented += c;
      if (c == '\n') indented += "  ";
    }
    out << indented << ",\n";
  }
  out << "};\n\n// Built-in functions, without their \"(\".\nexport const functionNames = ";
  javaScriptArray(out, functionNames());
  out << ";\n\n// Predefined constants.\nexport const constantNames = ";
  javaScriptArray(out, constantNames());
  out << ";\n";
  return out.str();
}

}  // namespace zolc::docgen
