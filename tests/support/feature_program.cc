/*
 * Generates random source programs from a seed and counts the language features that went into
 * them. The generator appends finished lines to one list: blocks recurse into blocks, and their
 * lines are put together from random statements, conditions and expressions, each counted in the
 * tally as it is spelled. Variables are declared before the first block, and labels that were
 * jumped to but never placed are added after the last one. The tally is later compared with the
 * names in the compiler's own tables to show which features no program has used.
 */
#include "tests/support/feature_program.h"

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "driver/buffer_compile.h"
#include "expressions/expression_table.h"
#include "expressions/literals.h"
#include "statements/statement_table.h"

namespace zolc::testing {

namespace {

// The strings must match those given to form() letter for letter. A form spelled differently there
// would be counted under its own name, while the entry here stayed at 0 and was reported as
// missing.
constexpr const char* BlockFormNames[] = {
    "IF THEN block", "IF THEN with its first statement", "ELSEIF", "ELSE IF", "ELSE",
    "ELSE with its first statement", "ENDIF", "END IF", "WHILE DO block", "WHILE THEN block",
    "WHILE DO with its first statement", "ENDWHILE", "END WHILE", "FOR block", "FOR with STEP",
    "FOR limit closing the test's group", "FOR limit with a comparison",
    "FOR step with a comparison", "FOR step leaving several values",
    "FOR limit leaving several values", "FOR with long pieces", "NEXT", "ENDFOR", "END FOR", "NEXT with its variable",
    "single-line IF", "single-line WHILE", "IF carrying IF", "IF carrying WHILE",
    "IF carrying IF THEN", "IF carrying ELSEIF", "IF carrying ELSE", "IF carrying ENDIF",
    "IF carrying WHILE DO", "IF carrying ENDWHILE", "IF carrying FOR", "IF carrying NEXT",
    "WHILE carrying IF", "WHILE carrying ELSE", "WHILE carrying ELSEIF", "nesting four deep",
    "label", "GOTO or GOSUB back", "GOTO or GOSUB forward", "expression leaving several values",
    "surplus function argument", "surplus statement argument", "line near 2048 characters",
    "dense line of variables used nowhere else", "hundreds of variables", "code near full",
    "declaration after statements", "array of three dimensions",
    "name longer than 32 characters",
};

// declare() picks from these by a fixed count of six and tallies the choice as a statement
// keyword.
constexpr const char* TypeKeywords[] = {"BOOLEAN", "DATE", "INTEGER", "MONEY", "STRING", "TIME"};

// Spellings that read as one operator row each ("+" and "-" have two rows).
std::string operatorKey(int row) {
  const ExpressionRow& entry = expressionTable[static_cast<std::size_t>(row)];
  std::string key(entry.name);
  // The suffix keeps the one-operand row apart from the infix row, which would otherwise share its
  // entry in the tally.
  if (!entry.infix && (key == "+" || key == "-")) key += " (one operand)";
  return key;
}

// A name that reads as a variable wherever it stands (see the decompiler's
// naming): not a constant, a keyword, a function or a word FOR and IF look for.
bool usableName(const std::string& name) {
  // The name is tried in each form in which a table could claim it: alone as a constant, before a
  // blank as a statement keyword, and before a parenthesis as a function.
  if (findConstant(name) != 0 || findStatement(name + " ") != nullptr) return false;
  if (isFunctionRow(findRow(name + "(", false))) return false;
  return name != "TO" && name != "STEP" && name != "THEN" && name != "DO";
}

struct Variable {
  std::string name;
  int dimensions = 0;
};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {
    // These names are used without a declaration in the generated text. The scalars among them
    // also guarantee that reference() finds a variable without subscripts when its depth is used
    // up.
    for (const char* name : {"U_SEC", "U_CITY", "U_EXPERT", "U_EXPDATE", "U_PWD"}) {
      ordinary_.push_back(Variable{name, 0});
    }
    ordinary_.push_back(Variable{"U_ADDR", 1});
  }

