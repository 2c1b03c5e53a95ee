#include "format/script_layout.h"

#include <algorithm>
#include <array>
#include <optional>

#include "statements/statement_table.h"

namespace zolc::format {

namespace {

bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

char upperAscii(char byte) { return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte; }

// Only ASCII letters change: a byte above 127 is upper-cased by the country's
// table, which a formatter must not second-guess.
void appendInCase(std::string& out, std::string_view text, KeywordCase keywordCase) {
  const std::size_t start = out.size();
  out += text;
  if (keywordCase == KeywordCase::AsWritten) return;
  const char from = keywordCase == KeywordCase::Upper ? 'a' : 'A';
  for (std::size_t at = start; at < out.size(); ++at) {
    // 'a' - 'A' is the same distance both ways; ASCII letters only.
    if (static_cast<unsigned char>(out[at] - from) < 26) out[at] = static_cast<char>(out[at] ^ 0x20);
  }
}

// A run of blanks inside a keyword of two words becomes one blank.
void appendKeyword(std::string& out, std::string_view written, KeywordCase keywordCase) {
  std::size_t blank = 0;
  while (blank < written.size() && !isBlank(written[blank])) ++blank;
  appendInCase(out, written.substr(0, blank), keywordCase);
  if (blank == written.size()) return;
  std::size_t second = blank;
  while (second < written.size() && isBlank(written[second])) ++second;
  out += ' ';
  appendInCase(out, written.substr(second), keywordCase);
}

// Whether two spellings of a name differ only in the case of ASCII letters
// and in blanks, which the compiler reads alike.
bool sameName(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    while (i < a.size() && isBlank(a[i])) ++i;
    while (j < b.size() && isBlank(b[j])) ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (upperAscii(a[i]) != upperAscii(b[j])) return false;
    ++i;
    ++j;
  }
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

// How an atom is written.
enum class Spelling : std::uint8_t {
  AsWritten,
  Keyword,  // a statement keyword: blanks folded, in the keywords' case
  Name,     // a name of the model (its index in atom.name)
};

// A stretch of the statement that the model names, written as one token.
struct Atom {
  SourceSpan span;
  TokenKind kind = TokenKind::Operand;
  Spelling spelling = Spelling::AsWritten;
  std::uint32_t name = NoModelIndex;
};

// What a byte is to the tokenizer of a statement.
enum class ByteClass : std::uint8_t { Word, Blank, Quote, Open, Close, Comma, Operator };

constexpr std::array<ByteClass, 256> byteClasses() {
  std::array<ByteClass, 256> classes{};
  classes[' '] = classes['\t'] = ByteClass::Blank;
  classes['"'] = ByteClass::Quote;
  classes['('] = classes['['] = classes['{'] = ByteClass::Open;
  classes[')'] = classes[']'] = classes['}'] = ByteClass::Close;
  classes[','] = ByteClass::Comma;
  for (char byte : std::string_view("+-*/%^=!<>&|")) classes[static_cast<unsigned char>(byte)] = ByteClass::Operator;
  return classes;
}
constexpr std::array<ByteClass, 256> ByteClasses = byteClasses();

ByteClass classOf(char byte) { return ByteClasses[static_cast<unsigned char>(byte)]; }

// The length of the operator at text[at]: == != <> >< <= =< >= => && || take two bytes.
std::size_t operatorLength(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size()) return 1;
  const char first = text[at];
  const char second = text[at + 1];
  switch (first) {
    case '=': return second == '=' || second == '<' || second == '>' ? 2 : 1;
    case '!': return second == '=' ? 2 : 1;
    case '<': return second == '>' || second == '=' ? 2 : 1;
    case '>': return second == '<' || second == '=' ? 2 : 1;
    case '&': return second == '&' ? 2 : 1;
    case '|': return second == '|' ? 2 : 1;
    default: return 1;
  }
}

// The words that join a statement's pieces: after THEN, DO or ELSE a
// statement follows, after TO and STEP a value.
bool isJoiningWord(std::string_view word) {
  static constexpr std::string_view JoiningWords[] = {"THEN", "DO", "TO", "STEP"};
  for (std::string_view joining : JoiningWords) {
    if (word.size() == joining.size() &&
        std::equal(word.begin(), word.end(), joining.begin(), [](char a, char b) { return upperAscii(a) == b; })) {
      return true;
    }
  }
  return false;
}

bool isDeclaration(const ModelStatement& statement) {
  return statement.form == StatementForm::Keyword && statement.row >= 0 &&
         static_cast<std::size_t>(statement.row) < statementTable.size() &&
         statementTable[static_cast<std::size_t>(statement.row)].routine == StatementRoutine::Declaration;
}

// The token last written, for the spacing of the next.
struct Previous {
  bool exists = false;
  TokenKind kind = TokenKind::Operand;
  bool unary = false;
};

// One blank around a binary operator and after a comma, none inside
// parentheses or after a sign; between words, as written.
bool blankBetween(const Previous& previous, TokenKind next, bool writtenBlank) {
  if (!previous.exists) return false;
  if (next == TokenKind::Comma || next == TokenKind::Close) return false;
  if (previous.kind == TokenKind::Open) return false;
  if (previous.kind == TokenKind::Comma) return true;
  if (previous.kind == TokenKind::Operator) return !previous.unary;
  if (next == TokenKind::Operator) return true;
  if (next == TokenKind::Open) return writtenBlank;
  if (previous.kind == TokenKind::Close) return true;
  return writtenBlank;
}

// Formats the code of one line at a time; its lists are kept between lines
// so that a line costs no allocation of its own.
class LineFormatter {
 public:
  LineFormatter(std::string_view source, const ScriptModel& model, const FormatOptions& options)
      : source_(source), model_(model), options_(options) {}

