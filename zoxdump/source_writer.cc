/*
 * Turns recovered lines and chosen names back into source text. Writer::run goes through the lines
 * in order and writes, for each, a label if one belongs there, the declarations due before it,
 * then its own text. That text comes from lineBody by way of lineText: leading conditions first,
 * then a block word, a FOR or a plain statement. A piece with no source form comes back as nullopt
 * up to run, which records the first failure and goes on with the next line. The label map is
 * filled before any line is written, because a jump may name a label further down.
 */
#include "zoxdump/source_writer.h"

#include <algorithm>
#include <map>
#include <span>

#include "source/source_passes.h"
#include "values/value.h"
#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "statements/statement_table.h"
#include "zoxdump/counted_loop_pieces.h"
#include "zoxdump/expression_printer.h"

namespace zolc::zoxdump {

using namespace program;

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr int IndentWidth = 2;

// Statement arguments that take flags, with the predefined constants that
// name their values: a literal there is written as the constant of its
// value, which is the same hidden constant (GRAPH + LANG + SEC for 1 + 4 + 2).
struct FlagArgument {
  std::string_view keyword;
  std::size_t argument;  // 0-based
  std::span<const std::string_view> constants;
};

// Order within a list matters only if two constants share a value: flagSpellings takes the first
// that matches.
constexpr std::string_view DisplayFileFlags[] = {"GRAPH", "SEC", "LANG"};
constexpr std::string_view DisplayTextFlags[] = {"DEFS", "NEWLINE", "LFBEFORE", "LFAFTER",
                                                 "BELL", "LOGIT", "LOGITLEFT"};
constexpr std::string_view DisplayStartFlags[] = {"NC", "FNS", "FCL"};
constexpr std::string_view InputFlags[] = {
    "DEFS", "ECHODOTS", "FIELDLEN", "GUIDE", "UPCASE", "STACKED", "ERASELINE", "NEWLINE", "LFBEFORE",
    "LFAFTER", "WORDWRAP", "NOCLEAR", "BELL", "HIGHASCII", "AUTO", "YESNO", "LOGIT", "LOGITLEFT"};
constexpr std::string_view AccessFlags[] = {"O_RD", "O_WR", "O_RW"};
constexpr std::string_view ShareFlags[] = {"S_DN", "S_DR", "S_DW", "S_DB"};
constexpr std::string_view ConferenceFlags[] = {"F_REG", "F_EXP", "F_SEL", "F_SYS", "F_MW"};

// A row applies when keyword and argument index both match, so FOPEN has two rows: index 2 is its
// third argument, index 3 its fourth.
constexpr FlagArgument FlagArguments[] = {
    {"DISPFILE", 1, DisplayFileFlags},  {"DISPTEXT", 1, DisplayTextFlags},
    {"STARTDISP", 0, DisplayStartFlags}, {"FOPEN", 2, AccessFlags},
    {"FOPEN", 3, ShareFlags},           {"FCREATE", 2, AccessFlags},
    {"FCREATE", 3, ShareFlags},         {"FAPPEND", 2, AccessFlags},
    {"FAPPEND", 3, ShareFlags},         {"CONFFLAG", 1, ConferenceFlags},
    {"CONFUNFLAG", 1, ConferenceFlags}, {"INPUTSTR", 5, InputFlags},
    {"PROMPTSTR", 4, InputFlags},
};

// The value of a predefined constant named in the tables above.
std::int32_t constantValue(std::string_view name) {
  // findConstant counts from 1 and gives 0 for an unknown name, hence the - 1. A name added to the
  // tables above must be a predefined constant, or the index falls outside the table.
  return predefinedConstants[static_cast<std::size_t>(findConstant(name) - 1)].value;
}

// Good for one run only, since the result is moved out at its end. The four objects passed in are
// held by reference and must outlive the writer.
class Writer {
 public:
  Writer(const ProgramImage& image, const RecoveredStructure& structure,
         const VariableNaming& naming, CountedLoopReadings& readings)
      : image_(image), structure_(structure), naming_(naming), readings_(readings) {}

