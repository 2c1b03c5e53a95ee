#include "zoxdump/variable_naming.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "expressions/expression_table.h"
#include "base/country.h"
#include "expressions/literals.h"
#include "source/source_passes.h"
#include "statements/statement_table.h"
#include "values/value.h"
#include "zoxdump/counted_loop_pieces.h"

namespace zolc::zoxdump {

using namespace program;

namespace {

// Numbers 1 to 23 belong to variables that exist before the first line. They need no declaration,
// so created_ starts here and new numbers begin at 24.
constexpr int PredeclaredCount = 23;

// DefaultCandidate is an open role: a reference in walkLine turns it into a literal or into
// Declared, and declare() makes it Declared when it lies in a gap. The other roles stay as
// classify set them.
enum class Role { Predeclared, Declared, IntegerLiteral, StringLiteral, DefaultCandidate };

// The predeclared user variables' names, by number.
std::vector<std::string> predeclaredNames() {
  // The empty entry at index 0 lets a variable's number serve directly as its index.
  std::vector<std::string> names{""};
  for (const PredeclaredList& list : predeclaredUserVariables) {
    std::string_view rest = list.names;
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      std::string_view item = rest.substr(0, comma);
      // Bounds after the name are cut off; with no parenthesis, find gives npos and the whole item
      // stays.
      item = item.substr(0, item.find('('));
      names.emplace_back(item);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  return names;
}

// A generated name must read as a variable wherever it stands: not a
// constant, not a statement keyword at the start of a line, not a function
// when subscripts follow, and not a word the FOR, IF and WHILE lines look for.
bool usableName(const std::string& name) {
  if (findConstant(name) != 0) return false;
  // The blank makes the name look like a keyword that has ended, as at the start of a statement.
  if (findStatement(name + " ") != nullptr) return false;
  const std::string call = name + "(";
  if (isFunctionRow(findRow(call, false))) return false;
  for (const char* word : {"TO", "STEP", "THEN", "DO"}) {
    if (name == word) return false;
  }
  return true;
}

// A, B, ..., Z, AA, AB, ...: the n-th usable one.
class NameSource {
 public:
  std::string next() {
    for (;;) {
      std::string name;
      // The counter moves on for rejected names too, so no name is handed out twice.
      std::size_t value = counter_++;
      std::size_t length = 1;
      std::size_t span = 26;
      // Takes off the count of shorter names to find the length. Counter 27: 27 - 26 leaves 1 with
      // length 2, and the digits of 1 in base 26, filled from the right, give AB.
      while (value >= span) {
        value -= span;
        ++length;
        span *= 26;
      }
      name.assign(length, 'A');
      for (std::size_t i = length; i-- > 0;) {
        name[i] = static_cast<char>('A' + value % 26);
        value /= 26;
      }
      if (usableName(name)) return name;
    }
  }

 private:
  std::size_t counter_ = 0;
};

// The shortest literal text that gives the INTEGER value; nullopt if none does.
std::optional<std::string> integerLiteral(std::int32_t value) {
  std::string text;
  if (value >= 0) {
    text = std::to_string(value);
  } else {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(value));
    text = digits;
    if (text.front() >= 'A') text.insert(text.begin(), '0');  // a number begins with a digit
    text += 'H';
  }
  Literal literal;
  // The default country will do: the forms written here are upper case already.
  if (!classifyLiteral(text, Country(), literal) || literal.type != TypeCode::Integer ||
      literal.number != value) {
    return std::nullopt;
  }
  return text;
}

// A quoted text the line reader and the converter give back unchanged.
std::optional<std::string> stringLiteral(std::string_view text) {
  for (const char c : text) {
    if (c == '"' || c == '\r' || c == '\n' || c == '\0' || c == '\x1a') return std::nullopt;
  }
  return std::string("\"").append(text).append("\"");
}

// V<number>, as listings name a variable.
std::string variableName(int number) {
  std::string name = "V";
  name += std::to_string(number);
  return name;
}

bool isScalarOf(const VariableRecordImage& record, TypeCode type) {
  return record.dimensionCount == 0 && record.typeCode == static_cast<std::int16_t>(type);
}

class Naming {
 public:
  Naming(const ProgramImage& image, const RecoveredStructure& structure,
         const NamingChoices& choices)
      : image_(image), structure_(structure), choices_(choices) {}