  // Appends the code of line, [begin, end) of the source, formatted.
  void appendCode(std::string& out, std::uint32_t line, std::uint32_t begin, std::uint32_t end) {
    const auto [first, last] = model_.statementsOfLine(line);
    if (first == last) {
      out += source_.substr(begin, end - begin);
      return;
    }
    if (model_.statements[first].form == StatementForm::Label) {
      appendLabelLine(out, first, begin, end);
      return;
    }
    collectAtoms(first, last, begin, end);
    appendTokens(out, begin, end);
  }

 private:
  std::string_view text(SourceSpan span) const { return source_.substr(span.begin, span.size()); }

  void collectAtoms(std::uint32_t first, std::uint32_t last, std::uint32_t begin, std::uint32_t end) {
    atoms_.clear();
    firstStatement_ = first;
    lastStatement_ = last;
    for (std::uint32_t index = first; index < last; ++index) {
      const ModelStatement& statement = model_.statements[index];
      if (!statement.keyword.empty()) atoms_.push_back(Atom{statement.keyword, TokenKind::Keyword, Spelling::Keyword});
      if (!isDeclaration(statement)) continue;
      // The bounds of a declaration take no blanks: each declared name with
      // its bounds is one atom, and a declaration whose names the model does
      // not list stays as written after its keyword.
      if (statement.pieceCount == 0 && !statement.keyword.empty() && statement.keyword.end <= end) {
        std::uint32_t restBegin = statement.keyword.end;
        while (restBegin < end && isBlank(source_[restBegin])) ++restBegin;
        atoms_.push_back(Atom{SourceSpan{restBegin, end}});
        continue;
      }
      for (std::uint32_t piece = statement.firstPiece; piece < piecesEnd(statement); ++piece) {
        if (model_.pieces[piece].kind == PieceKind::Declared) atoms_.push_back(Atom{model_.pieces[piece].span});
      }
    }
    // Lines come in source order, and so do names: a cursor finds a line's first one.
    while (nameCursor_ < model_.names.size() && model_.names[nameCursor_].span.begin < begin) ++nameCursor_;
    for (std::uint32_t index = nameCursor_; index < model_.names.size(); ++index) {
      const ModelName& name = model_.names[index];
      if (name.span.begin >= end) break;
      atoms_.push_back(Atom{name.span, TokenKind::Operand, Spelling::Name, index});
    }
    // Sorted stably (an insertion sort: a line has a few atoms, nearly in
    // order, and it allocates nothing): of two atoms that start together the
    // one listed first (a declared piece before its name) wins, and an atom
    // that overlaps an earlier one gives way to it.
    for (std::size_t index = 1; index < atoms_.size(); ++index) {
      for (std::size_t at = index; at > 0 && atoms_[at].span.begin < atoms_[at - 1].span.begin; --at) {
        std::swap(atoms_[at], atoms_[at - 1]);
      }
    }
    std::size_t kept = 0;
    for (const Atom& atom : atoms_) {
      if (atom.span.begin < begin || atom.span.end > end || atom.span.empty()) continue;
      if (kept > 0 && atom.span.begin < atoms_[kept - 1].span.end) continue;
      atoms_[kept++] = atom;
    }
    atoms_.resize(kept);
  }