  // Lines, labels and counts pile up in the members, so a generator makes one program only. The
  // fill decision is the last draw, so for a given seed mayFillCode does not change the program
  // that comes before the filler.
  FeatureProgram run(bool mayFillCode) {
    declare(2 + pick(3));
    if (chance(6)) manyVariables();
    if (chance(8)) denseLine();
    block(0, 4 + pick(10));
    if (chance(5)) {
      const std::string name = "BACK";  // no label() gives it
      line(":" + name);
      keyword("GOTO");
      line("GOTO " + name);  // a jump back to the line before it
      form("GOTO or GOSUB back");
    }
    // A forward jump may name a label that no block came to place. Each of these gets a line here,
    // followed by RETURN, so that every jump has a target.
    for (const std::string& name : used_) {
      if (!defined_.contains(name)) {
        line(":" + name);
        line("RETURN");
      }
    }
    FeatureProgram program{text(), tally_};
    if (mayFillCode && chance(4)) fillCode(program);
    return program;
  }

 private:
  // Returns 0 to n - 1; n must be above 0. The plain remainder of the generator's output is used
  // because the standard fixes the sequence of mt19937, but not the results of its distributions.
  int pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  void form(const char* name) { ++tally_.blockForms[name]; }
  void keyword(std::string_view word) { ++tally_.statements[std::string(word)]; }
  void line(std::string text) { lines_.push_back(std::move(text)); }

  std::string text() const {
    std::string all;
    for (const std::string& l : lines_) all += l + "\r\n";
    return all;
  }

  std::string newName(bool mayBeLong) {
    if (mayBeLong && chance(3)) {
      form("name longer than 32 characters");
      // Unique within its first 32 characters, which are all that count.
      std::string name = "LONG_NAME_" + std::to_string(++longNames_);
      // The counter stands ahead of the padding, so the names differ early: LONG_NAME_1XXX... and
      // LONG_NAME_11XX... part at the twelfth character.
      name.resize(40, 'X');
      return name;
    }
    for (;;) {
      std::string name;
      // Counts through A to Z, then AA, AB and so on. For 26 the first turn gives A and leaves 1,
      // which is lowered to 0 and gives a second A; for 27 the result is AB. Names that
      // usableName() refuses are skipped for good, since the counter has already moved on.
      std::size_t value = nameCounter_++;
      do {
        name.insert(name.begin(), static_cast<char>('A' + value % 26));
        value /= 26;
      } while (value-- > 0);
      if (usableName(name)) return name;
    }
  }

  // One declaration line of up to `count` variables of one type.
  std::vector<Variable> declare(int count, bool scalars = false, std::vector<Variable>* into = nullptr) {
    const char* type = TypeKeywords[pick(6)];
    keyword(type);
    // Only statement() raises this count, so the declarations and PRINT lines made before the
    // first block do not bring the form about.
    if (statements_ > 0) form("declaration after statements");
    std::string text = type;
    std::vector<Variable> made;
    for (int i = 0; i < count; ++i) {
      Variable variable{newName(true), 0};
      text += i == 0 ? " " : ", ";
      text += variable.name;
      if (!scalars && chance(30)) {
        variable.dimensions = 1 + pick(3);
        if (variable.dimensions == 3) form("array of three dimensions");
        for (int d = 0; d < variable.dimensions; ++d) {
          text += d == 0 ? "(" : ",";
          text += std::to_string(1 + pick(4));
        }
        text += ")";
      }
      made.push_back(variable);
      (into != nullptr ? *into : ordinary_).push_back(variable);
    }
    line(text);
    return made;
  }

  void manyVariables() {
    form("hundreds of variables");
    // Between 20 lines of 8 variables and 59 lines of 15, which is 160 to 885 variables.
    const int lines = 20 + pick(40);
    for (int i = 0; i < lines; ++i) declare(8 + pick(8));
  }

