// The rules a program file must meet before the host runs it. The checks
// work on the decoded structure, so each finding carries the offset of the
// byte or word it is about.
#include "program/program_checker.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <span>
#include <string_view>

#include "context/code_stream.h"
#include "context/statement_opcodes.h"
#include "context/variable_table.h"
#include "expressions/expression_table.h"
#include "program/lean_program_check.h"
#include "program/program_writer.h"
#include "values/value.h"

namespace zolc::program {

namespace {

inline constexpr long MaximumElements = MaxElementCount;
inline constexpr long MaximumCodeSize = CodeBufferSize;

// Pads with zeros to the given number of digits, so hex(10, 2) yields "0x0A". A 32-bit value needs
// at most ten characters plus the NUL, which the buffer holds.
std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// Zero takes the plural form, as in "0 dimensions".
std::string plural(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Rows before FunctionTerminatorRow may carry an opening parenthesis as part of their name. It is
// dropped there so that messages show the bare name; later rows keep theirs. The row must be a
// valid table index, as it is not checked here.
std::string_view rowName(int row) {
  std::string_view name = expressionTable[static_cast<std::size_t>(row)].name;
  if (row < FunctionTerminatorRow && name.ends_with('(')) name.remove_suffix(1);
  return name;
}

// Collects the findings for one image in a single pass. It serves for one run() only, because
// run() moves the collected problems out.
class Checker {
 public:
  explicit Checker(const ProgramImage& image) : image_(image) {}

  // The checks add findings in whatever order suits them, and the sort then puts them in file
  // order. Callers rely on this: checkProgramBytes takes the front element as the first problem of
  // the file.
  std::vector<ProgramProblem> run() {
    checkHeader();
    checkRecords();
    if (image_.codeSize) checkCodeSize();
    for (const Statement& statement : image_.statements) checkStatement(statement);
    if (image_.complete()) checkEnd();
    // The decoder's own failure is one more finding. Being added last, it follows any check's
    // finding at the same offset, since the sort is stable.
    if (image_.failure) problems_.push_back(*image_.failure);
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const ProgramProblem& a, const ProgramProblem& b) {
                       return a.offset < b.offset;
                     });
    return std::move(problems_);
  }

 private:
  void add(std::size_t offset, std::string message) {
    problems_.push_back(ProgramProblem{offset, std::move(message)});
  }

  // Reports just the first differing byte. The loop stops at the shorter of the two lengths, so a
  // header that is cut short but matches so far adds nothing here.
  void checkHeader() {
    const std::string& header = image_.header;
    for (std::size_t i = 0; i < header.size() && i < ProgramFileHeader.size(); ++i) {
      const auto found = static_cast<unsigned char>(header[i]);
      const auto expected = static_cast<unsigned char>(ProgramFileHeader[i]);
      if (found != expected) {
        add(i, "wrong header: byte " + hex(found, 2) + " where " + hex(expected, 2) +
                   " belongs");
        return;
      }
    }
  }

  // Field positions within a record, as used for the offsets below: number at 0, dimension count
  // at 2, three two-byte bounds from 3, kind word or STRING length at 11, and the value's type
  // code or STRING text at 13.
  void checkRecords() {
    const std::size_t count = image_.variables.size();
    // Index of the first record of each number 1..32767, or -1.
    std::vector<std::int32_t> firstOfNumber(std::numeric_limits<std::int16_t>::max() + 1, -1);
    for (std::size_t index = 0; index < count; ++index) {
      const VariableRecordImage& record = image_.variables[index];
      // Spelt out only for a problem: the compiler checks every program it writes.
      const auto name = [&] {
        return "variable record " + std::to_string(index + 1) + " of " +
               std::to_string(image_.variableCount.value_or(0)) + " (V" + std::to_string(record.number) + ")";
      };
      const std::size_t at = record.offset;
      // This test must come first, since the number is used as an index into firstOfNumber in the
      // next condition.
      if (record.number < 1) {
        add(at, name() + ": the number " + std::to_string(record.number) + " is not positive");
      } else if (std::int32_t& first = firstOfNumber[static_cast<std::size_t>(record.number)]; first >= 0) {
        add(at, name() + ": the number is already used by variable record " + std::to_string(first + 1));
      } else {
        // The name first is still the reference declared in the condition above, so this fills the
        // slot for later records. If records 2 and 7 share a number, the slot holds 1 and the
        // finding at record 7 names record 2.
        first = static_cast<std::int32_t>(index);
      }
      if (record.dimensionCount > 3) {
        add(at + 2, name() + ": dimension count " + std::to_string(record.dimensionCount) +
                        " is outside 0 to 3");
      }
      // A bound in use may not be negative, and one not in use must be zero. With a dimension
      // count of 1, bounds of 10, 0, 4 give a finding for bound 3 alone. A count above 3 makes all
      // three bounds count as used.
      for (std::size_t i = 0; i < 3; ++i) {
        const std::int16_t bound = record.bounds[i];
        if (i < record.dimensionCount && bound < 0) {
          add(at + 3 + 2 * i, name() + ": bound " + std::to_string(i + 1) + " is negative (" +
                                  std::to_string(bound) + ")");
        } else if (i >= record.dimensionCount && bound != 0) {
          add(at + 3 + 2 * i, name() + ": bound " + std::to_string(i + 1) + " is " +
                                  std::to_string(bound) + " but the variable has " +
                                  plural(std::min<std::size_t>(record.dimensionCount, 3),
                                         "dimension", "dimensions"));
        }
      }
      if (const auto elements = record.elementCount(); elements && *elements > MaximumElements) {
        add(at + 3, name() + ": " + std::to_string(*elements) + " elements exceed " +
                        std::to_string(MaximumElements));
      }
      if (record.isString()) {
        // The zero length is handled first because back() on an empty text would be undefined. For
        // a length of 8, the terminator is expected at byte 20 of the record.
        if (record.textLength == 0) {
          add(at + 11, name() + ": STRING length 0 leaves no room for the terminating NUL");
        } else if (record.textBytes.back() != '\0') {
          add(at + 13 + record.textLength - 1, name() + ": the STRING text has no terminating NUL");
        }
      } else {
        const auto type = static_cast<TypeCode>(record.typeCode);
        const std::uint16_t expected = kindWord(type);
        // The kind word and the repeated type code are compared separately with the record's type
        // code, so one record can yield both findings.
        if (record.kindWord != expected) {
          add(at + 11, name() + ": kind word " + hex(record.kindWord, 4) + " does not match " +
                           std::string(typeName(type)) + " (" + hex(expected, 4) + ")");
        }
        if (record.imageTypeCode != record.typeCode) {
          add(at + 13, name() + ": the value's type code " +
                           std::to_string(record.imageTypeCode) + " differs from the record's " +
                           std::to_string(record.typeCode));
        }
      }
    }
  }