  VariableNaming run() {
    VariableNaming result;
    // The walk and the texts both rely on a record for each number up to highest_, so without that
    // the result goes back with only the failure set.
    if (!classify(result)) return result;
    // One slot more than there are lines; the last takes the variables that no line refers to.
    result.declarationsBefore.resize(structure_.lines.size() + 1);
    result.complete = walkLines(result);
    // Texts also for a source that can only be written as far as it goes.
    assignTexts(result);
    return result;
  }

 private:
  bool walkLines(VariableNaming& result) {
    for (std::size_t li = 0; li < structure_.lines.size(); ++li) {
      if (structure_.lines[li].kind == LineKind::ForOpen) {
        const std::optional<CountedLoopParts> loop =
            countedLoopParts(image_, structure_.lines[li].core, structure_.lines[li].increment);
        if (loop) loopZeros_.insert(loop->zero);
      }
    }
    hoistDeclarations(result.declarationsBefore.front());
    for (std::size_t li = 0; li < structure_.lines.size(); ++li) {
      if (!walkLine(li, result)) {
        result.failedLine = li;
        return false;
      }
      // Not before a line that ends a block or a branch: there a declaration
      // would read as the block's last line.
      const std::size_t next = li + 1;
      if (next == structure_.lines.size() || opensOrStands(structure_.lines[next].kind)) {
        hoistDeclarations(result.declarationsBefore[next]);
      }
    }
    for (int k = created_ + 1; k <= highest_; ++k) {
      if (!declarable(k)) {
        result.failure = "the literal " + variableName(k) + " is never used";
        return false;
      }
      roles_[static_cast<std::size_t>(k)] = Role::Declared;
      result.declarationsBefore.back().push_back(k);
    }
    return true;
  }

  // Valid for 1 to highest_ only, where classify has made sure that the record exists.
  const VariableRecordImage& record(int k) const { return *image_.findVariable(k); }

  bool classify(VariableNaming& result) {
    for (const VariableRecordImage& r : image_.variables) highest_ = std::max<int>(highest_, r.number);
    roles_.assign(static_cast<std::size_t>(highest_) + 1, Role::Declared);
    uses_.assign(static_cast<std::size_t>(highest_) + 1, 0);
    std::vector<bool> assigned(static_cast<std::size_t>(highest_) + 1, false);
    for (const Statement& statement : image_.statements) {
      for (const Argument& argument : statement.arguments) {
        if (argument.kind == ArgumentKind::Variable) {
          const int number = image_.nodes[static_cast<std::size_t>(argument.node)].word;
          if (number > 0 && number <= highest_) assigned[static_cast<std::size_t>(number)] = true;
        }
      }
    }
    for (const ExpressionNode& node : image_.nodes) {
      if (node.kind == NodeKind::Variable && node.word > 0 && node.word <= highest_) {
        ++uses_[static_cast<std::size_t>(node.word)];
      }
    }
    // A 0 that a BOOLEAN is set to reads as FALSE: the literal, not a variable.
    for (const Statement& statement : image_.statements) {
      if (statement.entry == nullptr || statement.entry->routine != StatementRoutine::Assignment ||
          statement.arguments.size() != 2) {
        continue;
      }
      const ExpressionNode& target = image_.nodes[static_cast<std::size_t>(statement.arguments[0].node)];
      const ExpressionNode& value = image_.nodes[static_cast<std::size_t>(statement.arguments[1].node)];
      const VariableRecordImage* targetRecord = image_.findVariable(target.word);
      if (targetRecord != nullptr && targetRecord->typeCode == static_cast<std::int16_t>(TypeCode::Boolean) &&
          value.kind == NodeKind::Variable && value.operands.empty()) {
        falseLiterals_.insert(value.word);
      }
    }
    for (int k = 1; k <= highest_; ++k) {
      const VariableRecordImage* r = image_.findVariable(k);
      if (r == nullptr) {
        result.failure = std::string("no variable record has the number ") + std::to_string(k);
        return false;
      }
      Role& role = roles_[static_cast<std::size_t>(k)];
      if (k <= PredeclaredCount) {
        role = Role::Predeclared;
      } else if (r->hasNonDefaultValue()) {
        if (isScalarOf(*r, TypeCode::Integer)) {
          role = Role::IntegerLiteral;
        } else if (isScalarOf(*r, TypeCode::String)) {
          role = Role::StringLiteral;
        } else if (result.unreproducible.empty()) {
          result.unreproducible = variableName(k) + " has an initial value no declaration gives";
        }
      } else if (!assigned[static_cast<std::size_t>(k)] &&
                 (isScalarOf(*r, TypeCode::Integer) || isScalarOf(*r, TypeCode::String))) {
        role = Role::DefaultCandidate;
      }
    }
    return true;
  }