  WrittenSource run() {
    int number = 0;
    // The set is ordered, so labels are numbered by code position: targets 34 and 62 become L1 and
    // L2.
    for (const int target : structure_.labelTargets) {
      labels_[target] = std::string("L") + std::to_string(++number);
    }
    // A copy, because placed labels are erased from it while labels_ must stay whole for jumps
    // written later, backward ones included.
    std::map<int, std::string> unplaced = labels_;
    for (std::size_t li = 0; li < structure_.lines.size(); ++li) {
      const StructuredLine& line = structure_.lines[li];
      // A label can stand only where a line begins. A target at any other position stays in
      // unplaced and is written after the last line.
      const auto label = unplaced.find(position(line.first));
      if (label != unplaced.end()) {
        if (!result_.text.empty()) emit("", std::nullopt);  // a label starts a paragraph
        emit(":" + label->second, std::nullopt);
        unplaced.erase(label);
      }
      // declarationsBefore needs one entry more than there are lines: entry li goes above line li,
      // the last one below the final line.
      declare(naming_.declarationsBefore[li], line.depth);
      const std::optional<std::string> text = lineText(line);
      if (!text) {
        // Only the first failure is kept, since later ones find complete already false. The line
        // itself is left out of the text, but its label and declarations have been written.
        if (result_.complete) {
          result_.complete = false;
          result_.failure = "a statement at code position " +
                            std::to_string(position(line.first)) + " has no source form";
          result_.failedLine = li;
        }
        continue;
      }
      // Unlike a line without a source form, one that is too long is still written. lineText does
      // not know the line's index, so it is recorded here.
      if (result_.tooLong && !result_.failedLine) result_.failedLine = li;
      emit(*text, li);
    }
    declare(naming_.declarationsBefore.back(), 0);
    for (const auto& [target, name] : unplaced) emit(":" + name, std::nullopt);
    return std::move(result_);
  }

 private:
  // Code positions count bytes, two to a word. An index past the last statement gives the end of
  // the code: 10 words give 20.
  int position(std::size_t index) const {
    if (index >= image_.statements.size()) return static_cast<int>(image_.code.size() * 2);
    return image_.statements[index].position();
  }

  // Adds exactly one entry to recoveredLine per written line, which keeps the two in step. The
  // text must therefore hold no line end of its own.
  void emit(const std::string& text, std::optional<std::size_t> recovered) {
    result_.text += text;
    result_.text += LineEnd;
    result_.recoveredLine.push_back(recovered);
  }

  // Writes the variables in the order given and never sorts them by type, since that order carries
  // their numbering. INTEGER, INTEGER, STRING, INTEGER takes three lines, not two.
  void declare(const std::vector<int>& numbers, int depth) {
    std::size_t i = 0;
    while (i < numbers.size()) {
      const VariableRecordImage& first = *image_.findVariable(numbers[i]);
      const std::string keyword = declarationKeyword(first);
      std::string text = indent(depth) + keyword + " ";
      bool any = false;
      // Consecutive variables of one type share a line, in their order.
      while (i < numbers.size()) {
        const VariableRecordImage& record = *image_.findVariable(numbers[i]);
        if (declarationKeyword(record) != keyword) break;
        const std::string item = declaredShape(*naming_.operands.text(numbers[i]), record);
        // The 2 stands for the comma and blank. The first item is taken whatever its length, so
        // each round of the outer loop moves i on and the loop ends.
        if (any && text.size() + item.size() + 2 > LineBufferSize) break;
        text += (any ? ", " : "") + item;
        any = true;
        ++i;
      }
      emit(text, std::nullopt);
    }
  }

  static std::string indent(int depth) {
    return std::string(static_cast<std::size_t>(depth > 0 ? depth : 0) * IndentWidth, ' ');
  }

  // The line in the readable style; where that passes the line length,
  // without indentation and optional blanks.
  std::optional<std::string> lineText(const StructuredLine& line) {
    // The length test includes the indentation, so a deeply nested line may turn compact although
    // its text alone would fit.
    std::optional<std::string> text = lineBody(line, PrintStyle{true});
    if (!text) return std::nullopt;
    std::string indented = indent(line.depth) + *text;
    if (indented.size() <= LineBufferSize) return indented;
    text = lineBody(line, PrintStyle{false});
    // The text is returned even when it is too long. Testing complete keeps an earlier failure
    // from being overwritten.
    if (text && text->size() > LineBufferSize && result_.complete) {
      result_.complete = false;
      result_.tooLong = true;
      result_.failure = std::string("the line at code position ") + std::to_string(position(line.first)) +
                        std::string(" needs more than ") + std::to_string(LineBufferSize) + " characters";
    }
    return text;
  }

  std::optional<std::string> expression(const Argument& argument, const PrintStyle& style,
                                        bool withoutFinalNot = false,
                                        const LiteralSpellings* spellings = nullptr) {
    return printExpression(image_, argument.node, naming_.operands, style, withoutFinalNot,
                           spellings);
  }

  // The INTEGER value of a node that is a literal, or nullopt.
  std::optional<std::int32_t> literalValue(int node) const {
    // Three things must hold: a variable node, no subscripts, and a number that the naming made a
    // literal. A declared variable whose stored value is 0 therefore gives nullopt.
    const ExpressionNode& n = image_.nodes[static_cast<std::size_t>(node)];
    if (n.kind != NodeKind::Variable || !n.operands.empty() || !naming_.operands.literal(n.word)) {
      return std::nullopt;
    }
    const VariableRecordImage* record = image_.findVariable(n.word);
    if (record == nullptr || record->isString()) return std::nullopt;
    return record->payloadNumber();
  }