  void checkCodeSize() {
    const std::int16_t size = *image_.codeSize;
    if (size > MaximumCodeSize) {
      add(image_.codeSizeOffset, "code size " + std::to_string(size) + " exceeds " +
                                     std::to_string(MaximumCodeSize));
    } else if (size % 2 != 0) {
      // The remainder of a negative odd number is -1, so the test is for not zero rather than for
      // one.
      add(image_.codeSizeOffset, "code size " + std::to_string(size) + " is odd");
    }
    // If decoding failed at the size word itself, no end of code can be derived from it. The
    // dereference relies on an incomplete image carrying a failure.
    if (!image_.complete() && image_.failure->offset == image_.codeSizeOffset) return;
    // A negative size is raised to 0 before the cast, which would otherwise wrap to a huge offset.
    // With code at offset 100, size 20 and a file of 123 bytes, the finding is "3 bytes follow" at
    // offset 120.
    const std::size_t end = image_.codeOffset + static_cast<std::size_t>(std::max<int>(size, 0));
    if (end < image_.fileSize) {
      add(end, plural(image_.fileSize - end, "byte follows", "bytes follow") +
                   " the end of the code");
    }
  }

  void checkStatement(const Statement& statement) {
    const StatementEntry& entry = *statement.entry;
    // A count is present only for some statements, and it lies in the word after the opcode, hence
    // firstWord + 1. Counts above the minimum are accepted here.
    if (statement.count && *statement.count < entry.argumentCount) {
      add(image_.wordOffset(statement.firstWord + 1),
          "count " + std::to_string(*statement.count) + " of " +
              std::string(keywordWithoutBlank(entry)) + " is below its minimum " +
              std::to_string(entry.argumentCount));
    }
    for (const Argument& argument : statement.arguments) {
      if (argument.kind == ArgumentKind::Target) {
        checkTarget(argument);
      } else {
        checkNodes(argument.node);
      }
    }
  }

  // Targets are byte offsets from the start of the code, while the code is held in words. Ten
  // words give 20 bytes, so the even values 0 to 18 are in range. The tests form a chain, so a
  // target yields at most one finding.
  void checkTarget(const Argument& argument) {
    const std::size_t at = image_.wordOffset(argument.firstWord);
    const int target = argument.target;
    const int codeBytes = static_cast<int>(image_.code.size() * 2);
    const auto text = [target] { return "jump target " + std::to_string(target); };
    if (target % 2 != 0) {
      add(at, text() + " is odd");
    } else if (target < 0 || target >= codeBytes) {
      add(at, text() + " is outside the code (0 to " + std::to_string(codeBytes - 2) + ")");
    } else if (!image_.isStatementStart(target)) {
      // After a failure the statements past it are unknown: judge only what was decoded.
      const std::size_t decoded =
          image_.statements.empty() ? 0 : image_.statements.back().endWord;
      // If the last decoded statement ends at word 6, target 8 (word 4) is judged, but target 12
      // (word 6) is left alone.
      if (image_.complete() || static_cast<std::size_t>(target) / 2 < decoded) {
        add(at, text() + " is not at the start of a statement");
      }
    }
  }

