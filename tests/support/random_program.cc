/*
 * Builds a script as a list of text lines, with every choice drawn from one seeded engine, so an
 * added or moved draw changes the rest of the script for a given seed. run() writes declarations
 * first, then block() emits statements and calls itself through the block forms. Expressions are
 * made by mutual recursion under a depth that falls until only scalars and literals remain. The
 * variables declared so far and the labels used and defined are shared state that keeps references
 * and jumps resolvable.
 */
#include "tests/support/random_program.h"

#include <array>
#include <random>
#include <set>
#include <vector>

#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "statements/statement_table.h"

namespace zolc::testing {

namespace {

// dimensions is 0 for a scalar, otherwise the number of subscripts that reference() writes after
// the name.
struct Variable {
  std::string name;
  int dimensions = 0;
};

class Generator {
 public:
  // These names can be referenced although no line of the script declares them. The scalars among
  // them also guarantee that reference() finds a variable without subscripts when its depth is
  // used up.
  explicit Generator(std::uint32_t seed) : random_(seed) {
    for (const char* name : {"U_SEC", "U_CITY", "U_EXPERT", "U_EXPDATE"}) {
      variables_.push_back(Variable{name, 0});
    }
    variables_.push_back(Variable{"U_ADDR", 1});
  }

  std::string run() {
    declare();
    declare();
    block(0, 3 + pick(8));
    // Jumps may name a label that block() never placed. Each such label is added at the end with a
    // RETURN, so that every GOTO and GOSUB has a target.
    for (const std::string& label : used_) {
      if (!defined_.contains(label)) {
        line(":" + label);
        line("RETURN");
      }
    }
    std::string text;
    for (const std::string& l : lines_) text += l + (pick(4) == 0 ? "\n" : "\r\n");
    return text;
  }

 private:
  // Gives 0 to n - 1, so n must be positive. chance(35) is therefore true for the draws 0 to 34.
  int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  void line(std::string text) {
    lines_.push_back(std::string(static_cast<std::size_t>(pick(3)), ' ') + std::move(text));
  }

  // One line declares one to three variables of a single type. With declared_ at 2 it may write
  // "INTEGER V3, V4(2,4)", which adds a scalar and a two-dimensional array to variables_. The
  // running number keeps the V names unique.
  void declare() {
    static constexpr const char* types[] = {"BOOLEAN", "DATE", "INTEGER", "MONEY", "STRING", "TIME"};
    std::string text = types[pick(6)];
    const int count = 1 + pick(3);
    for (int i = 0; i < count; ++i) {
      Variable variable{std::string("V").append(std::to_string(++declared_)), 0};
      text += i == 0 ? " " : ", ";
      text += variable.name;
      if (chance(35)) {
        variable.dimensions = 1 + pick(3);
        for (int d = 0; d < variable.dimensions; ++d) {
          text += d == 0 ? "(" : ",";
          text += std::to_string(1 + pick(4));
        }
        text += ")";
      }
      variables_.push_back(variable);
    }
    line(text);
  }

  std::string literal() {
    switch (pick(12)) {
      case 0: return std::to_string(pick(3));
      case 1: return std::to_string(pick(100000));
      case 2: return "0FFH";
      case 3: return "1010B";
      case 4: return "17O";
      case 5: return "$12.50";
      case 6: return "@X1F";
      // The bound 38 must not exceed the size of predefinedConstants, or the index runs past its
      // end.
      case 7: return std::string(predefinedConstants[static_cast<std::size_t>(pick(38))].name);
      case 8: return "0FFFFFFFFH";
      case 9: return "12.5";
      // Draws 8 to 11 land here too unless a case above takes them, so texts are the most frequent
      // kind. Several hold characters that would be syntax outside the quotes.
      default: {
        static constexpr const char* texts[] = {"", "A", "hello, world", "x=1", "( )", "TO",
                                                "'not a comment'", ";"};
        return std::string("\"") + texts[pick(8)] + "\"";
      }
    }
  }