  std::uint32_t piecesEnd(const ModelStatement& statement) const {
    return std::min<std::uint32_t>(statement.firstPiece + statement.pieceCount,
                                   static_cast<std::uint32_t>(model_.pieces.size()));
  }

  // Whether the offset lies in an argument piece of the line's statements.
  bool insidePiece(std::uint32_t offset) const {
    for (std::uint32_t index = firstStatement_; index < lastStatement_; ++index) {
      const ModelStatement& statement = model_.statements[index];
      for (std::uint32_t piece = statement.firstPiece; piece < piecesEnd(statement); ++piece) {
        if (model_.pieces[piece].span.contains(offset)) return true;
      }
    }
    return false;
  }

  void appendAtom(std::string& out, const Atom& atom) const {
    switch (atom.spelling) {
      case Spelling::AsWritten: out += text(atom.span); return;
      case Spelling::Keyword: appendKeyword(out, text(atom.span), options_.keywordCase); return;
      case Spelling::Name: appendName(out, model_.names[atom.name]); return;
    }
  }

  // Writes the tokens of [begin, end) with the spacing rules, deciding the
  // blank before each token from the one before it.
  void appendTokens(std::string& out, std::uint32_t begin, std::uint32_t end) {
    Previous previous;
    bool writtenBlank = false;
    auto nextAtom = atoms_.begin();
    const auto write = [&](TokenKind kind, bool unary) {
      if (blankBetween(previous, kind, writtenBlank)) out += ' ';
      previous = Previous{true, kind, unary};
      writtenBlank = false;
    };
    std::uint32_t at = begin;
    while (at < end) {
      const char byte = source_[at];
      if (nextAtom != atoms_.end() && nextAtom->span.begin == at) {
        write(nextAtom->kind, false);
        appendAtom(out, *nextAtom);
        at = nextAtom->span.end;
        ++nextAtom;
        continue;
      }
      switch (classOf(byte)) {
        case ByteClass::Blank:
          writtenBlank = true;
          ++at;
          break;
        case ByteClass::Quote: {
          // A quoted text runs to its closing quote, or to the end of the code.
          std::uint32_t close = at + 1;
          while (close < end && source_[close] != '"') ++close;
          const std::uint32_t stop = close < end ? close + 1 : end;
          write(TokenKind::Operand, false);
          out += source_.substr(at, stop - at);
          at = stop;
          break;
        }
        case ByteClass::Open:
        case ByteClass::Close:
        case ByteClass::Comma:
          write(classOf(byte) == ByteClass::Comma  ? TokenKind::Comma
                : classOf(byte) == ByteClass::Open ? TokenKind::Open
                                                   : TokenKind::Close,
                false);
          out += byte;
          ++at;
          break;
        case ByteClass::Operator: {
          const std::size_t length = operatorLength(source_.substr(0, end), at);
          const bool sign = length == 1 && (byte == '+' || byte == '-');
          const bool afterOperand = previous.exists && (previous.kind == TokenKind::Operand || previous.kind == TokenKind::Close);
          write(TokenKind::Operator, byte == '!' || (sign && !afterOperand));
          out += source_.substr(at, length);
          at += static_cast<std::uint32_t>(length);
          break;
        }
        case ByteClass::Word: {
          // A number, a literal, a name the model does not list.
          const std::uint32_t limit = nextAtom != atoms_.end() ? std::min(nextAtom->span.begin, end) : end;
          std::uint32_t stop = at + 1;
          // The sign of a money amount ($-5.00) belongs to it.
          if (byte == '$' && stop < limit && (source_[stop] == '+' || source_[stop] == '-')) ++stop;
          while (stop < limit && classOf(source_[stop]) == ByteClass::Word) ++stop;
          const std::string_view word = source_.substr(at, stop - at);
          const bool joining = isJoiningWord(word) && !insidePiece(at);
          write(joining ? TokenKind::Keyword : TokenKind::Operand, false);
          if (joining) {
            appendInCase(out, word, options_.keywordCase);
          } else {
            out += word;
          }
          at = stop;
          break;
        }
      }
      while (nextAtom != atoms_.end() && nextAtom->span.begin < at) ++nextAtom;
    }
  }