  // TRUE or FALSE for the literal 1 or 0 a BOOLEAN is set to.
  LiteralSpellings booleanSpellings(const Statement& assignment) const {
    const ExpressionNode& target = image_.nodes[static_cast<std::size_t>(assignment.arguments[0].node)];
    const VariableRecordImage* record = image_.findVariable(target.word);
    const int value = assignment.arguments[1].node;
    // With V4 = 1 as a literal, setting a BOOLEAN to it gives the map {4: TRUE}. For any other
    // target or value the map is empty and the value is printed as it is.
    const std::optional<std::int32_t> number = literalValue(value);
    if (record == nullptr || record->typeCode != static_cast<std::int16_t>(TypeCode::Boolean) ||
        !number || (*number != 0 && *number != 1)) {
      return {};
    }
    return {{image_.nodes[static_cast<std::size_t>(value)].word, *number == 1 ? "TRUE" : "FALSE"}};
  }

  // The constants for a flag argument made of literals joined by + or |.
  LiteralSpellings flagSpellings(std::string_view keyword, std::size_t index, int root) const {
    const auto flags = std::find_if(std::begin(FlagArguments), std::end(FlagArguments),
                                    [&](const FlagArgument& flag) {
                                      return flag.keyword == keyword && flag.argument == index;
                                    });
    if (flags == std::end(FlagArguments)) return {};
    LiteralSpellings spellings;
    // Walks down through + and | to the leaves. The order of the visits does not matter, as the
    // result is keyed by variable number.
    std::vector<int> pending{root};
    while (!pending.empty()) {
      const int node = pending.back();
      pending.pop_back();
      const ExpressionNode& n = image_.nodes[static_cast<std::size_t>(node)];
      if (n.kind == NodeKind::Operator && n.operands.size() == 2 &&
          (operatorSpelling(n.row) == "+" || operatorSpelling(n.row) == "|")) {
        pending.insert(pending.end(), n.operands.begin(), n.operands.end());
        continue;
      }
      const std::optional<std::int32_t> value = literalValue(node);
      // All or nothing: one leaf that is not a literal, or has no constant in the list, drops the
      // spellings already found. In 1 + X the 1 stays a number.
      if (!value) return {};
      const auto constant = std::find_if(flags->constants.begin(), flags->constants.end(),
                                         [&](std::string_view name) { return constantValue(name) == *value; });
      if (constant == flags->constants.end()) return {};
      spellings[n.word] = std::string(*constant);
    }
    return spellings;
  }