  // A reference to a declared variable; noEquals keeps "=" out of the
  // subscripts (the first "=" of an assignment ends its target).
  std::string reference(bool noEquals = false, int depth = 1) {
    const Variable* chosen = nullptr;
    // At depth 0 an array is drawn again until a scalar comes up, which ends the recursion between
    // subscripts and expressions.
    do {
      chosen = &variables_[static_cast<std::size_t>(pick(static_cast<int>(variables_.size())))];
    } while (depth <= 0 && chosen->dimensions > 0);  // subscripts nest only so deep
    const Variable& variable = *chosen;
    std::string text = variable.name;
    for (int d = 0; d < variable.dimensions; ++d) {
      std::string subscript;
      // At the default depth of 1 a subscript is a scalar or a literal, so an "=" can only come
      // from inside a literal such as "x=1"; that subscript is then drawn again.
      do {
        subscript = expression(depth - 1);
      } while (noEquals && subscript.find('=') != std::string::npos);
      text += (d == 0 ? "(" : ",") + subscript;
    }
    if (variable.dimensions > 0) text += ")";
    return text;
  }

  std::string operand(int depth) {
    return chance(50) ? reference(false, depth) : (depth > 0 && chance(30) ? call(depth - 1) : literal());
  }

  // Only the closing parenthesis is added here, so the opening one has to come with row.name. The
  // caller has already lowered depth, which is why the arguments use it unchanged.
  std::string call(int depth) {
    const ExpressionRow& row = expressionTable[static_cast<std::size_t>(pick(FunctionCount))];
    std::string text(row.name);
    const int count = row.argumentCount + (!plain_ && chance(5) ? 1 : 0);  // a surplus argument
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ",";
      text += expression(depth);
    }
    return text + ")";
  }

  // Draws again until the row is an infix operator other than the closing parenthesis; the range
  // leaves out OperatorTerminatorRow itself.
  std::string binaryOperator() {
    for (;;) {
      const int row = FirstOperatorRow + pick(OperatorTerminatorRow - FirstOperatorRow);
      const ExpressionRow& entry = expressionTable[static_cast<std::size_t>(row)];
      if (entry.infix && row != CloseParenthesisRow) return std::string(entry.name);
    }
  }

  // Each nested call gets a smaller depth, so the text stays finite. The single draw for blank
  // gives both sides of a binary operator the same spacing.
  std::string expression(int depth) {
    if (depth <= 0 || chance(30)) return operand(depth);
    const std::string blank = chance(50) ? " " : "";
    switch (pick(12)) {
      case 0: return "(" + expression(depth - 1) + ")";
      case 1: return std::string(chance(50) ? "-" : (chance(50) ? "!" : "+")) + operand(depth - 1);
      case 2:  // surplus values and early pops: A!B, A=!B, --A, (A)(B)
        if (plain_) return operand(depth - 1);
        switch (pick(4)) {
          case 0: return operand(0) + "!" + operand(0);
          case 1: return operand(0) + "=!" + operand(0);
          case 2: return "--" + operand(0);
          default: return "(" + operand(0) + ")(" + operand(0) + ")";
        }
      case 3: return call(depth - 1);
      default:
        return expression(depth - 1) + blank + binaryOperator() + blank + expression(depth - 1);
    }
  }

  std::string condition() { return std::string("(").append(expression(2)).append(")"); }
  std::string label() { return std::string("L").append(std::to_string(pick(8))); }

  std::string statement() {
    const int kind = pick(100);
    if (kind < 25) {
      return (chance(30) ? "LET " : "") + reference(true) + " = " + expression(3);
    }
    if (kind < 33) {
      const std::string target = label();
      // Noted so that run() can supply the label if no block places it.
      used_.insert(target);
      return (chance(50) ? "GOSUB " : (chance(50) ? "GOTO " : "GO TO ")) + target;
    }
    for (;;) {
      const StatementEntry& entry = statementTable[static_cast<std::size_t>(pick(StatementCount))];
      if (entry.routine != StatementRoutine::ExpressionArguments &&
          entry.routine != StatementRoutine::ResultVariableArguments &&
          entry.routine != StatementRoutine::VariableArguments) {
        continue;
      }
      std::string text(keywordWithoutBlank(entry));
      // A variadic statement gets up to two arguments above its minimum; any other gets a surplus
      // one in 3 of 100 cases.
      const int count = entry.argumentCount + (entry.variadic ? pick(3) : (chance(3) ? 1 : 0));
      for (int i = 0; i < count; ++i) {
        // The same argument positions that the code walker's arguments() reads as variable
        // references; the two must agree.
        const bool variable = entry.routine == StatementRoutine::VariableArguments ||
                              (entry.routine == StatementRoutine::ResultVariableArguments && i == 1);
        text += (i == 0 ? " " : ", ") + (variable ? reference() : expression(2));
      }
      return text;
    }
  }