  // An open candidate counts as declarable, since declaring it is one of its two possible
  // outcomes.
  bool declarable(int k) const {
    const Role role = roles_[static_cast<std::size_t>(k)];
    return role == Role::Declared || role == Role::DefaultCandidate;
  }
  bool isLiteral(int k) const {
    const Role role = roles_[static_cast<std::size_t>(k)];
    return role == Role::IntegerLiteral || role == Role::StringLiteral;
  }

  bool walkLine(std::size_t li, VariableNaming& result) {
    const StructuredLine& line = structure_.lines[li];
    std::vector<std::pair<std::size_t, int>> references;  // (file offset, number), in word order
    for (std::size_t s = line.first; s < line.end; ++s) collect(image_.statements[s], references);
    std::sort(references.begin(), references.end());
    std::optional<CountedLoopParts> loop;
    if (line.kind == LineKind::ForOpen) loop = countedLoopParts(image_, line.core, line.increment);
    bool createdInLine = false;
    std::optional<int> chosenInLine;  // a 0 or "" this line made the literal
    std::vector<int>& declarations = result.declarationsBefore[li];

    for (const auto& [offset, k] : references) {
      if (k <= created_) continue;
      if (k > highest_) {
        result.failure = std::string("variable number ") + std::to_string(k) + " has no record";
        return false;
      }
      const bool candidate = roles_[static_cast<std::size_t>(k)] == Role::DefaultCandidate;
      if (candidate) {
        const bool string = record(k).isString();
        bool& taken = string ? emptyStringTaken_ : zeroTaken_;
        bool forced = loop && loop->zero == k;
        bool allowed = !taken;
        if (forcedOfType(string)) {
          forced = choices_.forcedLiterals.contains(k);
          allowed = forced;
        }
        const bool fits = createdInLine ? k == created_ + 1 : gapDeclarable(k);
        if (choices_.forcedDeclared.contains(k) || (!forced && insideDeclarationList(k))) {
          allowed = false;
        }
        if (allowed && fits && (choices_.defaultLiterals || forced || falseLiterals_.contains(k))) {
          roles_[static_cast<std::size_t>(k)] = string ? Role::StringLiteral : Role::IntegerLiteral;
          taken = true;
          chosenInLine = k;
        } else {
          roles_[static_cast<std::size_t>(k)] = Role::Declared;
        }
      }
      if (isLiteral(k)) {
        if (createdInLine ? k != created_ + 1 : !gapDeclarable(k)) {
          result.failure = "the literal " + variableName(k) + " is first used out of turn";
          result.declarationNeeded = chosenInLine;
          return false;
        }
        for (int j = created_ + 1; j < k; ++j) declare(j, declarations);
        created_ = k;
        createdInLine = true;
        literalMade_ = true;
      } else {
        if (createdInLine || !gapDeclarable(k + 1)) {
          result.failure = variableName(k) + " cannot be declared before its first use";
          if (candidate && !choices_.forcedLiterals.contains(k)) result.literalNeeded = k;
          // Or the literal made earlier on this line was a declared variable.
          result.declarationNeeded = chosenInLine;
          return false;
        }
        for (int j = created_ + 1; j <= k; ++j) declare(j, declarations);
        created_ = k;
        // The variables declared next go with it, as scripts group them.
        while (created_ < highest_ &&
               roles_[static_cast<std::size_t>(created_ + 1)] == Role::Declared) {
          declare(++created_, declarations);
        }
      }
    }
    if (loop && !isLiteral(loop->zero)) {
      result.failure = "the FOR's loop test compares with another 0";
      if (choices_.forcedLiterals.contains(loop->zero)) {
        result.flatLoop = line.core;
      } else {
        result.literalNeeded = loop->zero;
      }
      return false;
    }
    return true;
  }