  // Builds the line without indentation. nullopt from any part makes the whole line fail, so no
  // half line is written.
  std::optional<std::string> lineBody(const StructuredLine& line, const PrintStyle& style) {
    std::string text;
    for (const LinePrefix& prefix : line.prefixes) {
      // The condition is printed whole here: a prefix is a plain conditional jump, without the NOT
      // that the compiler adds for a block.
      const std::optional<std::string> condition =
          expression(image_.statements[prefix.statement].arguments.front(), style);
      if (!condition) return std::nullopt;
      // The text after a condition is normalised on its own: no blank needed.
      text += (prefix.loop ? "WHILE (" : "IF (") + *condition + (style.spaced ? ") " : ")");
    }
    // For block openers, whose generated condition ends in an added NOT. Without the true it would
    // be printed too, and IF (A > 1) THEN would come out as its opposite.
    const auto condition = [&](std::size_t index) {
      return expression(image_.statements[index].arguments.front(), style, true);
    };
    std::optional<std::string> core;
    switch (line.kind) {
      case LineKind::Plain: core = statementText(image_.statements[line.core], style); break;
      // An empty string, not nullopt: the line is valid and consists of its conditions alone.
      case LineKind::Empty: core = ""; break;
      case LineKind::IfOpen:
        if (const auto c = condition(line.core)) core = "IF (" + *c + ") THEN";
        break;
      case LineKind::ElseIf:
        // The first statement of the core is the jump that ends the branch before, so the
        // condition is in the second.
        if (const auto c = condition(line.core + 1)) core = "ELSEIF (" + *c + ") THEN";
        break;
      case LineKind::Else: core = "ELSE"; break;
      case LineKind::EndIf: core = "ENDIF"; break;
      case LineKind::WhileOpen:
        if (const auto c = condition(line.core)) core = "WHILE (" + *c + ") DO";
        break;
      case LineKind::EndWhile: core = "ENDWHILE"; break;
      case LineKind::ForOpen: core = countedLoopText(line, style); break;
      // The core starts with the increment LET v=v+s, whose first argument is the loop variable.
      case LineKind::Next: {
        // NEXT ignores what follows it; the loop variable says which FOR it closes.
        const std::optional<std::string> variable = printReference(
            image_, image_.statements[line.core].arguments.front().node, naming_.operands, style);
        core = variable ? "NEXT " + *variable : "NEXT";
        break;
      }
    }
    if (!core) return std::nullopt;
    // With an Empty core the blank after the last condition is left over, so the loop below turns
    // "IF (A) " into "IF (A)".
    text += *core;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // FOR v = a TO b [STEP s], with pieces whose generated texts give the words.
  std::optional<std::string> countedLoopText(const StructuredLine& line, const PrintStyle& style) {
    // The step is not in the FOR's own statements but in the increment its NEXT writes, so
    // line.increment must point there.
    const std::optional<CountedLoopParts> parts =
        countedLoopParts(image_, line.core, line.increment);
    if (!parts) return std::nullopt;
    const std::optional<CountedLoopTexts> texts =
        countedLoopTexts(image_, *parts, naming_.operands, style, readings_);
    if (!texts) return std::nullopt;
    std::string text = "FOR " + texts->variable + " = " + texts->start + " TO " + texts->limit;
    // STEP is left out where the texts say it need not be written, giving FOR I = 1 TO 10.
    if (texts->stepWritten) text += " STEP " + texts->step;
    return text;
  }

  std::optional<std::string> statementText(const Statement& statement, const PrintStyle& style) {
    const StatementEntry& entry = *statement.entry;
    const std::string keyword(keywordWithoutBlank(entry));
    const auto argumentText = [&](const Argument& argument) -> std::optional<std::string> {
      if (argument.kind == ArgumentKind::Variable) {
        return printReference(image_, argument.node, naming_.operands, style);
      }
      return expression(argument, style);
    };
    switch (entry.routine) {
      case StatementRoutine::Assignment: {
        // A target such as V(A = 1) holds an "=" of its own, which would be taken for the
        // separator; the assignment then has no source form.
        const std::optional<std::string> target = argumentText(statement.arguments[0]);
        const LiteralSpellings spellings = booleanSpellings(statement);
        const std::optional<std::string> value = expression(statement.arguments[1], style, false, &spellings);
        // The first "=" of the line separates target and value.
        if (!target || !value || target->find('=') != std::string::npos) return std::nullopt;
        return *target + (style.spaced ? " = " : "=") + *value;
      }
      case StatementRoutine::JumpToLabel: {
        // Looks in the full map, so a label already placed is found as well. A target without a
        // label makes the statement fail.
        const auto label = labels_.find(statement.arguments.front().target);
        if (label == labels_.end()) return std::nullopt;
        return keyword + " " + label->second;
      }
      case StatementRoutine::ExpressionArguments:
      case StatementRoutine::ResultVariableArguments:
      case StatementRoutine::VariableArguments: {
        std::string text = keyword;
        for (std::size_t i = 0; i < statement.arguments.size(); ++i) {
          const Argument& item = statement.arguments[i];
          const LiteralSpellings spellings =
              item.kind == ArgumentKind::Expression ? flagSpellings(keyword, i, item.node) : LiteralSpellings{};
          const std::optional<std::string> argument =
              item.kind == ArgumentKind::Expression ? expression(item, style, false, &spellings)
                                                    : argumentText(item);
          if (!argument) return std::nullopt;
          // The blank after the keyword stays in the compact style too, as it separates the
          // keyword from its first argument; only the blanks after commas go.
          text += i == 0 ? " " : (style.spaced ? ", " : ",");
          text += *argument;
        }
        return text;
      }
      // These have no text as statements of their own: lineBody writes the block forms from the
      // line's kind, and declare writes the declarations.
      case StatementRoutine::Conditional:
      case StatementRoutine::BlockEnd:
      case StatementRoutine::CountedLoop:
      case StatementRoutine::Declaration: break;
    }
    return std::nullopt;
  }

  const ProgramImage& image_;
  const RecoveredStructure& structure_;
  const VariableNaming& naming_;
  // Not const: countedLoopTexts is handed it to use and add to, and the caller keeps it for the
  // next write.
  CountedLoopReadings& readings_;
  std::map<int, std::string> labels_;
  // complete starts as true and is only ever set to false. The values follow the member order of
  // WrittenSource, so a member added there must be added here.
  WrittenSource result_{"", {}, true, "", std::nullopt, false};
};

}  // namespace

WrittenSource writeSource(const ProgramImage& image, const RecoveredStructure& structure,
                          const VariableNaming& naming, CountedLoopReadings& readings) {
  // Labels and result start afresh with each call; only readings carries over from one to the
  // next.
  return Writer(image, structure, naming, readings).run();
}

}  // namespace zolc::zoxdump