  // A line near the length limit whose variables are used nowhere else, and
  // as many variables used more often than they are: the decompiler's
  // shortest names go to the busy ones, and the dense line must still fit.
  void denseLine() {
    form("dense line of variables used nowhere else");
    std::vector<Variable> dense;
    std::vector<Variable> busy;
    // Both groups go into lists of their own and not into ordinary_, so reference() never picks
    // them and their use counts stay as set here.
    declare(26, true, &dense);
    declare(26, true, &busy);
    std::string text = "PRINTLN ";
    // The bound is drawn anew on each turn and is at most 1899. The last turn can therefore start
    // at 1898 characters and add a 40-character name and an operator, and the closing name adds up
    // to 40 more: 1979 at most, which stays below 2048.
    while (text.size() < 1400 + static_cast<std::size_t>(pick(500))) {
      text += dense[static_cast<std::size_t>(pick(26))].name;
      text += chance(50) ? "+" : "*";
    }
    text += dense.front().name;
    keyword("PRINTLN");
    line(text);
    // Makes 1200 uses of 26 names, about 46 each. With two-letter names the dense line has room
    // for some 630 uses, about 24 each, so the busy names stay ahead.
    for (int i = 0; i < 30; ++i) {
      std::string print = "PRINT ";
      for (int j = 0; j < 40; ++j) {
        print += (j == 0 ? "" : "+") + busy[static_cast<std::size_t>(pick(26))].name;
      }
      keyword("PRINT");
      line(print);
    }
  }

  std::string literal() {
    switch (pick(13)) {
      case 0: return std::to_string(pick(3));
      case 1: return std::to_string(pick(100000));
      case 2: return "0FFH";
      case 3: return "1010B";
      case 4: return "17O";
      case 5: return "99D";
      case 6: return "$12.50";
      case 7: return "@X1F";
      // The 38 is the bound of the index and must not exceed the number of predefined constants.
      case 8: return std::string(predefinedConstants[static_cast<std::size_t>(pick(38))].name);
      case 9: return "0FFFFFFFFH";
      case 10: return "12.5";
      default: {
        // Several of these texts would be syntax outside quotes, such as a comment, the TO of a
        // FOR or a whole IF, so they show whether a string is read as one piece.
        static constexpr const char* texts[] = {"", "A", "hello, world", "x=1", "( )", "TO",
                                                "'not a comment'", ";", "IF (A) THEN"};
        return std::string("\"") + texts[pick(9)] + "\"";
      }
    }
  }

  // A reference to a variable; noEquals keeps "=" out of the subscripts (the
  // first "=" of an assignment or FOR line ends its target).
  std::string reference(bool noEquals = false, int depth = 1) {
    const Variable* chosen = nullptr;
    // With no depth left only a scalar will do, which ends the recursion through subscripts.
    do {
      chosen = &ordinary_[static_cast<std::size_t>(pick(static_cast<int>(ordinary_.size())))];
    } while (depth <= 0 && chosen->dimensions > 0);
    std::string text = chosen->name;
    for (int d = 0; d < chosen->dimensions; ++d) {
      std::string subscript;
      // Draws again until the subscript has no "=". At the default depth a subscript is a scalar
      // or a literal, so it is a string such as "x=1" that gets rejected.
      do {
        subscript = expression(depth - 1);
      } while (noEquals && subscript.find('=') != std::string::npos);
      text += (d == 0 ? "(" : ",") + subscript;
    }
    if (chosen->dimensions > 0) text += ")";
    return text;
  }

  std::string operand(int depth) {
    if (chance(45)) return reference(false, depth);
    if (depth > 0 && chance(30)) return call(depth - 1);
    return literal();
  }

  std::string call(int depth) {
    const int row = pick(FunctionCount);
    const ExpressionRow& entry = expressionTable[static_cast<std::size_t>(row)];
    ++tally_.functions[std::string(entry.name)];
    // The name from the table brings its opening parenthesis along, so only the closing one is
    // added at the end.
    std::string text(entry.name);
    int count = entry.argumentCount;
    if (!plain_ && chance(4)) {
      ++count;
      form("surplus function argument");
    }
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += chance(50) ? ", " : ",";
      text += expression(depth);
    }
    return text + ")";
  }

  // Draws until it hits an infix row. The closing parenthesis is excluded by name, because it
  // cannot stand between two operands.
  int binaryRow() {
    for (;;) {
      const int row = FirstOperatorRow + pick(OperatorTerminatorRow - FirstOperatorRow);
      if (expressionTable[static_cast<std::size_t>(row)].infix && row != CloseParenthesisRow) return row;
    }
  }

  std::string spelled(int row) {
    ++tally_.operators[operatorKey(row)];
    return std::string(expressionTable[static_cast<std::size_t>(row)].name);
  }