  // Walks the expression with an explicit stack instead of recursion, so deep nesting does not use
  // up the call stack. Operands are visited last to first; the sort in run() restores file order.
  void checkNodes(int root) {
    std::vector<int>& pending = pending_;
    pending.assign(1, root);
    while (!pending.empty()) {
      const ExpressionNode& node = image_.nodes[static_cast<std::size_t>(pending.back())];
      pending.pop_back();
      // Operands are queued before the node is judged, so those of an unknown opcode are checked
      // too. The reference node points into the image, not into pending, and survives the growth
      // of the list.
      pending.insert(pending.end(), node.operands.begin(), node.operands.end());
      switch (node.kind) {
        case NodeKind::Variable: checkVariable(node); break;
        case NodeKind::Operator:
        case NodeKind::Function: checkOperands(node); break;
        case NodeKind::Unknown:
          add(node.offset, "unknown operator or function opcode " + std::to_string(node.word));
          break;
        case NodeKind::Values:
          // More than one value is what the language writes for A!B and for
          // surplus function arguments; no value at all is never written.
          if (node.operands.empty()) add(node.offset, "the expression leaves no value");
          break;
        case NodeKind::Missing: break;  // reported with the operator that lacks it
      }
    }
  }

  void checkVariable(const ExpressionNode& node) {
    const std::size_t subscripts = node.operands.size();
    const VariableRecordImage* record = image_.findVariable(node.word);
    if (record == nullptr) {
      add(node.offset, "variable number " + std::to_string(node.word) + " has no record");
      // Without a record there is no dimension count to compare with, so just the general limit of
      // 3 applies.
      if (subscripts > 3) {
        add(node.offset + 2, "subscript count " + std::to_string(subscripts) +
                                 " is outside 0 to 3");
      }
      return;
    }
    if (subscripts != record->dimensionCount) {
      // Appended: GCC 12 warns falsely (-Wrestrict) on "V" + text.
      std::string message(1, 'V');
      message += std::to_string(node.word);
      message += " has " + plural(record->dimensionCount, "dimension", "dimensions") + " but " +
                 plural(subscripts, "subscript", "subscripts");
      add(node.offset + 2, message);
    }
  }

  // The operand list has a slot for each operand required, with a Missing node where none was
  // found. Two slots with one Missing therefore read "needs 2 operands, 1 given".
  void checkOperands(const ExpressionNode& node) {
    const std::size_t needed = node.operands.size();
    const std::size_t given = static_cast<std::size_t>(std::count_if(
        node.operands.begin(), node.operands.end(), [&](int operand) {
          return image_.nodes[static_cast<std::size_t>(operand)].kind != NodeKind::Missing;
        }));
    if (given == needed) return;
    const std::string name(rowName(node.row));
    if (node.kind == NodeKind::Function) {
      add(node.offset, "function " + name + " needs " +
                           plural(needed, "argument", "arguments") + ", " +
                           std::to_string(given) + " given");
    } else {
      add(node.offset, "operator \"" + name + "\" needs " +
                           plural(needed, "operand", "operands") + ", " +
                           std::to_string(given) + " given");
    }
  }

  // Called for complete images only. The empty case returns early because back() needs at least
  // one statement.
  void checkEnd() {
    if (image_.code.empty()) {
      add(image_.codeOffset, "the code holds no END word");
      return;
    }
    const Statement& last = image_.statements.back();
    // Both conditions are needed: the last statement must have the END opcode and consist of that
    // single word. The finding points at the last word of the code.
    if (last.opcode != EndOpcode || last.endWord != last.firstWord + 1) {
      add(image_.wordOffset(image_.code.size() - 1), "the code does not end with the END word");
    }
  }

  // Held by reference, so the image must outlive the checker.
  const ProgramImage& image_;
  std::vector<ProgramProblem> problems_;
  std::vector<int> pending_;  // checkNodes' work list, kept for the next expression
};

}  // namespace

// The result is returned by value, so a temporary image, as passed by checkProgramBytes, is
// sufficient.
std::vector<ProgramProblem> checkProgram(const ProgramImage& image) {
  return Checker(image).run();
}

// Returns nullopt for an accepted program, otherwise the line describing its first problem.
std::optional<std::string> checkProgramBytes(const std::vector<std::uint8_t>& bytes) {
  // The lean check gives the verdict; only a program that fails it is decoded
  // to word its first problem.
  const std::optional<std::size_t> offset = firstProblemOffset(bytes);
  if (!offset) return std::nullopt;
  const std::vector<ProgramProblem> problems = checkProgram(readProgram(bytes));
  if (problems.empty() || problems.front().offset != *offset) {
    // The two checks agree on every input the tests and the fuzz target try;
    // should they ever differ, the program is refused all the same.
    return ProgramProblem{*offset, "the lean check and the full check disagree"}.line();
  }
  return problems.front().line();
}

std::optional<std::string> checkProgramBytes(std::span<const std::uint8_t> head,
                                             std::span<const std::uint8_t> tail) {
  if (!firstProblemOffset(head, tail)) return std::nullopt;
  // Only a program that fails is joined, to word its problem.
  std::vector<std::uint8_t> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  // The overload above repeats the lean check on the joined bytes, so the reported offset counts
  // from the start of head.
  return checkProgramBytes(bytes);
}

}  // namespace zolc::program