  // A label line is its name: kept as written, blanks and all, but for the
  // spelling of its definition.
  void appendLabelLine(std::string& out, std::uint32_t statement, std::uint32_t begin, std::uint32_t end) const {
    if (options_.names == NameSpelling::AsDeclared) {
      for (std::uint32_t index = firstNameFrom(begin); index < model_.names.size(); ++index) {
        const ModelName& name = model_.names[index];
        if (name.span.begin >= end) break;
        if (name.statement != statement || name.role != NameRole::LabelDefinition || name.span.end > end) continue;
        out += source_.substr(begin, name.span.begin - begin);
        appendName(out, name);
        out += source_.substr(name.span.end, end - name.span.end);
        return;
      }
    }
    out += source_.substr(begin, end - begin);
  }

  std::uint32_t firstNameFrom(std::uint32_t offset) const {
    const auto found = std::partition_point(model_.names.begin(), model_.names.end(),
                                            [offset](const ModelName& name) { return name.span.begin < offset; });
    return static_cast<std::uint32_t>(found - model_.names.begin());
  }

  // How a name is written: functions and constants in the keywords' case,
  // variables and labels as written or as declared.
  void appendName(std::string& out, const ModelName& name) const {
    const std::string_view written = text(name.span);
    if (name.role == NameRole::Function || name.role == NameRole::Constant) {
      appendInCase(out, written, options_.keywordCase);
      return;
    }
    if (options_.names == NameSpelling::AsDeclared) {
      const std::optional<SourceSpan> declaration = declarationOf(name);
      if (declaration && sameName(written, text(*declaration))) {
        out += text(*declaration);
        return;
      }
    }
    out += written;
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
  std::vector<Atom> atoms_;
  std::uint32_t firstStatement_ = 0;  // the statements of the line being formatted
  std::uint32_t lastStatement_ = 0;
  std::uint32_t nameCursor_ = 0;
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

void appendIndentation(std::string& out, int depth, const FormatOptions& options) {
  if (options.indentStyle == IndentStyle::Tabs) {
    out.append(static_cast<std::size_t>(depth), '\t');
  } else {
    out.append(static_cast<std::size_t>(depth) * static_cast<std::size_t>(options.indentWidth), ' ');
  }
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
  layout.text.reserve(source.size() + source.size() / 2);
  const std::vector<int> depths = indentDepths(model);
  LineFormatter formatter(source, model, options);
  std::string& text = layout.text;
  for (std::uint32_t line = 0; line < model.lines.size(); ++line) {
    const ModelLine& modelLine = model.lines[line];
    LineLayout& laidOut = layout.lines[line];
    laidOut.begin = static_cast<std::uint32_t>(text.size());
    std::uint32_t begin = modelLine.text.begin;
    while (begin < modelLine.text.end && isBlank(source[begin])) ++begin;
    const std::uint32_t commentBegin = modelLine.comment.empty() ? modelLine.text.end : modelLine.comment.begin;
    std::uint32_t codeEnd = std::max(begin, commentBegin);
    // The blanks at the end of a quoted text left open are the text's own.
    if (codeEnd > begin && isBlank(source[codeEnd - 1]) && !endsInsideQuotes(source.substr(begin, codeEnd - begin))) {
      while (codeEnd > begin && isBlank(source[codeEnd - 1])) --codeEnd;
    }
    if (begin >= modelLine.text.end) {
      // Nothing but blanks.
      if (!options.trimTrailingBlanks) text += source.substr(modelLine.text.begin, modelLine.text.size());
      laidOut.end = static_cast<std::uint32_t>(text.size());
      continue;
    }
    appendIndentation(text, depths[line], options);
    if (begin < codeEnd) formatter.appendCode(text, line, begin, codeEnd);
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
    laidOut.end = static_cast<std::uint32_t>(text.size());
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
  if (layout.lineText(line) != source.substr(modelLine.text.begin, modelLine.text.size())) return true;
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
    text += layout.lineText(line);
    text += lineEndText(source, modelLine, options.lineEnds);
  }
  if (end < source.size()) text += source.substr(end);
  return text;
}

}  // namespace zolc::format
