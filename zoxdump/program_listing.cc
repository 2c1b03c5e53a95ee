// Listings of a decoded program. Expressions are rendered with an explicit
// task stack: compiled expressions can nest thousands of levels deep.
#include "zoxdump/program_listing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string_view>

#include "expressions/expression_table.h"
#include "program/program_writer.h"
#include "tools/common/indented_text.h"
#include "values/date_time_money.h"
#include "values/value.h"

namespace zolc::zoxdump {

using namespace program;

namespace {

// Members keep the order they are written in.
using Json = nlohmann::ordered_json;

// Text for a byte string: printable ASCII as it is, everything else escaped.
std::string quotedBytes(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    // Unsigned, so that a byte such as 0xE9 passes the range test below as 233 and prints as \xe9
    // rather than as a sign-extended number.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte >= 0x20 && byte < 0x7F) {
          out += c;
        } else {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02x", byte);
          out += escape;
        }
    }
  }
  return out + "\"";
}

// Bytes as UTF-8 for a JSON string: bytes above 127 are taken as the
// characters U+0080..U+00FF, so every byte survives and the text is valid.
std::string latin1AsUtf8(std::string_view bytes) {
  // The JSON library throws when it dumps a string that is not valid UTF-8, so text that may hold
  // raw bytes passes through here first.
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      // Two bytes carry the eight bits: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

std::string padded(std::string text, std::size_t width) {
  // Text already at or over the width is left whole, so a long value shifts its line's later
  // columns instead of being cut.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A name made of a letter and a number (V12, L166). Appended rather than
// written "V" + text: GCC 12 warns falsely (-Wrestrict) on that form.
std::string letterAndNumber(char letter, long long number) {
  std::string name(1, letter);
  name += std::to_string(number);
  return name;
}

std::string variableName(int number) { return letterAndNumber('V', number); }

std::uint16_t dayNumberOf(const VariableRecordImage& record) {
  // The low byte comes first: payload bytes 0x34, 0x12 give 0x1234, which is 4660.
  return static_cast<std::uint16_t>(record.payload[0] | (record.payload[1] << 8));
}

std::string moneyText(std::int32_t cents) {
  // Widened before the sign is dropped, because -2147483648 has no positive counterpart in 32
  // bits; it prints as -$21474836.48.
  const std::int64_t value = cents;
  const std::int64_t magnitude = value < 0 ? -value : value;
  char text[32];
  // The sign is written apart from the digits: for -5 cents the whole part is 0 and could not
  // carry it, yet the text must be -$0.05.
  std::snprintf(text, sizeof text, "%s$%lld.%02lld", value < 0 ? "-" : "",
                static_cast<long long>(magnitude / 100), static_cast<long long>(magnitude % 100));
  return text;
}

std::string timeText(std::int32_t seconds) {
  // Outside one day there is no clock time to show, so the raw count is printed. Within it 3725
  // becomes 01:02:05, and each field fits two digits.
  if (seconds < 0 || seconds >= 86400) return std::to_string(seconds) + " seconds";
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return text;
}

// The initial value as the listing shows it.
std::string valueText(const VariableRecordImage& record) {
  switch (static_cast<TypeCode>(record.typeCode)) {
    case TypeCode::Boolean:
      if (record.payload[0] == 0) return "FALSE";
      if (record.payload[0] == 1) return "TRUE";
      // A stored byte other than 0 or 1 is shown as its number, so the listing does not pass it
      // off as TRUE.
      return std::to_string(record.payload[0]);
    case TypeCode::Date: {
      const std::uint16_t day = dayNumberOf(record);
      return textFromDayNumber(day) + " (day " + std::to_string(day) + ")";
    }
    case TypeCode::Integer: return std::to_string(record.payloadNumber());
    case TypeCode::Money: return moneyText(record.payloadNumber());
    case TypeCode::Time: return timeText(record.payloadNumber());
    case TypeCode::String: return quotedBytes(record.text());
  }
  // Reached when the type code matches none of the cases; the record is still listed.
  return "?";
}

std::string shapeText(const VariableRecordImage& record) {
  // At most three bounds are read, even if the record claims more dimensions. Two bounds of 10 and
  // 5 give "(10,5)".
  const std::size_t dimensions = std::min<std::size_t>(record.dimensionCount, 3);
  if (dimensions == 0) return "scalar";
  std::string text = "(";
  for (std::size_t i = 0; i < dimensions; ++i) {
    if (i > 0) text += ",";
    text += std::to_string(record.bounds[i]);
  }
  return text + ")";
}

// A variable that stands for a literal: its value replaces V<number>.
std::optional<std::string> literalText(const ProgramImage& image, const ExpressionNode& node) {
  // Operands here are subscripts, and an element of an array is not replaced by a literal.
  if (!node.operands.empty()) return std::nullopt;
  const VariableRecordImage* record = image.findVariable(node.word);
  // An unknown number, an array, or a scalar without a non-default value keeps its V name. Of the
  // rest, only Integer and String are replaced: an Integer scalar V3 starting at 5 is rendered as
  // 5, while a Money scalar stays V3.
  if (record == nullptr || record->dimensionCount != 0 || !record->hasNonDefaultValue()) {
    return std::nullopt;
  }
  if (record->typeCode == static_cast<std::int16_t>(TypeCode::Integer)) {
    return std::to_string(record->payloadNumber());
  }
  if (record->isString()) return quotedBytes(record->text());
  return std::nullopt;
}

std::string_view operatorName(int row) { return expressionTable[static_cast<std::size_t>(row)].name; }

bool isTwoOperandOperator(const ExpressionNode& node) {
  // The kind is tested first, so the operand count is looked up only for operator nodes.
  return node.kind == NodeKind::Operator && operandCount(node.row) == 2;
}
bool isOneOperandOperator(const ExpressionNode& node) {
  return node.kind == NodeKind::Operator && operandCount(node.row) == 1;
}
int precedenceOf(const ExpressionNode& node) {
  // A larger number binds tighter, as needsParentheses uses it. The row indexes the table
  // unchecked, so callers pass operator nodes only.
  return expressionTable[static_cast<std::size_t>(node.row)].precedence;
}

// Writes one expression tree as text without recursion. Each visit appends what comes first
// straight to out_ and pushes what must follow as tasks, which are either literal text or further
// nodes. Text appended directly therefore comes before everything still on the stack.
class ExpressionRenderer {
 public:
  explicit ExpressionRenderer(const ProgramImage& image) : image_(image) {}

  std::string render(int root, bool reference) {
    // The previous result was moved out of out_, which leaves its content unspecified, so it is
    // cleared before use.
    out_.clear();
    tasks_.push_back(Task{root, false, reference, {}});
    while (!tasks_.empty()) {
      // The task is moved out and popped before the visit, because visit pushes to the same vector
      // and could reallocate it under a reference. A root of -1 counts as an empty text task and
      // renders as nothing.
      Task task = std::move(tasks_.back());
      tasks_.pop_back();
      if (task.node < 0) {
        out_ += task.text;
      } else {
        visit(task);
      }
    }
    return std::move(out_);
  }

 private:
  struct Task {
    int node = -1;  // -1: emit text
    bool parenthesize = false;
    // Set on the root task alone, since pushNode passes false. Subscripts of an assigned variable
    // can thus still appear as literals.
    bool reference = false;  // the head of a statement's variable argument
    std::string text;
  };

  const ExpressionNode& node(int index) const {
    return image_.nodes[static_cast<std::size_t>(index)];
  }

  // The pieces are pushed in reverse: the stack hands them out in order.
  void pushText(std::string text) { tasks_.push_back(Task{-1, false, false, std::move(text)}); }
  void pushNode(int index, bool parenthesize) {
    tasks_.push_back(Task{index, parenthesize, false, {}});
  }
  void pushList(const std::vector<int>& items, std::string_view separator) {
    // For items a, b, c this pushes c, separator, b, separator, a, which pops as a, b, c with the
    // separators between. Items need no parentheses because the separators and the caller's
    // brackets already delimit them.
    for (std::size_t i = items.size(); i-- > 0;) {
      pushNode(items[i], false);
      if (i > 0) pushText(std::string(separator));
    }
  }

  // Decides whether child must be bracketed inside parent for the text to show the tree's real
  // grouping. The right flag matters only between two-operand operators, where equal precedence is
  // ambiguous on the right side alone.
  bool needsParentheses(const ExpressionNode& parent, int child, bool right) const {
    const ExpressionNode& operand = node(child);
    if (operand.kind == NodeKind::Variable) {  // a negative literal: V1 - (-1)
      const std::optional<std::string> literal = literalText(image_, operand);
      // A string literal begins with its quote, so only a negative Integer can match here.
      return literal && literal->starts_with('-');
    }
    // A two-operand expression under a one-operand operator needs brackets, as in !(A & B); a
    // one-operand chain such as !!A reads unambiguously without them.
    if (isOneOperandOperator(parent)) return isTwoOperandOperator(operand);
    // One-operand operations inside two-operand ones are bracketed for the
    // reader: -A^2 is (-A)^2 and !A&B is (!A)&B in this language.
    if (isOneOperandOperator(operand)) return true;
    if (isTwoOperandOperator(operand)) {
      const int inner = precedenceOf(operand);
      const int outer = precedenceOf(parent);
      // With equal precedence, (A - B) - C is written A - B - C, but A - (B - C) keeps its
      // brackets, since dropping them would change the result.
      return right ? inner <= outer : inner < outer;  // equal binding groups from the left
    }
    // Function calls and value lists bring their own delimiters, and the remaining kinds are a
    // single token.
    return false;
  }

  void visit(const Task& task) {
    const ExpressionNode& current = node(task.node);
    if (task.parenthesize) {
      // The closing bracket is pushed before the node's own pieces, so it comes out after all of
      // them. It is also already queued when the literal case below returns early.
      out_ += '(';
      pushText(")");
    }
    switch (current.kind) {
      case NodeKind::Variable: {
        // A variable being assigned must show its name: for V3 starting at 5 the line has to read
        // "V3 = ..." and not "5 = ...".
        if (!task.reference) {
          if (const std::optional<std::string> literal = literalText(image_, current)) {
            out_ += *literal;
            return;
          }
        }
        out_ += variableName(current.word);
        if (!current.operands.empty()) {
          out_ += '(';
          pushText(")");
          pushList(current.operands, ", ");
        }
        return;
      }
      case NodeKind::Operator: {
        const std::string_view name = operatorName(current.row);
        if (current.operands.size() == 1) {
          out_ += name;
          pushNode(current.operands[0], needsParentheses(current, current.operands[0], false));
        } else {
          // Operand 1 is the right side and is pushed first, so for V1 + V2 the stack yields V1, "
          // + ", V2. A node that reaches this branch must hold two operands, as both are indexed
          // unchecked.
          pushNode(current.operands[1], needsParentheses(current, current.operands[1], true));
          pushText(" " + std::string(name) + " ");
          pushNode(current.operands[0], needsParentheses(current, current.operands[0], false));
        }
        return;
      }
      case NodeKind::Function:
        out_ += operatorName(current.row);  // the name ends with its "("
        pushText(")");
        pushList(current.operands, ", ");
        return;
      case NodeKind::Unknown: out_ += "#" + std::to_string(current.word); return;
      case NodeKind::Missing: out_ += "?"; return;
      case NodeKind::Values:
        out_ += '{';
        pushText("}");
        // Semicolons set the groups apart from the commas used for subscripts and function
        // arguments: {V1(1, 2); V4}.
        pushList(current.operands, "; ");
        return;
    }
  }

  // Held by reference, so the image must outlive the renderer.
  const ProgramImage& image_;
  std::vector<Task> tasks_;
  std::string out_;
};

bool isValidTarget(const ProgramImage& image, int target) {
  return image.isStatementStart(target);
}

std::string targetText(const ProgramImage& image, int target) {
  // A target that is not the start of a statement has no line to carry a label, so it is marked:
  // ?167 rather than L167.
  return letterAndNumber(isValidTarget(image, target) ? 'L' : '?', target);
}

std::string wordsText(const ProgramImage& image, std::size_t first, std::size_t end) {
  std::string text;
  // The end is exclusive and is also clipped to the code, so a range running past the last word
  // yields the words that exist.
  for (std::size_t i = first; i < end && i < image.code.size(); ++i) {
    if (i > first) text += ' ';
    text += std::to_string(image.code[i]);
  }
  return text;
}

Json wordsJson(const ProgramImage& image, std::size_t first, std::size_t end) {
  Json words = Json::array();
  for (std::size_t i = first; i < end && i < image.code.size(); ++i) words.push_back(image.code[i]);
  return words;
}

// Prints the problems in file order beside the parts they concern.
class ProblemCursor {
 public:
  // The problems must be sorted by offset: flushing stops at the first one not yet due, and the
  // cursor never goes back. Both references must outlive the cursor, which appends to the same
  // string as the listing.
  ProblemCursor(const std::vector<ProgramProblem>& problems, std::string& out)
      : problems_(problems), out_(out) {}
  void flushBefore(std::size_t offset) {
    // The limit is exclusive: with problems at 10 and 50, flushBefore(50) prints the first and
    // holds the second for the part starting at 50.
    while (next_ < problems_.size() && problems_[next_].offset < offset) {
      out_ += "  ! " + problems_[next_].line() + "\n";
      ++next_;
    }
  }
  // The largest size_t serves as a limit beyond the file's offsets.
  void flushAll() { flushBefore(static_cast<std::size_t>(-1)); }

 private:
  const std::vector<ProgramProblem>& problems_;
  std::string& out_;
  std::size_t next_ = 0;
};

std::set<int> labelPositions(const ProgramImage& image) {
  // A set, so a position that several statements jump to gets one label, and JSON lists the labels
  // in ascending order.
  std::set<int> positions;
  for (const Statement& statement : image.statements) {
    for (const Argument& argument : statement.arguments) {
      if (argument.kind == ArgumentKind::Target && isValidTarget(image, argument.target)) {
        positions.insert(argument.target);
      }
    }
  }
  return positions;
}

std::string_view argumentKindName(ArgumentKind kind) {
  switch (kind) {
    case ArgumentKind::Expression: return "expression";
    case ArgumentKind::Variable: return "variable";
    case ArgumentKind::Target: return "target";
  }
  return "";
}

}  // namespace

std::string renderExpression(const ProgramImage& image, int node, bool reference) {
  return ExpressionRenderer(image).render(node, reference);
}

// Assignments and conditionals have a fixed shape and need two arguments; at() throws if one is
// absent. Other routines share the general form: keyword, optional count, then arguments separated
// by commas. The entry pointer must not be null.
std::string renderStatement(const ProgramImage& image, const Statement& statement) {
  const StatementEntry& entry = *statement.entry;
  const std::string keyword(keywordWithoutBlank(entry));
  const auto argumentText = [&](const Argument& argument) {
    if (argument.kind == ArgumentKind::Target) return targetText(image, argument.target);
    // Only a Variable argument is rendered as a reference; an Expression argument may have its
    // root replaced by a literal.
    return renderExpression(image, argument.node, argument.kind == ArgumentKind::Variable);
  };
  switch (entry.routine) {
    case StatementRoutine::Assignment:
      return keyword + " " + argumentText(statement.arguments.at(0)) + " = " +
             argumentText(statement.arguments.at(1));
    case StatementRoutine::Conditional:
      // 11 continues at its target when the expression is false.
      return keyword + " NOT (" + argumentText(statement.arguments.at(0)) + ") GOTO " +
             argumentText(statement.arguments.at(1));
    default: {
      std::string text = keyword;
      // The count is printed only when the statement has one, giving a form such as "[2] V1, V2"
      // after the keyword.
      if (statement.count) text += " [" + std::to_string(*statement.count) + "]";
      for (std::size_t i = 0; i < statement.arguments.size(); ++i) {
        text += (i == 0 ? " " : ", ") + argumentText(statement.arguments[i]);
      }
      return text;
    }
  }
}

// Builds the text in file order. Around each part the cursor is flushed twice: up to the part's
// start, so earlier problems stand above it, and up to its end, so problems inside it stand
// directly below. Sections whose count or size is absent are left out.
std::string formatListing(const ProgramImage& image, const std::vector<ProgramProblem>& problems,
                          const ListingOptions& options) {
  std::string out;
  ProblemCursor cursor(problems, out);
  const bool headerValid = image.header == ProgramFileHeader;
  out += "header: " + quotedBytes(image.header) + (headerValid ? " valid\n" : " wrong\n");
  cursor.flushBefore(HeaderSize);

  if (image.variableCount) {
    out += "variables: " + std::to_string(*image.variableCount) + "\n";
    cursor.flushBefore(FirstRecordOffset);
    for (const VariableRecordImage& record : image.variables) {
      cursor.flushBefore(record.offset);
      // The widths fit the common case: V32767 takes six of the seven columns.
      out += "  " + padded(variableName(record.number), 7) + " " +
             padded(std::string(typeName(static_cast<TypeCode>(record.typeCode))), 8) + " " +
             padded(shapeText(record), 12) + " = " + valueText(record) + "\n";
      cursor.flushBefore(record.offset + record.size);
    }
  }

  if (image.codeSize) {
    cursor.flushBefore(image.codeSizeOffset);
    out += "code: " + std::to_string(*image.codeSize) + " bytes at offset " +
           std::to_string(image.codeOffset) + "\n";
    cursor.flushBefore(image.codeOffset);
    // Collected before the loop, because a jump further down may name a statement that is printed
    // earlier.
    const std::set<int> labels = labelPositions(image);
    for (const Statement& statement : image.statements) {
      cursor.flushBefore(image.wordOffset(statement.firstWord));
      if (labels.contains(statement.position())) {
        out += letterAndNumber('L', statement.position()) + ":\n";
      }
      // Even the longest int, 11 characters, fits: 2 + 11 + 2 and the terminator make 16.
      char position[16];
      std::snprintf(position, sizeof position, "  %5d  ", statement.position());
      out += position + renderStatement(image, statement);
      if (options.words) {
        out += "  ; " + wordsText(image, statement.firstWord, statement.endWord);
      }
      out += "\n";
      cursor.flushBefore(image.wordOffset(statement.endWord));
    }
  }
  // Prints what no part claimed, such as problems past the last statement or in a section that was
  // left out.
  cursor.flushAll();
  out += problems.empty() ? "check: valid\n"
                          : "check: invalid (" + std::to_string(problems.size()) +
                                (problems.size() == 1 ? " problem)\n" : " problems)\n");
  return out;
}

namespace {

// The listing is written member by member and element by element, each
// dumped on its own, so that it is never held whole: the text is the same as
// the whole tree's dump, ASCII only (every character above 127 as \u escape).
class JsonListingWriter {
 public:
  // Keeps a reference to the callback, which must outlive the writer. Calls to member and
  // arrayMember may come in any order, and finish comes last, once, to close the object.
  explicit JsonListingWriter(const std::function<void(std::string_view)>& out) : out_(out) {}

  void member(std::string_view key, const Json& value) {
    out_(memberStart(key) + dumpedAt(value, 1));
  }
  // An array member whose elements add(element) writes from elements(add).
  template <class Elements>
  void arrayMember(std::string_view key, Elements&& elements) {
    out_(memberStart(key));
    bool any = false;
    elements([&](const Json& element) {
      // The opening bracket is written with the first element, so an array that gets none can
      // still be written as "[]" on one line, as the library's own dump does.
      out_(std::string(any ? ",\n    " : "[\n    ") + dumpedAt(element, 2));
      any = true;
    });
    out_(any ? "\n  ]" : "[]");
  }
  void finish() { out_(members_ == 0 ? "{}\n" : "\n}\n"); }

 private:
  std::string memberStart(std::string_view key) {
    // The first member opens the object and later ones begin with a comma; the count also lets
    // finish tell an empty object from one to be closed.
    std::string start = members_++ == 0 ? "{\n  " : ",\n  ";
    start += Json(std::string(key)).dump(-1, ' ', true);
    start += ": ";
    return start;
  }
  // value as it stands depth levels deep in the whole tree's dump.
  static std::string dumpedAt(const Json& value, int depth) {
    // The first line stays unindented because it follows a key, or an indent that arrayMember has
    // already written; only the lines below it are shifted.
    return tools::indentedBelowFirstLine(value.dump(2, ' ', /*ensure_ascii=*/true), depth);
  }

  const std::function<void(std::string_view)>& out_;
  int members_ = 0;
};

// Describes one variable twice over: "value" holds the raw stored value for programs to use,
// "text" the same form that the listing prints.
Json variableJson(const VariableRecordImage& record) {
  Json object = {{"offset", record.offset},
                 {"number", record.number},
                 {"type", typeName(static_cast<TypeCode>(record.typeCode))},
                 {"typeCode", record.typeCode},
                 {"dimensionCount", record.dimensionCount}};
  Json bounds = Json::array();
  for (std::size_t i = 0; i < std::min<std::size_t>(record.dimensionCount, 3); ++i) {
    bounds.push_back(record.bounds[i]);
  }
  object["bounds"] = bounds;
  // Left out, not null, when the record yields no element count.
  if (const auto elements = record.elementCount()) object["elements"] = *elements;
  if (record.isString()) {
    object["length"] = record.textLength;
    object["value"] = latin1AsUtf8(record.text());
  } else {
    object["kindWord"] = record.kindWord;
    const bool isDate = record.typeCode == static_cast<std::int16_t>(TypeCode::Date);
    const bool isBoolean = record.typeCode == static_cast<std::int16_t>(TypeCode::Boolean);
    // The casts give the three branches one type. A date stays a day number and a Boolean its
    // byte, so a stored 2 appears as 2.
    object["value"] = isDate      ? static_cast<long long>(dayNumberOf(record))
                      : isBoolean ? static_cast<long long>(record.payload[0])
                                  : static_cast<long long>(record.payloadNumber());
  }
  object["text"] = latin1AsUtf8(valueText(record));
  return object;
}

// Mirrors one line of the listing and adds its parts. The fields of an argument depend on its
// kind: targets carry position, label and validity, while the others carry text and words.
Json statementJson(const ProgramImage& image, const Statement& statement) {
  Json object = {{"position", statement.position()},
                 {"offset", image.wordOffset(statement.firstWord)},
                 {"opcode", statement.opcode},
                 {"keyword", keywordWithoutBlank(*statement.entry)},
                 {"routine", routineName(statement.entry->routine)}};
  if (statement.count) object["count"] = *statement.count;
  object["words"] = wordsJson(image, statement.firstWord, statement.endWord);
  Json arguments = Json::array();
  for (const Argument& argument : statement.arguments) {
    Json item = {{"kind", argumentKindName(argument.kind)}};
    if (argument.kind == ArgumentKind::Target) {
      item["position"] = argument.target;
      item["label"] = targetText(image, argument.target);
      // Kept beside the label so that a reader need not infer a bad target from the "?" in its
      // name.
      item["valid"] = isValidTarget(image, argument.target);
    } else {
      item["text"] = latin1AsUtf8(renderExpression(image, argument.node, argument.kind == ArgumentKind::Variable));
      if (argument.kind == ArgumentKind::Variable) {
        // The node index must refer to an existing node here; its word is the number that follows
        // V in the text.
        item["number"] = image.nodes[static_cast<std::size_t>(argument.node)].word;
      }
      item["words"] = wordsJson(image, argument.firstWord, argument.endWord);
    }
    arguments.push_back(std::move(item));
  }
  object["arguments"] = std::move(arguments);
  // A string, not a JSON boolean; it appears on conditional statements only and says that the jump
  // is taken when the expression is false.
  if (statement.entry->routine == StatementRoutine::Conditional) object["jumpWhen"] = "false";
  object["text"] = latin1AsUtf8(renderStatement(image, statement));
  return object;
}

}  // namespace

// Hands the document to out in pieces as it goes, building one variable or statement at a time.
// The pieces are not complete JSON on their own; out must join them in the order received.
void writeJson(const ProgramImage& image, const std::vector<ProgramProblem>& problems,
               const std::function<void(std::string_view)>& out) {
  JsonListingWriter listing(out);
  listing.member("formatVersion", JsonFormatVersion);
  listing.member("size", image.fileSize);
  listing.member("header", {{"offset", 0},
                            {"text", latin1AsUtf8(image.header)},
                            {"valid", image.header == ProgramFileHeader}});
  // Both branches are made Json so they share a type. An absent count becomes null, so the key is
  // present either way.
  listing.member("variableCount", image.variableCount ? Json(*image.variableCount) : Json(nullptr));
  listing.arrayMember("variables", [&](const auto& add) {
    for (const VariableRecordImage& record : image.variables) add(variableJson(record));
  });
  listing.member("codeSizeOffset", image.codeSizeOffset);
  listing.member("codeSize", image.codeSize ? Json(*image.codeSize) : Json(nullptr));
  listing.member("codeOffset", image.codeOffset);
  listing.arrayMember("labels", [&](const auto& add) {
    for (const int position : labelPositions(image)) {
      add({{"name", letterAndNumber('L', position)}, {"position", position}});
    }
  });
  listing.arrayMember("statements", [&](const auto& add) {
    for (const Statement& statement : image.statements) add(statementJson(image, statement));
  });
  // Two separate answers: "complete" comes from the image, while "valid" is true only when the
  // problem list is empty.
  listing.member("complete", image.complete());
  listing.member("valid", problems.empty());
  listing.arrayMember("problems", [&](const auto& add) {
    for (const ProgramProblem& problem : problems) {
      add({{"offset", problem.offset}, {"message", latin1AsUtf8(problem.message)}});
    }
  });
  listing.finish();
}

// Joins the pieces of writeJson into one string, so here the whole text is held in memory.
std::string formatJson(const ProgramImage& image, const std::vector<ProgramProblem>& problems) {
  std::string text;
  writeJson(image, problems, [&text](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace zolc::zoxdump