  static bool opensOrStands(LineKind kind) {
    return kind == LineKind::Plain || kind == LineKind::Empty || kind == LineKind::IfOpen ||
           kind == LineKind::WhileOpen || kind == LineKind::ForOpen;
  }

  // Declarations as early as the numbering allows: the variables whose
  // numbers follow the last one made, up to the next literal, before the next
  // line (all of them before the first statement in a program without
  // literals). A 0 or "" that may be the literal is a variable where it
  // stands among declarations: before any literal is made, or right after a
  // declared variable; it stays the literal where it must be one.
  void hoistDeclarations(std::vector<int>& declarations) {
    while (created_ < highest_) {
      const int k = created_ + 1;
      const Role role = roles_[static_cast<std::size_t>(k)];
      const bool amongDeclarations =
          !literalMade_ || roles_[static_cast<std::size_t>(k - 1)] == Role::Declared;
      const bool candidate = role == Role::DefaultCandidate && amongDeclarations &&
                             !choices_.forcedLiterals.contains(k) && !loopZeros_.contains(k) &&
                             !falseLiterals_.contains(k);
      if (role != Role::Declared && !candidate) return;
      declare(k, declarations);
      created_ = k;
    }
  }

  // Declared variables of its type on both sides: most likely one of a
  // declaration list (INTEGER A, B, C) that the program never sets.
  bool insideDeclarationList(int k) const {
    // Both neighbours must be user variables with records; the first and last numbers after the
    // predeclared ones therefore do not qualify.
    if (k - 1 <= PredeclaredCount || k + 1 > highest_) return false;
    // Reads the roles as they stand at this point of the walk: a neighbour that is still an open
    // candidate does not count as declared.
    const auto declaredLike = [&](int j) {
      return roles_[static_cast<std::size_t>(j)] == Role::Declared &&
             record(j).typeCode == record(k).typeCode;
    };
    return declaredLike(k - 1) && declaredLike(k + 1);
  }

  bool forcedOfType(bool string) const {
    return std::any_of(choices_.forcedLiterals.begin(), choices_.forcedLiterals.end(), [&](int k) {
      const VariableRecordImage* r = image_.findVariable(k);
      return r != nullptr && r->isString() == string;
    });
  }

  // Every number from created_ + 1 to k - 1 can be declared now.
  bool gapDeclarable(int k) const {
    for (int j = created_ + 1; j < k; ++j) {
      if (!declarable(j)) return false;
    }
    return true;
  }

  // Fixes the role as well as the place, so a candidate passed over in a gap cannot become a
  // literal later. Callers move created_ themselves.
  void declare(int k, std::vector<int>& declarations) {
    roles_[static_cast<std::size_t>(k)] = Role::Declared;
    declarations.push_back(k);
  }