  // Depth falls with each level and operand() ends the recursion at 0. Of the twelve cases eight
  // give a binary operation, so that form dominates.
  std::string expression(int depth) {
    if (depth <= 0 || chance(25)) return operand(depth);
    const std::string blank = chance(50) ? " " : "";
    switch (pick(12)) {
      case 0: return "(" + expression(depth - 1) + ")";
      case 1: {
        static constexpr int unary[] = {160, 162, 166};  // one-operand "+", "-", "!"
        return spelled(unary[pick(3)]) + operand(depth - 1);
      }
      case 2:
        // Inside FOR pieces a plain operand takes the place of this form, as forBlock() adds its
        // own variants of it on purpose and counts them under other names.
        if (plain_) return operand(depth - 1);
        form("expression leaving several values");
        switch (pick(3)) {
          case 0: return operand(0) + spelled(166) + operand(0);  // A!B
          case 1: return operand(0) + spelled(163) + spelled(166) + operand(0);  // A=!B
          default: return "(" + operand(0) + ")(" + operand(0) + ")";
        }
      case 3: return call(depth - 1);
      default: {
        const std::string left = expression(depth - 1);
        const std::string op = spelled(binaryRow());
        return left + blank + op + blank + expression(depth - 1);
      }
    }
  }

  std::string condition() { return "(" + expression(2) + ")"; }

  // Only ten names exist, L0 to L9, so that jumps and placed labels often meet.
  std::string label() { return "L" + std::to_string(pick(10)); }

  std::string jump() {
    const std::string target = label();
    // A label counts as behind the jump when its line has already been written. One that is not
    // yet placed will follow, either in a later block or in the closing lines of run().
    form(defined_.contains(target) ? "GOTO or GOSUB back" : "GOTO or GOSUB forward");
    used_.insert(target);
    static constexpr const char* keywords[] = {"GOTO", "GO TO", "GOSUB", "GO SUB"};
    const char* word = keywords[pick(4)];
    keyword(word);
    return std::string(word) + " " + target;
  }

  // A statement with no block of its own.
  std::string statement() {
    ++statements_;
    const int kind = pick(100);
    if (kind < 12) {
      const bool let = chance(40);
      if (let) keyword("LET");
      return (let ? "LET " : "") + reference(true) + " = " + expression(3);
    }
    // While filling, this share of the draws falls through to the table below. The labels were
    // completed before, so a jump to a new one would have no target.
    if (kind < 18 && !filling_) return jump();
    for (;;) {
      const StatementEntry& entry = statementTable[static_cast<std::size_t>(pick(StatementCount))];
      // Rows with another routine need a shape that is not built here, so the draw is repeated.
      if (entry.routine != StatementRoutine::ExpressionArguments &&
          entry.routine != StatementRoutine::ResultVariableArguments &&
          entry.routine != StatementRoutine::VariableArguments) {
        continue;
      }
      keyword(keywordWithoutBlank(entry));
      std::string text(keywordWithoutBlank(entry));
      int count = entry.argumentCount;
      if (entry.variadic) {
        // The table holds the minimum for a variadic statement, so zero to two arguments are added
        // and the result is never too short.
        count += pick(3);
      } else if (chance(3)) {
        ++count;
        form("surplus statement argument");
      }
      for (int i = 0; i < count; ++i) {
        // Follows the same rule as the code walker: a result-variable statement takes a variable
        // as its second argument, and a variable statement takes nothing else.
        const bool variable = entry.routine == StatementRoutine::VariableArguments ||
                              (entry.routine == StatementRoutine::ResultVariableArguments && i == 1);
        text += (i == 0 ? " " : (chance(50) ? ", " : ",")) + (variable ? reference() : expression(2));
      }
      return text;
    }
  }

  // A block statement line, now and then carried by a single-line IF.
  void blockLine(const std::string& text, const char* carried) {
    // The carrying IF stands on the same line in front of the block keyword and is tallied as one
    // more IF.
    if (chance(12)) {
      keyword("IF");
      form(carried);
      line("IF " + condition() + " " + text);
    } else {
      line(text);
    }
  }

