#include "zoxdump/source_writer.h"

#include <map>

#include "source/source_passes.h"
#include "expressions/expression_table.h"
#include "statements/statement_table.h"
#include "zoxdump/expression_printer.h"

namespace zolc::zoxdump {

using namespace program;

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr int IndentWidth = 2;

class Writer {
 public:
  Writer(const ProgramImage& image, const RecoveredStructure& structure,
         const VariableNaming& naming)
      : image_(image), structure_(structure), naming_(naming) {}

  WrittenSource run() {
    int number = 0;
    for (const int target : structure_.labelTargets) {
      labels_[target] = std::string("L") + std::to_string(++number);
    }
    std::map<int, std::string> unplaced = labels_;
    for (std::size_t li = 0; li < structure_.lines.size(); ++li) {
      const StructuredLine& line = structure_.lines[li];
      const auto label = unplaced.find(position(line.first));
      if (label != unplaced.end()) {
        if (!result_.text.empty()) emit("", std::nullopt);  // a label starts a paragraph
        emit(":" + label->second, std::nullopt);
        unplaced.erase(label);
      }
      declare(naming_.declarationsBefore[li], line.depth);
      const std::optional<std::string> text = lineText(line);
      if (!text) {
        if (result_.complete) {
          result_.complete = false;
          result_.failure = "a statement at code position " +
                            std::to_string(position(line.first)) + " has no source form";
          result_.failedLine = li;
        }
        continue;
      }
      emit(*text, li);
    }
    declare(naming_.declarationsBefore.back(), 0);
    for (const auto& [target, name] : unplaced) emit(":" + name, std::nullopt);
    return std::move(result_);
  }

 private:
  int position(std::size_t index) const {
    if (index >= image_.statements.size()) return static_cast<int>(image_.code.size() * 2);
    return image_.statements[index].position();
  }

  void emit(const std::string& text, std::optional<std::size_t> recovered) {
    result_.text += text;
    result_.text += LineEnd;
    result_.recoveredLine.push_back(recovered);
  }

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
    std::optional<std::string> text = lineBody(line, PrintStyle{true});
    if (!text) return std::nullopt;
    std::string indented = indent(line.depth) + *text;
    if (indented.size() <= LineBufferSize) return indented;
    text = lineBody(line, PrintStyle{false});
    if (text && text->size() > LineBufferSize && result_.complete) {
      result_.complete = false;
      result_.failure = std::string("the line at code position ") + std::to_string(position(line.first)) +
                        std::string(" needs more than ") + std::to_string(LineBufferSize) + " characters";
    }
    return text;
  }

  std::optional<std::string> expression(const Argument& argument, const PrintStyle& style,
                                        bool withoutFinalNot = false) {
    return printExpression(image_, argument.node, naming_.operands, style, withoutFinalNot);
  }