  void collect(const Statement& statement, std::vector<std::pair<std::size_t, int>>& out) const {
    for (const Argument& argument : statement.arguments) {
      if (argument.kind == ArgumentKind::Target) continue;
      // An explicit stack instead of recursion; the visiting order does not matter because
      // walkLine sorts the result.
      std::vector<int> pending{argument.node};
      while (!pending.empty()) {
        const ExpressionNode& node = image_.nodes[static_cast<std::size_t>(pending.back())];
        pending.pop_back();
        if (node.kind == NodeKind::Variable) out.emplace_back(node.offset, node.word);
        pending.insert(pending.end(), node.operands.begin(), node.operands.end());
      }
    }
  }

  void assignTexts(VariableNaming& result) {
    OperandTexts& texts = result.operands;
    texts.byNumber.assign(static_cast<std::size_t>(highest_) + 1, "");
    texts.isLiteral.assign(static_cast<std::size_t>(highest_) + 1, false);
    const std::vector<std::string> predeclared = predeclaredNames();
    std::vector<int> declared;
    for (int k = 1; k <= highest_; ++k) {
      const std::size_t index = static_cast<std::size_t>(k);
      switch (roles_[index]) {
        case Role::Predeclared:
          if (index < predeclared.size()) texts.byNumber[index] = predeclared[index];
          break;
        case Role::IntegerLiteral:
          texts.byNumber[index] = integerLiteral(record(k).payloadNumber()).value_or("");
          texts.isLiteral[index] = true;
          break;
        case Role::StringLiteral:
          texts.byNumber[index] = stringLiteral(record(k).text()).value_or("");
          texts.isLiteral[index] = true;
          break;
        case Role::Declared:
        case Role::DefaultCandidate: declared.push_back(k); break;
      }
    }
    // The shortest names to the most used, after those of lines that need them to fit.
    const auto priority = [&](int k) {
      const auto found = choices_.namePriority.find(k);
      return found == choices_.namePriority.end() ? 0 : found->second;
    };
    std::stable_sort(declared.begin(), declared.end(), [&](int a, int b) {
      if (priority(a) != priority(b)) return priority(a) > priority(b);
      return uses_[static_cast<std::size_t>(a)] > uses_[static_cast<std::size_t>(b)];
    });
    NameSource names;
    for (int k : declared) texts.byNumber[static_cast<std::size_t>(k)] = names.next();
  }

  const ProgramImage& image_;
  const RecoveredStructure& structure_;
  const NamingChoices& choices_;
  int highest_ = 0;
  int created_ = PredeclaredCount;
  bool zeroTaken_ = false;
  bool emptyStringTaken_ = false;
  std::vector<Role> roles_;
  std::vector<int> uses_;
  bool literalMade_ = false;
  std::set<int> loopZeros_;      // the 0s FOR loop tests compare with: literals
  std::set<int> falseLiterals_;  // values BOOLEANs are set to, literals where they may be
};

}  // namespace

// Starts from fresh state on each call, so a caller can try again with other choices without
// traces of the earlier attempt.
VariableNaming nameVariables(const ProgramImage& image, const RecoveredStructure& structure,
                             const NamingChoices& choices) {
  return Naming(image, structure, choices).run();
}

std::string declarationKeyword(const VariableRecordImage& record) {
  for (const StatementEntry& entry : statementTable) {
    // Declaration entries carry the type code negated as their opcode. A type without such an
    // entry gives an empty keyword.
    if (entry.routine == StatementRoutine::Declaration && -entry.opcode == record.typeCode) {
      return std::string(keywordWithoutBlank(entry));
    }
  }
  return "";
}

std::string declaredShape(const std::string& name, const VariableRecordImage& record) {
  std::string text = name;
  // Reads no more than three bounds, whatever count the record holds; a scalar's name comes back
  // without parentheses.
  const std::size_t dimensions = std::min<std::size_t>(record.dimensionCount, 3);
  for (std::size_t i = 0; i < dimensions; ++i) {
    text += i == 0 ? "(" : ",";  // no blanks: a bound is a constant expression as written
    text += std::to_string(record.bounds[i]);
  }
  if (dimensions > 0) text += ")";
  return text;
}

}  // namespace zolc::zoxdump