  // Blocks open only below depth 5. At depth 5 the draws from 19 to 38 fall through to a plain
  // statement, which bounds the recursion. A block may have no items at all.
  void block(int depth, int items) {
    if (depth == 4) form("nesting four deep");
    for (int i = 0; i < items; ++i) {
      const int kind = pick(100);
      if (kind < 3) {
        declare(1 + pick(3));
      } else if (kind < 7) {
        const std::string name = label();
        // A label can be placed once only. When the name is already taken, this item writes no
        // line.
        if (defined_.insert(name).second) {
          form("label");
          line(":" + name);
        }
      } else if (kind < 9) {
        line(chance(50) ? "" : "' a comment");
      } else if (kind < 10) {
        form("line near 2048 characters");
        keyword("PRINT");
        // At most 2034 letters and the 8 characters of PRINT, blank and quotes, 2042 in all, so
        // the line comes close to 2048 without reaching it.
        line("PRINT \"" + std::string(static_cast<std::size_t>(1900 + pick(135)), 'x') + "\"");
      } else if (kind < 19) {
        singleLine();
      } else if (depth < 5 && kind < 27) {
        ifBlock(depth);
      } else if (depth < 5 && kind < 32) {
        whileBlock(depth);
      } else if (depth < 5 && kind < 39) {
        forBlock(depth);
      } else {
        line(statement());
      }
    }
  }

  void singleLine() {
    const int kind = pick(10);
    if (kind < 5) {
      keyword("IF");
      form("single-line IF");
      std::string text = "IF " + condition() + " ";
      if (chance(25)) {
        keyword("IF");
        form("IF carrying IF");
        text += "IF " + condition() + " ";
      } else if (chance(10)) {
        // Drawn only when the IF above was not, so it comes up in 10 of the remaining 75 percent,
        // or 7.5 percent of the cases.
        keyword("WHILE");
        form("IF carrying WHILE");
        text += "WHILE " + condition() + " ";
      }
      line(text + statement());
      return;
    }
    keyword("WHILE");
    form("single-line WHILE");
    std::string text = "WHILE " + condition() + " ";
    if (chance(20)) {
      keyword("IF");
      form("WHILE carrying IF");
      text += "IF " + condition() + " ";
    }
    line(text + statement());
  }

  void ifBlock(int depth) {
    keyword("IF");
    if (chance(20)) {
      form("IF THEN with its first statement");
      blockLine("IF " + condition() + " THEN " + statement(), "IF carrying IF THEN");
    } else {
      form("IF THEN block");
      blockLine("IF " + condition() + " THEN", "IF carrying IF THEN");
    }
    // Each body is written right after its header line, so the order of these calls is the order
    // of the source. The closing word is always written, which keeps the blocks balanced.
    block(depth + 1, pick(4));
    const int elseIfs = pick(3);
    for (int i = 0; i < elseIfs; ++i) {
      const char* word = chance(50) ? "ELSEIF" : "ELSE IF";
      keyword(word);
      form(word);
      const std::string text = std::string(word) + " " + condition() + " THEN";
      if (chance(8)) {
        keyword("WHILE");
        form("WHILE carrying ELSEIF");
        line("WHILE " + condition() + " " + text);
      } else {
        blockLine(text, "IF carrying ELSEIF");
      }
      block(depth + 1, pick(3));
    }
    if (chance(50)) {
      keyword("ELSE");
      form("ELSE");
      std::string text = "ELSE";
      if (chance(20)) {
        form("ELSE with its first statement");
        text += " " + statement();
      }
      if (chance(8)) {
        keyword("WHILE");
        form("WHILE carrying ELSE");
        line("WHILE " + condition() + " " + text);
      } else {
        blockLine(text, "IF carrying ELSE");
      }
      block(depth + 1, pick(3));
    }
    const char* end = chance(50) ? "ENDIF" : "END IF";
    keyword(end);
    form(end);
    blockLine(end, "IF carrying ENDIF");
  }

  void whileBlock(int depth) {
    keyword("WHILE");
    std::string text = "WHILE " + condition();
    if (chance(20)) {
      form("WHILE THEN block");
      // THEN opens the loop body here just as DO does, so this block also needs its ENDWHILE.
      text += " THEN";
    } else if (chance(20)) {
      form("WHILE DO with its first statement");
      text += " DO " + statement();
    } else {
      form("WHILE DO block");
      text += " DO";
    }
    blockLine(text, "IF carrying WHILE DO");
    block(depth + 1, pick(4));
    const char* end = chance(50) ? "ENDWHILE" : "END WHILE";
    keyword(end);
    form(end);
    blockLine(end, "IF carrying ENDWHILE");
  }