  // A block statement line, now and then carried by a single-line IF.
  void blockLine(const std::string& text) {
    line(chance(12) ? "IF " + condition() + " " + text : text);
  }

  // Blocks open only below depth 4. At depth 4 the draws 23 to 41 fall through to a plain
  // statement, which raises its share from 58 to 77 in 100.
  void block(int depth, int items) {
    for (int i = 0; i < items; ++i) {
      const int kind = pick(100);
      if (kind < 4) {
        declare();
      } else if (kind < 8) {
        const std::string name = label();
        // A label name already placed is skipped, so none is defined twice.
        if (defined_.insert(name).second) line(":" + name);
      } else if (kind < 10) {
        line(chance(50) ? "" : "' a comment");
      } else if (kind < 11) {
        // A line near the 2048-character limit.
        line("PRINT \"" + std::string(static_cast<std::size_t>(1900 + pick(130)), 'x') + "\"");
      } else if (kind < 20) {
        line("IF " + condition() + " " + (chance(25) ? "IF " + condition() + " " : "") + statement());
      } else if (kind < 23) {
        line("WHILE " + condition() + " " + statement());
      } else if (depth < 4 && kind < 31) {
        ifBlock(depth);
      } else if (depth < 4 && kind < 36) {
        blockLine("WHILE " + condition() + " DO");
        block(depth + 1, pick(4));
        blockLine(chance(50) ? "ENDWHILE" : "END WHILE");
      } else if (depth < 4 && kind < 42) {
        forBlock(depth);
      } else {
        line(statement());
      }
    }
  }

  // Bodies may be empty, since pick() can return 0 items. Up to two ELSEIF parts come before the
  // optional ELSE.
  void ifBlock(int depth) {
    blockLine("IF " + condition() + (chance(20) ? " THEN " + statement() : " THEN"));
    block(depth + 1, pick(4));
    const int elseIfs = pick(3);
    for (int i = 0; i < elseIfs; ++i) {
      blockLine((chance(50) ? "ELSEIF " : "ELSE IF ") + condition() + " THEN");
      block(depth + 1, pick(3));
    }
    if (chance(50)) {
      blockLine(chance(20) ? "ELSE " + statement() : "ELSE");
      block(depth + 1, pick(3));
    }
    blockLine(chance(50) ? "ENDIF" : "END IF");
  }

  void forBlock(int depth) {
    // Pieces that leave several values are not read back (see the README).
    plain_ = true;
    std::string variable;
    do {
      variable = reference(true);
    } while (variable.find('=') != std::string::npos);
    std::string text = "FOR " + variable + " = " + expression(1) + " TO ";
    switch (pick(4)) {
      case 0: text += "3)|(1"; break;  // pieces are texts: this limit is not an expression
      case 1: text += reference() + " + 1"; break;
      default: text += std::to_string(pick(20)); break;
    }
    switch (pick(5)) {
      case 0: text += " STEP -1"; break;
      case 1: text += " STEP 1|" + reference(); break;
      case 2: text += " STEP " + expression(1); break;
      default: break;
    }
    // A second " TO " would make the split between start and limit ambiguous, so the whole header
    // is replaced, STEP part included. The inner search always succeeds because the header is
    // built with one " TO ".
    if (text.find(" TO ", text.find(" TO ") + 1) != std::string::npos) text = "FOR " + variable + " = 1 TO 2";
    // Cleared before blockLine() and the body, whose expressions may hold surplus values again.
    plain_ = false;
    blockLine(text);
    block(depth + 1, pick(4));
    blockLine(chance(70) ? "NEXT" : (chance(50) ? "ENDFOR" : "END FOR"));
  }

  std::mt19937 random_;
  std::vector<Variable> variables_;
  std::vector<std::string> lines_;
  std::set<std::string> defined_;
  std::set<std::string> used_;
  int declared_ = 0;
  bool plain_ = false;  // no surplus values or arguments
};

}  // namespace

// A new Generator for each call, so no variables or labels carry over between scripts.
std::string randomProgram(std::uint32_t seed) { return Generator(seed).run(); }

}  // namespace zolc::testing