  std::optional<std::string> lineBody(const StructuredLine& line, const PrintStyle& style) {
    std::string text;
    for (const LinePrefix& prefix : line.prefixes) {
      const std::optional<std::string> condition =
          expression(image_.statements[prefix.statement].arguments.front(), style);
      if (!condition) return std::nullopt;
      // The text after a condition is normalised on its own: no blank needed.
      text += (prefix.loop ? "WHILE (" : "IF (") + *condition + (style.spaced ? ") " : ")");
    }
    const auto condition = [&](std::size_t index) {
      return expression(image_.statements[index].arguments.front(), style, true);
    };
    std::optional<std::string> core;
    switch (line.kind) {
      case LineKind::Plain: core = statementText(image_.statements[line.core], style); break;
      case LineKind::Empty: core = ""; break;
      case LineKind::IfOpen:
        if (const auto c = condition(line.core)) core = "IF (" + *c + ") THEN";
        break;
      case LineKind::ElseIf:
        if (const auto c = condition(line.core + 1)) core = "ELSEIF (" + *c + ") THEN";
        break;
      case LineKind::Else: core = "ELSE"; break;
      case LineKind::EndIf: core = "ENDIF"; break;
      case LineKind::WhileOpen:
        if (const auto c = condition(line.core)) core = "WHILE (" + *c + ") DO";
        break;
      case LineKind::EndWhile: core = "ENDWHILE"; break;
      case LineKind::ForOpen: core = countedLoopText(line, style); break;
      case LineKind::Next: core = "NEXT"; break;
    }
    if (!core) return std::nullopt;
    text += *core;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // FOR v = a TO b [STEP s]. The FOR line is cut at its first "=", the
  // first " TO " after it and the first " STEP " after that, so the pieces
  // must not hold them.
  std::optional<std::string> countedLoopText(const StructuredLine& line, const PrintStyle& style) {
    const std::optional<CountedLoopParts> parts =
        countedLoopParts(image_, line.core, line.increment);
    if (!parts) return std::nullopt;
    const auto print = [&](int node) {
      return printExpression(image_, node, naming_.operands, style);
    };
    const std::optional<std::string> variable =
        printReference(image_, parts->variable, naming_.operands, style);
    const std::optional<std::string> start = print(parts->start);
    std::optional<std::string> limit;
    if (parts->limitTail >= 0) {
      const std::optional<std::string> head = print(parts->limit);
      const std::optional<std::string> tail = print(parts->limitTail);
      const ExpressionNode& op = image_.nodes[static_cast<std::size_t>(parts->limitTailOperator)];
      if (head && tail) limit = *head + ")" + operatorSpelling(op.row) + "(" + *tail;
    } else if (parts->limitSide >= 0 && variable) {
      // The test holds the text v>=b: what follows "v>=" is the limit as written.
      const std::optional<std::string> side = print(parts->limitSide);
      const std::string head = *variable + (style.spaced ? " >= " : ">=");
      if (side && side->starts_with(head)) limit = side->substr(head.size());
    }
    if (!limit && parts->limitTail < 0) limit = bracketed(parts->limit, style);
    // The increment is the text v+s: what follows "v+" is the step as the
    // FOR line wrote it (brackets only where the increment needs them).
    std::optional<std::string> step;
    if (variable) {
      const std::optional<std::string> sum = print(parts->increment);
      const std::string head = *variable + (style.spaced ? " + " : "+");
      if (sum && sum->starts_with(head)) step = sum->substr(head.size());
    }
    if (!step && parts->step >= 0) step = bracketed(parts->step, style);
    if (!variable || !start || !limit || !step) return std::nullopt;
    if (variable->find('=') != std::string::npos || start->find(" TO ") != std::string::npos ||
        limit->find(" STEP ") != std::string::npos) {
      return std::nullopt;
    }
    std::string text = "FOR " + *variable + " = " + *start + " TO " + *limit;
    if (!(parts->defaultStep && naming_.operands.literal(
                                    image_.nodes[static_cast<std::size_t>(parts->step)].word))) {
      text += " STEP " + *step;
    }
    return text;
  }

  // A limit or step stands next to comparisons and a "+" in the texts FOR
  // builds; anything looser than an operand goes in parentheses there.
  std::optional<std::string> bracketed(int node, const PrintStyle& style) {
    const std::optional<std::string> text =
        printExpression(image_, node, naming_.operands, style);
    if (!text) return std::nullopt;
    const ExpressionNode& n = image_.nodes[static_cast<std::size_t>(node)];
    const bool loose = n.kind == NodeKind::Values ||
                       (n.kind == NodeKind::Operator &&
                        (operandCount(n.row) == 2 || n.word == NotOpcode));
    return loose ? "(" + *text + ")" : *text;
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
        const std::optional<std::string> target = argumentText(statement.arguments[0]);
        const std::optional<std::string> value = argumentText(statement.arguments[1]);
        // The first "=" of the line separates target and value.
        if (!target || !value || target->find('=') != std::string::npos) return std::nullopt;
        return *target + (style.spaced ? " = " : "=") + *value;
      }
      case StatementRoutine::JumpToLabel: {
        const auto label = labels_.find(statement.arguments.front().target);
        if (label == labels_.end()) return std::nullopt;
        return keyword + " " + label->second;
      }
      case StatementRoutine::ExpressionArguments:
      case StatementRoutine::ResultVariableArguments:
      case StatementRoutine::VariableArguments: {
        std::string text = keyword;
        for (std::size_t i = 0; i < statement.arguments.size(); ++i) {
          const std::optional<std::string> argument = argumentText(statement.arguments[i]);
          if (!argument) return std::nullopt;
          text += i == 0 ? " " : (style.spaced ? ", " : ",");
          text += *argument;
        }
        return text;
      }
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
  std::map<int, std::string> labels_;
  WrittenSource result_{"", {}, true, "", std::nullopt};
};

}  // namespace

WrittenSource writeSource(const ProgramImage& image, const RecoveredStructure& structure,
                          const VariableNaming& naming) {
  return Writer(image, structure, naming).run();
}

}  // namespace zolc::zoxdump