  void forBlock(int depth) {
    keyword("FOR");
    form("FOR block");
    // Set before the first piece is drawn and cleared after the last, since the functions that
    // build expressions read it at every depth.
    plain_ = true;  // no surplus arguments inside the pieces
    std::string variable;
    do {
      variable = reference(true);
    } while (variable.find('=') != std::string::npos);
    // The bare name for the closing NEXT: A(1,2) gives A. A scalar has no parenthesis, and the
    // whole text is kept.
    const std::string loop = variable.substr(0, variable.find('('));
    std::string text = "FOR " + variable + " = " + expression(1) + " TO ";
    switch (pick(7)) {
      case 0:
        form("FOR limit closing the test's group");
        // Taken alone these limits are unbalanced. The first reads correctly only inside one pair
        // of parentheses, as in (3)|(1), and the second needs two pairs around it.
        text += chance(50) ? std::string("3)|(1") : "3))" + spelled(168) + "((" + literal();
        break;
      case 1:
        form("FOR limit with a comparison");
        text += "5" + spelled(163) + reference();
        break;
      case 2:
        form("FOR limit leaving several values");
        text += reference(false, 0) + spelled(166) + reference(false, 0);
        break;
      case 3: text += reference() + " + 1"; break;
      case 4:
        form("FOR with long pieces");
        text += expression(4);
        break;
      default: text += expression(1); break;
    }
    switch (pick(8)) {
      case 0: text += " STEP -1"; break;
      case 1:
        form("FOR step with a comparison");
        text += chance(50) ? " STEP 1<!" + reference() : " STEP 0&" + reference();
        break;
      case 2:
        form("FOR step leaving several values");
        text += " STEP " + reference(false, 0) + "!" + reference(false, 0);
        break;
      case 3: text += " STEP 1|" + reference(); break;
      case 4: text += " STEP " + expression(1); break;
      case 5:
        form("FOR with long pieces");
        text += " STEP " + expression(4);
        break;
      default: break;
    }
    // Looks at the finished text and so covers every STEP variant above. Two of the eight draws
    // add no STEP.
    if (text.find(" STEP ") != std::string::npos) form("FOR with STEP");
    // The pieces are cut at the first " TO " and " STEP ".
    const std::size_t to = text.find(" TO ");
    // A second " TO " or an odd number of quotes would make the place of the cut doubtful, so the
    // header is replaced by a simple one that keeps the variable.
    if (text.find(" TO ", to + 1) != std::string::npos ||
        std::count(text.begin(), text.end(), '"') % 2 != 0) {
      text = "FOR " + variable + " = 1 TO 2";
    }
    // Cleared before the line is written, because the condition of a carrying IF and the
    // statements of the body may again use every form.
    plain_ = false;
    blockLine(text, "IF carrying FOR");
    block(depth + 1, pick(4));
    const int end = pick(10);
    const char* word = end < 6 ? "NEXT" : (end < 8 ? "ENDFOR" : "END FOR");
    keyword(word);
    form(word);
    std::string close = word;
    // Zero lies within the range that gives NEXT, so the variable never follows ENDFOR or END FOR.
    if (end == 0) {
      form("NEXT with its variable");
      close += " " + loop;
    }
    blockLine(close, "IF carrying NEXT");
  }

