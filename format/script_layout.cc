#include "format/script_layout.h"

#include <algorithm>
#include <optional>

#include "statements/statement_table.h"

namespace zolc::format {

namespace {

bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

char upperAscii(char byte) { return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte; }
char lowerAscii(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

// Only ASCII letters change: a byte above 127 is upper-cased by the country's
// table, which a formatter must not second-guess.
std::string inCase(std::string_view text, KeywordCase keywordCase) {
  std::string result(text);
  if (keywordCase == KeywordCase::Upper) std::transform(result.begin(), result.end(), result.begin(), upperAscii);
  if (keywordCase == KeywordCase::Lower) std::transform(result.begin(), result.end(), result.begin(), lowerAscii);
  return result;
}

// A run of blanks inside a keyword of two words becomes one blank.
std::string keywordText(std::string_view written, KeywordCase keywordCase) {
  std::string single;
  for (std::size_t index = 0; index < written.size(); ++index) {
    if (isBlank(written[index])) {
      if (!single.empty() && single.back() != ' ') single += ' ';
    } else {
      single += written[index];
    }
  }
  return inCase(single, keywordCase);
}

// The name as its declaration spells it, when the two differ only in the
// case of ASCII letters and in blanks (the compiler reads both the same);
// otherwise as written.
std::string respelled(std::string_view written, std::string_view declared) {
  const auto folded = [](std::string_view text) {
    std::string result;
    for (char byte : text) {
      if (!isBlank(byte)) result += upperAscii(byte);
    }
    return result;
  };
  return folded(written) == folded(declared) ? std::string(declared) : std::string(written);
}

// What a stretch of a statement is to the spacing rules.
enum class TokenKind : std::uint8_t {
  Keyword,   // a statement keyword, or a word between the pieces (THEN, DO, TO, STEP)
  Operand,   // a name, a literal, a quoted text, a declared name with its bounds
  Operator,  // + - * / % ^ and the comparisons and logical operators
  Open,      // ( [ {
  Close,     // ) ] }
  Comma,
};

struct Token {
  TokenKind kind = TokenKind::Operand;
  std::string text;
  bool blankBefore = false;  // as written
  bool unary = false;        // an operator with one operand
};

// A stretch of the statement that the model names, written as one token.
struct Atom {
  SourceSpan span;
  TokenKind kind = TokenKind::Operand;
  std::string text;
};

bool isOperatorByte(char byte) {
  switch (byte) {
    case '+': case '-': case '*': case '/': case '%': case '^':
    case '=': case '!': case '<': case '>': case '&': case '|':
      return true;
    default:
      return false;
  }
}

bool isOpenByte(char byte) { return byte == '(' || byte == '[' || byte == '{'; }
bool isCloseByte(char byte) { return byte == ')' || byte == ']' || byte == '}'; }

std::size_t operatorLength(std::string_view text, std::size_t at) {
  static constexpr std::string_view TwoByteOperators[] = {"==", "!=", "<>", "><", "<=", "=<", ">=", "=>", "&&", "||"};
  for (std::string_view two : TwoByteOperators) {
    if (text.substr(at, 2) == two) return 2;
  }
  return 1;
}

// The words that join a statement's pieces: after THEN, DO or ELSE a
// statement follows, after TO and STEP a value.
bool isJoiningWord(std::string_view word) {
  static constexpr std::string_view JoiningWords[] = {"THEN", "DO", "TO", "STEP"};
  const std::string upper = inCase(word, KeywordCase::Upper);
  return std::find(std::begin(JoiningWords), std::end(JoiningWords), upper) != std::end(JoiningWords);
}

bool isDeclaration(const ModelStatement& statement) {
  return statement.form == StatementForm::Keyword && statement.row >= 0 &&
         static_cast<std::size_t>(statement.row) < statementTable.size() &&
         statementTable[static_cast<std::size_t>(statement.row)].routine == StatementRoutine::Declaration;
}

// The tokens of the code of a line, [begin, end) of the source. The atoms
// are sorted and lie inside it.
std::vector<Token> tokenize(std::string_view source, std::uint32_t begin, std::uint32_t end,
                            const std::vector<Atom>& atoms, const std::vector<SourceSpan>& pieces,
                            KeywordCase keywordCase) {
  std::vector<Token> tokens;
  const auto insidePiece = [&pieces](std::uint32_t offset) {
    return std::any_of(pieces.begin(), pieces.end(), [offset](const SourceSpan& piece) { return piece.contains(offset); });
  };
  auto nextAtom = atoms.begin();
  bool blankBefore = false;
  std::uint32_t at = begin;
  while (at < end) {
    while (nextAtom != atoms.end() && nextAtom->span.begin < at) ++nextAtom;
    const char byte = source[at];
    Token token;
    token.blankBefore = blankBefore;
    blankBefore = false;
    if (nextAtom != atoms.end() && nextAtom->span.begin == at && nextAtom->span.end <= end) {
      token.kind = nextAtom->kind;
      token.text = nextAtom->text;
      at = std::max(nextAtom->span.end, at + 1);
    } else if (isBlank(byte)) {
      blankBefore = true;
      ++at;
      continue;
    } else if (byte == '"') {
      // A quoted text runs to its closing quote, or to the end of the code.
      std::uint32_t close = at + 1;
      while (close < end && source[close] != '"') ++close;
      const std::uint32_t stop = close < end ? close + 1 : end;
      token.kind = TokenKind::Operand;
      token.text = std::string(source.substr(at, stop - at));
      at = stop;
    } else if (isOpenByte(byte) || isCloseByte(byte) || byte == ',') {
      token.kind = byte == ',' ? TokenKind::Comma : isOpenByte(byte) ? TokenKind::Open : TokenKind::Close;
      token.text = std::string(1, byte);
      ++at;
    } else if (isOperatorByte(byte)) {
      const std::size_t length = operatorLength(source.substr(0, end), at);
      token.kind = TokenKind::Operator;
      token.text = std::string(source.substr(at, length));
      at += static_cast<std::uint32_t>(length);
    } else {
      // A word: a number, a literal, a name the model does not list.
      std::uint32_t stop = at;
      while (stop < end) {
        const char next = source[stop];
        const bool signOfMoney = (next == '+' || next == '-') && stop == at + 1 && source[at] == '$';
        if (!signOfMoney && (isBlank(next) || next == '"' || isOpenByte(next) || isCloseByte(next) || next == ',' ||
                             isOperatorByte(next))) {
          break;
        }
        if (nextAtom != atoms.end() && nextAtom->span.begin == stop) break;
        ++stop;
      }
      token.text = std::string(source.substr(at, stop - at));
      token.kind = !insidePiece(at) && isJoiningWord(token.text) ? TokenKind::Keyword : TokenKind::Operand;
      if (token.kind == TokenKind::Keyword) token.text = inCase(token.text, keywordCase);
      at = stop;
    }
    tokens.push_back(std::move(token));
  }
  for (std::size_t index = 0; index < tokens.size(); ++index) {
    Token& token = tokens[index];
    if (token.kind != TokenKind::Operator) continue;
    if (token.text == "!") {
      token.unary = true;
    } else if (token.text == "+" || token.text == "-") {
      const TokenKind before = index == 0 ? TokenKind::Open : tokens[index - 1].kind;
      token.unary = before == TokenKind::Operator || before == TokenKind::Open || before == TokenKind::Comma ||
                    before == TokenKind::Keyword;
    }
  }
  return tokens;
}

// One blank around a binary operator and after a comma, none inside
// parentheses or after a sign; between words, as written.
bool blankBetween(const Token& previous, const Token& next) {
  if (next.kind == TokenKind::Comma || next.kind == TokenKind::Close) return false;
  if (previous.kind == TokenKind::Open) return false;
  if (previous.kind == TokenKind::Comma) return true;
  if (previous.kind == TokenKind::Operator) return !previous.unary;
  if (next.kind == TokenKind::Operator) return true;
  if (next.kind == TokenKind::Open) return next.blankBefore;
  if (previous.kind == TokenKind::Close) return true;
  return next.blankBefore;
}

std::string spacedCode(const std::vector<Token>& tokens) {
  std::string code;
  for (std::size_t index = 0; index < tokens.size(); ++index) {
    if (index > 0 && blankBetween(tokens[index - 1], tokens[index])) code += ' ';
    code += tokens[index].text;
  }
  return code;
}

class LineFormatter {
 public:
  LineFormatter(std::string_view source, const ScriptModel& model, const FormatOptions& options)
      : source_(source), model_(model), options_(options) {}

  // The code of line (between its indentation and its comment), formatted.
  std::string code(std::uint32_t line, std::uint32_t begin, std::uint32_t end) const {
    const auto [first, last] = model_.statementsOfLine(line);
    if (first == last) return std::string(source_.substr(begin, end - begin));
    if (model_.statements[first].form == StatementForm::Label) return labelLine(first, begin, end);
    std::vector<Atom> atoms;
    std::vector<SourceSpan> pieces;
    for (std::uint32_t index = first; index < last; ++index) {
      const ModelStatement& statement = model_.statements[index];
      // A declaration whose names the model does not list stays as written
      // after its keyword: its bounds take no blanks.
      if (isDeclaration(statement) && statement.pieceCount == 0 && !statement.keyword.empty() &&
          statement.keyword.end <= end) {
        atoms.push_back(Atom{statement.keyword, TokenKind::Keyword,
                             keywordText(text(statement.keyword), options_.keywordCase)});
        std::uint32_t restBegin = statement.keyword.end;
        while (restBegin < end && isBlank(source_[restBegin])) ++restBegin;
        atoms.push_back(Atom{SourceSpan{restBegin, end}, TokenKind::Operand, std::string(text(SourceSpan{restBegin, end}))});
        continue;
      }
      if (!statement.keyword.empty()) {
        atoms.push_back(Atom{statement.keyword, TokenKind::Keyword,
                             keywordText(text(statement.keyword), options_.keywordCase)});
      }
      for (std::uint32_t piece = statement.firstPiece; piece < statement.firstPiece + statement.pieceCount; ++piece) {
        if (piece >= model_.pieces.size()) break;
        const ModelPiece& modelPiece = model_.pieces[piece];
        pieces.push_back(modelPiece.span);
        // The bounds of a declaration take no blanks.
        if (modelPiece.kind == PieceKind::Declared) {
          atoms.push_back(Atom{modelPiece.span, TokenKind::Operand, std::string(text(modelPiece.span))});
        }
      }
    }
    addNames(begin, end, atoms);
    // Stable: of two atoms that start together, the declared piece (listed first) wins.
    std::stable_sort(atoms.begin(), atoms.end(),
                     [](const Atom& a, const Atom& b) { return a.span.begin < b.span.begin; });
    // Atoms that overlap an earlier one (a name inside a declared piece) give way to it.
    std::vector<Atom> disjoint;
    for (Atom& atom : atoms) {
      if (atom.span.begin < begin || atom.span.end > end || atom.span.empty()) continue;
      if (!disjoint.empty() && atom.span.begin < disjoint.back().span.end) continue;
      disjoint.push_back(std::move(atom));
    }
    return spacedCode(tokenize(source_, begin, end, disjoint, pieces, options_.keywordCase));
  }

 private:
  std::string_view text(SourceSpan span) const { return source_.substr(span.begin, span.size()); }

  // A label line is its name: kept as written, blanks and all, but for the
  // spelling of its definition.
  std::string labelLine(std::uint32_t statement, std::uint32_t begin, std::uint32_t end) const {
    std::string line(source_.substr(begin, end - begin));
    if (options_.names != NameSpelling::AsDeclared) return line;
    for (std::uint32_t index = firstNameFrom(begin); index < model_.names.size(); ++index) {
      const ModelName& name = model_.names[index];
      if (name.span.begin >= end) break;
      if (name.statement != statement || name.role != NameRole::LabelDefinition) continue;
      const std::string spelled = spelling(name);
      if (name.span.begin >= begin && name.span.end <= end) {
        line.replace(name.span.begin - begin, name.span.size(), spelled);
      }
      break;
    }
    return line;
  }

  std::uint32_t firstNameFrom(std::uint32_t offset) const {
    const auto found = std::partition_point(model_.names.begin(), model_.names.end(),
                                            [offset](const ModelName& name) { return name.span.begin < offset; });
    return static_cast<std::uint32_t>(found - model_.names.begin());
  }

  void addNames(std::uint32_t begin, std::uint32_t end, std::vector<Atom>& atoms) const {
    for (std::uint32_t index = firstNameFrom(begin); index < model_.names.size(); ++index) {
      const ModelName& name = model_.names[index];
      if (name.span.begin >= end) break;
      atoms.push_back(Atom{name.span, TokenKind::Operand, spelling(name)});
    }
  }

  // How a name is written: functions and constants in the keywords' case,
  // variables and labels as written or as declared.
  std::string spelling(const ModelName& name) const {
    const std::string_view written = text(name.span);
    if (name.role == NameRole::Function || name.role == NameRole::Constant) {
      return inCase(written, options_.keywordCase);
    }
    if (options_.names != NameSpelling::AsDeclared) return std::string(written);
    const std::optional<SourceSpan> declaration = declarationOf(name);
    if (!declaration) return std::string(written);
    return respelled(written, text(*declaration));
  }

  std::optional<SourceSpan> declarationOf(const ModelName& name) const {
    if (name.target == NoModelIndex) return std::nullopt;
    std::uint32_t declaringName = NoModelIndex;
    switch (name.role) {
      case NameRole::Read: case NameRole::Write: case NameRole::ReadWrite: case NameRole::Declaration:
        if (name.target < model_.variables.size()) declaringName = model_.variables[name.target].declaration;
        break;
      case NameRole::JumpTarget: case NameRole::LabelDefinition:
        if (name.target < model_.labels.size()) declaringName = model_.labels[name.target].definition;
        break;
      case NameRole::Function: case NameRole::Constant:
        break;
    }
    if (declaringName >= model_.names.size()) return std::nullopt;
    return model_.names[declaringName].span;
  }

  std::string_view source_;
  const ScriptModel& model_;
  const FormatOptions& options_;
};

bool opensMultiLineBlock(const ScriptModel& model, const ModelStatement& statement) {
  if (statement.block >= model.blocks.size()) return false;
  const BlockKind kind = model.blocks[statement.block].kind;
  return kind == BlockKind::If || kind == BlockKind::While || kind == BlockKind::For;
}

// The depth of each line's indentation: the blocks open around it. A line
// that closes or continues a block stands at the depth of its opening;
// comments take the depth of the statement they stand before.
std::vector<int> indentDepths(const ScriptModel& model) {
  std::vector<int> depths(model.lines.size(), 0);
  std::vector<std::uint32_t> waiting;  // comment lines before the next statement
  int depth = 0;
  for (std::uint32_t line = 0; line < model.lines.size(); ++line) {
    const auto [first, last] = model.statementsOfLine(line);
    if (first == last) {
      if (!model.lines[line].comment.empty()) {
        waiting.push_back(line);
      } else {
        depths[line] = depth;
      }
      continue;
    }
    const ModelStatement& leading = model.statements[first];
    int lineDepth = depth;
    if (leading.form == StatementForm::Label) {
      lineDepth = 0;
    } else if (opensMultiLineBlock(model, leading) &&
               (leading.blockRole == BlockRole::Closes || leading.blockRole == BlockRole::Continues)) {
      lineDepth = std::max(0, depth - 1);
    }
    depths[line] = lineDepth;
    for (std::uint32_t comment : waiting) depths[comment] = lineDepth;
    waiting.clear();
    for (std::uint32_t index = first; index < last; ++index) {
      const ModelStatement& statement = model.statements[index];
      if (!opensMultiLineBlock(model, statement)) continue;
      if (statement.blockRole == BlockRole::Opens) ++depth;
      if (statement.blockRole == BlockRole::Closes) depth = std::max(0, depth - 1);
    }
  }
  for (std::uint32_t comment : waiting) depths[comment] = depth;
  return depths;
}

std::string indentation(int depth, const FormatOptions& options) {
  if (options.indentStyle == IndentStyle::Tabs) return std::string(static_cast<std::size_t>(depth), '\t');
  return std::string(static_cast<std::size_t>(depth) * static_cast<std::size_t>(options.indentWidth), ' ');
}

std::string_view lineEndText(std::string_view source, const ModelLine& line, LineEnds lineEnds) {
  if (line.lineEnd == 0) return {};
  switch (lineEnds) {
    case LineEnds::Lf: return "\n";
    case LineEnds::CrLf: return "\r\n";
    case LineEnds::AsWritten: break;
  }
  return source.substr(line.text.end, line.lineEnd);
}

bool endsInsideQuotes(std::string_view code) { return std::count(code.begin(), code.end(), '"') % 2 == 1; }

bool isEmptyLine(const ScriptModel& model, std::uint32_t line) {
  const auto [first, last] = model.statementsOfLine(line);
  return model.lines[line].blank && model.lines[line].comment.empty() && first == last;
}

bool isCommentLine(const ScriptModel& model, std::uint32_t line) {
  const auto [first, last] = model.statementsOfLine(line);
  return first == last && !model.lines[line].comment.empty();
}

}  // namespace

ScriptLayout layoutScript(std::string_view source, const ScriptModel& model, const FormatOptions& options,
                          bool keepLineCount) {
  ScriptLayout layout;
  layout.lines.resize(model.lines.size());
  const std::vector<int> depths = indentDepths(model);
  const LineFormatter formatter(source, model, options);
  for (std::uint32_t line = 0; line < model.lines.size(); ++line) {
    const ModelLine& modelLine = model.lines[line];
    LineLayout& laidOut = layout.lines[line];
    std::uint32_t begin = modelLine.text.begin;
    while (begin < modelLine.text.end && isBlank(source[begin])) ++begin;
    const std::uint32_t commentBegin = modelLine.comment.empty() ? modelLine.text.end : modelLine.comment.begin;
    std::uint32_t codeEnd = std::max(begin, commentBegin);
    // The blanks at the end of a quoted text left open are the text's own.
    if (!endsInsideQuotes(source.substr(begin, codeEnd - begin))) {
      while (codeEnd > begin && isBlank(source[codeEnd - 1])) --codeEnd;
    }
    if (begin >= modelLine.text.end) {
      // Nothing but blanks.
      if (!options.trimTrailingBlanks) laidOut.text = std::string(source.substr(modelLine.text.begin, modelLine.text.size()));
      continue;
    }
    std::string text = indentation(depths[line], options);
    if (begin < codeEnd) text += formatter.code(line, begin, codeEnd);
    if (!modelLine.comment.empty()) {
      // The comment keeps the blanks before it, unless it stands alone.
      if (begin < codeEnd) text += source.substr(codeEnd, commentBegin - codeEnd);
      std::string_view comment = source.substr(commentBegin, modelLine.text.end - commentBegin);
      if (options.trimTrailingBlanks) {
        while (!comment.empty() && isBlank(comment.back())) comment.remove_suffix(1);
      }
      text += comment;
    } else if (!options.trimTrailingBlanks) {
      text += source.substr(codeEnd, modelLine.text.end - codeEnd);
    }
    laidOut.text = std::move(text);
  }
  if (keepLineCount) return layout;
  // Runs of empty lines, shortened; never between a comment and what follows it.
  int run = 0;
  bool afterComment = false;
  for (std::uint32_t line = 0; line < model.lines.size(); ++line) {
    if (!isEmptyLine(model, line)) {
      run = 0;
      afterComment = isCommentLine(model, line);
      continue;
    }
    ++run;
    if (run > options.maxBlankLines && !afterComment) layout.lines[line].dropped = true;
  }
  return layout;
}

bool lineChanges(std::string_view source, const ScriptModel& model, const ScriptLayout& layout,
                 const FormatOptions& options, std::uint32_t line) {
  const ModelLine& modelLine = model.lines[line];
  const LineLayout& laidOut = layout.lines[line];
  if (laidOut.dropped) return true;
  if (laidOut.text != source.substr(modelLine.text.begin, modelLine.text.size())) return true;
  return lineEndText(source, modelLine, options.lineEnds) != source.substr(modelLine.text.end, modelLine.lineEnd);
}

std::string assembleText(std::string_view source, const ScriptModel& model, const ScriptLayout& layout,
                         const FormatOptions& options, const std::vector<bool>& formatted) {
  std::string text;
  text.reserve(source.size() + source.size() / 4);
  std::uint32_t end = 0;
  for (std::uint32_t line = 0; line < model.lines.size(); ++line) {
    const ModelLine& modelLine = model.lines[line];
    if (end < modelLine.text.begin) text += source.substr(end, modelLine.text.begin - end);
    end = modelLine.text.end + modelLine.lineEnd;
    if (!formatted[line]) {
      text += source.substr(modelLine.text.begin, end - modelLine.text.begin);
      continue;
    }
    if (layout.lines[line].dropped) continue;
    text += layout.lines[line].text;
    text += lineEndText(source, modelLine, options.lineEnds);
  }
  if (end < source.size()) text += source.substr(end);
  return text;
}

}  // namespace zolc::format