  // Plain statements at the end until the code is close to full: as many
  // as still compile, found by bisection.
  void fillCode(FeatureProgram& program) {
    filling_ = true;
    const FeatureTally before = tally_;
    std::vector<std::string> filler;
    std::vector<FeatureTally> tallies;  // of each filler line, to count only those kept
    for (int i = 0; i < 6000; ++i) {
      // Starts an empty tally for each line, so that the lines dropped later leave no trace in the
      // counts.
      tally_ = FeatureTally();
      filler.push_back(statement() + "\r\n");
      tallies.push_back(tally_);
    }
    tally_ = before;
    const auto withFiller = [&](std::size_t count) {
      std::string text = program.source;
      for (std::size_t i = 0; i < count; ++i) text += filler[i];
      return text;
    };
    std::size_t low = 0;
    std::size_t high = filler.size();
    while (low < high) {
      // Low is the largest count known to compile and high the largest still possible. Rounding up
      // is needed to end the search: with low 4 and high 5 it tries 5, where rounding down would
      // try 4 again and again. The 6000 lines take at most 13 compiles.
      const std::size_t middle = (low + high + 1) / 2;
      if (compileBuffer("FILL.ZOS", withFiller(middle)).program) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    // Not even one filler line compiled, so the program and its tally stay as they were.
    if (low == 0) return;
    program.source = withFiller(low);
    for (std::size_t i = 0; i < low; ++i) program.tally.add(tallies[i]);
    ++program.tally.blockForms["code near full"];
  }

  std::mt19937 random_;
  std::vector<Variable> ordinary_;
  std::vector<std::string> lines_;
  std::set<std::string> defined_;
  // Labels that jumps name; run() compares them with defined_ at the end.
  std::set<std::string> used_;
  FeatureTally tally_;
  std::size_t nameCounter_ = 0;
  int longNames_ = 0;
  int statements_ = 0;
  // True while forBlock() builds its pieces; keeps surplus function arguments and random
  // many-valued expressions out of them.
  bool plain_ = false;
  bool filling_ = false;  // no jumps: the labels are all placed
};

}  // namespace

void FeatureTally::add(const FeatureTally& other) {
  // A name that is new to this tally starts at 0, so both sides may hold different names.
  for (const auto& [name, count] : other.statements) statements[name] += count;
  for (const auto& [name, count] : other.operators) operators[name] += count;
  for (const auto& [name, count] : other.functions) functions[name] += count;
  for (const auto& [name, count] : other.blockForms) blockForms[name] += count;
}

namespace {

// Every entry of a kind, those never used with 0.
std::map<std::string, long> complete(const std::map<std::string, long>& counts,
                                     const std::vector<std::string>& names) {
  std::map<std::string, long> all;
  // All zeros are set before any count is added, so a name listed twice does no harm. A counted
  // name that is not in the list is kept as well.
  for (const std::string& name : names) all[name] = 0;
  for (const auto& [name, count] : counts) all[name] += count;
  return all;
}

std::vector<std::string> statementNames() {
  std::vector<std::string> names;
  for (const StatementEntry& entry : statementTable) names.emplace_back(keywordWithoutBlank(entry));
  return names;
}

std::vector<std::string> operatorNames() {
  std::vector<std::string> names;
  for (int row = FirstOperatorRow; row < OperatorTerminatorRow; ++row) {
    // Parentheses are left out of the expected names, so they cannot be reported as missing.
    if (row != CloseParenthesisRow && row != OpenParenthesisRow) names.push_back(operatorKey(row));
  }
  return names;
}

std::vector<std::string> functionNames() {
  std::vector<std::string> names;
  for (int row = 0; row < FunctionCount; ++row) names.emplace_back(expressionTable[static_cast<std::size_t>(row)].name);
  return names;
}

std::vector<std::string> blockFormNames() { return {std::begin(BlockFormNames), std::end(BlockFormNames)}; }

// Visits the kinds in the fixed order below and the names of each kind sorted, as the map keeps
// them. Two reports can therefore be compared line by line.
template <class Visit>
void forEachEntry(const FeatureTally& tally, Visit visit) {
  const std::pair<const char*, std::map<std::string, long>> kinds[] = {
      {"statement", complete(tally.statements, statementNames())},
      {"operator", complete(tally.operators, operatorNames())},
      {"function", complete(tally.functions, functionNames())},
      {"form", complete(tally.blockForms, blockFormNames())},
  };
  for (const auto& [kind, counts] : kinds) {
    for (const auto& [name, count] : counts) visit(kind, name, count);
  }
}

}  // namespace

std::string FeatureTally::missing() const {
  std::string text;
  forEachEntry(*this, [&](const char* kind, const std::string& name, long count) {
    // A count of 0 can only come from the list of expected names, since every tallied use adds at
    // least 1.
    if (count == 0) text += std::string(kind) + " " + name + "\n";
  });
  return text;
}

std::string FeatureTally::report() const {
  std::string text;
  forEachEntry(*this, [&](const char* kind, const std::string& name, long count) {
    text += std::string(kind) + " " + name + " " + std::to_string(count) + "\n";
  });
  return text;
}

FeatureProgram featureProgram(std::uint32_t seed, bool mayFillCode) {
  return Generator(seed).run(mayFillCode);
}

}  // namespace zolc::testing
