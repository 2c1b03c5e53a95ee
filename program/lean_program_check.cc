// The lean check follows the reader's layout rules and the checker's rules in
// file order, so it can stop at the first problem of the header, of a
// variable record or of the code size. In the code it walks the words once,
// keeping only the number of values on each open expression's stack; a
// statement's problems count only once the statement decodes completely (the
// checker judges only decoded statements), and jump targets are judged after
// the walk, when every statement start is known.
#include "program/lean_program_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "context/code_stream.h"
#include "context/statement_opcodes.h"
#include "context/variable_table.h"
#include "expressions/expression_table.h"
#include "program/program_reader.h"
#include "program/program_writer.h"
#include "statements/statement_table.h"
#include "values/value.h"

namespace zolc::program {

namespace {

inline constexpr std::size_t NoProblem = std::numeric_limits<std::size_t>::max();
inline constexpr std::int64_t MaximumElements = MaxElementCount;
inline constexpr int MaximumCodeSize = CodeBufferSize;

// What the reader decodes after a statement opcode, in its order: a count
// word (variadic), the items (variable references where the routine takes
// them, expressions elsewhere), then a jump target.
struct StatementShape {
  bool known = false;  // the opcode writes a statement
  bool variadic = false;
  bool target = false;
  bool laterItemsAreReferences = false;  // items from the third on
  std::uint8_t firstReferences = 0;      // bit i: item i (i < 2) is a variable reference
  std::int16_t items = 0;                // variadic: the fewest the count may give
};

StatementShape shapeOf(const StatementEntry* entry) {
  StatementShape shape;
  if (entry == nullptr) return shape;
  shape.known = true;
  switch (entry->routine) {
    case StatementRoutine::ExpressionArguments:
    case StatementRoutine::ResultVariableArguments:
    case StatementRoutine::VariableArguments:
      shape.items = entry->argumentCount;
      shape.variadic = entry->variadic;
      if (entry->routine == StatementRoutine::VariableArguments) {
        shape.firstReferences = 0b11;
        shape.laterItemsAreReferences = true;
      } else if (entry->routine == StatementRoutine::ResultVariableArguments) {
        shape.firstReferences = 0b10;
      }
      break;
    case StatementRoutine::Assignment:
      shape.items = 2;
      shape.firstReferences = 0b01;
      break;
    case StatementRoutine::JumpToLabel: shape.target = true; break;
    case StatementRoutine::Conditional:
      shape.items = 1;
      shape.target = true;
      break;
    case StatementRoutine::BlockEnd:
    case StatementRoutine::CountedLoop:
    case StatementRoutine::Declaration: break;  // not decoded: they write no statement
  }
  return shape;
}

// The reader's opcode lookups, kept in small arrays as the walk meets the
// opcodes (a program uses few of them), and the type codes' rules.
class DecodingTables {
 public:
  DecodingTables() {
    operands_.fill(NotLookedUp);
    for (std::size_t code = 0; code < kindWords_.size(); ++code) {
      if (isValidTypeCode(static_cast<int>(code))) {
        kindWords_[code] = kindWord(static_cast<TypeCode>(code));
        validTypes_[code] = true;
        if (code != static_cast<std::size_t>(TypeCode::String)) {
          imageStarts_[code] = kindWords_[code] | (static_cast<std::uint32_t>(code) << 16);
        }
      }
    }
  }

  // The shape of a statement opcode, null for a word that is none; valid
  // until the next call.
  const StatementShape* statement(std::int16_t opcode) {
    const auto index = static_cast<std::size_t>(static_cast<std::uint16_t>(opcode));
    StatementShape* shape = &other_;
    if (index < statements_.size()) {
      shape = &statements_[index];
      if (!lookedUp_[index]) {
        *shape = shapeOf(decodingEntry(opcode));
        lookedUp_[index] = true;
      }
    } else {
      other_ = shapeOf(decodingEntry(opcode));
    }
    return shape->known ? shape : nullptr;
  }

  // The operands an operator or function opcode (negative) takes, or -1.
  int operandsOf(std::int16_t opcode) {
    const auto index = static_cast<std::size_t>(-static_cast<int>(opcode));
    if (index >= operands_.size()) return lookUpOperands(opcode);
    std::int8_t& operands = operands_[index];
    if (operands == NotLookedUp) operands = static_cast<std::int8_t>(lookUpOperands(opcode));
    return operands;
  }

  bool validType(std::int16_t code) const {
    const auto index = static_cast<std::size_t>(static_cast<std::uint16_t>(code));
    return index < validTypes_.size() ? validTypes_[index] : isValidTypeCode(code);
  }

  // The first four bytes of the value image (kind word, type code) a record
  // of a type code other than STRING holds, read as a little-endian number;
  // 0 for STRING and for other codes.
  std::uint32_t imageStartOf(std::uint16_t code) const {
    return code < imageStarts_.size() ? imageStarts_[code] : 0;
  }

  // For a valid type code.
  std::uint16_t kindWordOf(std::int16_t code) const {
    const auto index = static_cast<std::size_t>(static_cast<std::uint16_t>(code));
    return index < kindWords_.size() ? kindWords_[index] : kindWord(static_cast<TypeCode>(code));
  }

 private:
  static constexpr std::int8_t NotLookedUp = -2;

  static int lookUpOperands(std::int16_t opcode) {
    const int row = expressionRowOfOpcode(opcode);
    return row < 0 ? -1 : operandCount(row);
  }

  std::array<StatementShape, 128> statements_{};
  std::array<bool, 128> lookedUp_{};
  StatementShape other_;                     // of an opcode outside statements_
  std::array<std::int8_t, 192> operands_{};  // by the negated opcode
  std::array<std::uint16_t, 16> kindWords_{};
  std::array<bool, 16> validTypes_{};
  std::array<std::uint32_t, 16> imageStarts_{};
};

std::uint16_t wordAt(const std::uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  } else {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
  }
}

// The check of a file of fileSize bytes whose first bytes are head. The
// layout before the code is read from head alone: any part of it that head
// does not hold is a problem there (for a head that is the whole file, the
// file's problem).
class LeanCheck {
 public:
  LeanCheck(std::span<const std::uint8_t> head, std::size_t fileSize)
      : bytes_(head), fileSize_(fileSize) {}

  // The first problem of the header, the records or the code size, or
  // NoProblem; then codeOffset() tells where the code begins.
  std::size_t checkLayout() {
    if (const std::size_t header = checkHeader(); header != NoProblem) return header;
    if (const std::size_t records = checkRecords(); records != NoProblem) return records;
    return checkCodeSize();
  }

  std::size_t codeOffset() const { return codeOffset_; }

  struct CodeVerdict {
    std::size_t firstProblem;
    bool badTarget;  // a target not at a statement start (listing walk: judged in firstProblem)
  };
  CodeVerdict walkCode(const std::uint8_t* code, bool listTargets);

  // The first problem from the code on; code holds the file's bytes from codeOffset().
  std::size_t checkCode(const std::uint8_t* code) {
    // A walk that only marks the jump targets tells whether any is wrong;
    // only then does a walk that lists them find the first (labels-l 119 K
    // instructions, 0.8 %).
    const CodeVerdict marked = walkCode(code, false);
    return marked.badTarget ? walkCode(code, true).firstProblem : marked.firstProblem;
  }

 private:
  bool available(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && bytes_.size() - offset >= count;
  }

  // The little-endian word at offset; callers have checked that it is there.
  std::uint16_t word(std::size_t offset) const { return wordAt(bytes_.data() + offset); }

  std::size_t clipped(std::size_t offset) const { return std::min(offset, bytes_.size()); }

  std::size_t checkHeader() const {
    const std::size_t count = std::min(bytes_.size(), HeaderSize);
    for (std::size_t i = 0; i < count && i < ProgramFileHeader.size(); ++i) {
      if (bytes_[i] != static_cast<unsigned char>(ProgramFileHeader[i])) return i;
    }
    return count < HeaderSize ? count : NoProblem;
  }

  // Every problem of a record lies inside it, so the first record with one
  // holds the first problem.
  std::size_t checkRecords() {
    if (!available(VariableCountOffset, 2)) return VariableCountOffset;
    const auto count = static_cast<std::int16_t>(word(VariableCountOffset));
    if (count < 0) return VariableCountOffset;
    // The compiler numbers its records from 1 to their count.
    dimensionsOfNumber_.assign(static_cast<std::size_t>(count) + 1, 0);
    std::size_t start = FirstRecordOffset;
    // Held in locals: the entries made below could otherwise alias them.
    const std::uint8_t* const data = bytes_.data();
    const std::size_t heldBytes = bytes_.size();
    std::uint8_t* dimensionsOf = dimensionsOfNumber_.data();
    std::size_t numbers = dimensionsOfNumber_.size();
    for (int index = 1; index <= count; ++index) {
      if (const std::size_t plainSize =
              plainRecordSize(data + start, heldBytes - start, dimensionsOf, numbers, tables_)) {
        start += plainSize;
        continue;
      }
      std::size_t size = 0;
      if (const std::size_t problem = checkRecord(start, size); problem != NoProblem) return problem;
      start += size;
      // checkRecord may have grown the table.
      dimensionsOf = dimensionsOfNumber_.data();
      numbers = dimensionsOfNumber_.size();
    }
    codeSizeOffset_ = start;
    return NoProblem;
  }

  // The size of the record at record (left bytes from it to the end) when it
  // is a valid scalar with a number not used before, as most records are;
  // then it is entered in dimensionsOf as checkRecord enters it. 0 leaves the
  // judgement to checkRecord.
  static std::size_t plainRecordSize(const std::uint8_t* const record, const std::size_t left,
                                     std::uint8_t* const dimensionsOf, const std::size_t numbers,
                                     const DecodingTables& tables) {
    if (left < 13) return 0;
    std::size_t size = 19;
    if (left >= size) {
      const std::uint32_t imageStart = tables.imageStartOf(wordAt(record + 9));
      if (imageStart == 0) {
        size = 0;
      } else if ((wordAt(record + 11) | (static_cast<std::uint32_t>(wordAt(record + 13)) << 16)) !=
                 imageStart) {
        return 0;
      }
    } else {
      size = 0;
    }
    if (size == 0) {
      // A STRING scalar takes the quick way too: strings-l 114 K instructions (0.9 %).
      if (wordAt(record + 9) != static_cast<std::uint16_t>(TypeCode::String)) return 0;
      // L counts the text and its NUL.
      const std::size_t length = wordAt(record + 11);
      if (length == 0 || left - 13 < length || record[12 + length] != 0) return 0;
      size = 13 + length;
    }
    const auto number = static_cast<std::int16_t>(wordAt(record));
    if (number < 1 || static_cast<std::size_t>(number) >= numbers ||
        dimensionsOf[static_cast<std::size_t>(number)] != 0) {
      return 0;
    }
    // The dimension count and the three bounds, all 0.
    if ((record[2] | wordAt(record + 3) | wordAt(record + 5) | wordAt(record + 7)) != 0) return 0;
    dimensionsOf[static_cast<std::size_t>(number)] = 1;
    return size;
  }

  // The offset of the first problem of the record at start (the reader's
  // failure when it is cut short), else NoProblem and its size.
  std::size_t checkRecord(std::size_t start, std::size_t& size) {
    const std::size_t left = bytes_.size() - start;
    if (left < 11) {
      // The reader names the first field that is not complete.
      static constexpr std::size_t fieldEnds[] = {2, 3, 5, 7, 9, 11};
      std::size_t fieldStart = 0;
      for (const std::size_t end : fieldEnds) {
        if (left < end) break;
        fieldStart = end;
      }
      return start + fieldStart;
    }
    const auto typeCode = static_cast<std::int16_t>(word(start + 9));
    if (!tables_.validType(typeCode)) return start + 9;
    const bool isString = typeCode == static_cast<std::int16_t>(TypeCode::String);
    std::size_t textLength = 0;
    if (isString) {
      if (left < 13) return start + 11;
      textLength = word(start + 11);
      if (left - 13 < textLength) return start + 11;
      size = 13 + textLength;
    } else {
      if (left < 19) return left < 13 ? start + 11 : left < 15 ? start + 13 : start + 15;
      size = 19;
    }

    const auto number = static_cast<std::int16_t>(word(start));
    if (number < 1) return start;
    const auto slot = static_cast<std::size_t>(number);
    if (slot >= dimensionsOfNumber_.size()) dimensionsOfNumber_.resize(slot + 1, 0);
    if (dimensionsOfNumber_[slot] != 0) return start;  // the number is already used
    const std::uint8_t dimensionCount = bytes_[start + 2];
    if (dimensionCount > 3) return start + 2;
    const std::array<std::int16_t, 3> bounds = {static_cast<std::int16_t>(word(start + 3)),
                                                static_cast<std::int16_t>(word(start + 5)),
                                                static_cast<std::int16_t>(word(start + 7))};
    if (dimensionCount == 0) {
      // A scalar, as most records are: every bound is 0.
      if ((bounds[0] | bounds[1] | bounds[2]) != 0) {
        return start + (bounds[0] != 0 ? 3 : bounds[1] != 0 ? 5 : 7);
      }
    } else {
      std::int64_t elements = 1;
      bool negativeBound = false;
      for (std::size_t i = 0; i < dimensionCount; ++i) {
        negativeBound = negativeBound || bounds[i] < 0;
        elements *= static_cast<std::int64_t>(bounds[i]) + 1;
      }
      if (!negativeBound && elements > MaximumElements) return start + 3;
      for (std::size_t i = 0; i < 3; ++i) {
        if (i < dimensionCount ? bounds[i] < 0 : bounds[i] != 0) return start + 3 + 2 * i;
      }
    }
    if (isString) {
      if (textLength == 0) return start + 11;
      if (bytes_[start + 12 + textLength] != 0) return start + 12 + textLength;
    } else {
      if (word(start + 11) != tables_.kindWordOf(typeCode)) return start + 11;
      if (static_cast<std::int16_t>(word(start + 13)) != typeCode) return start + 13;
    }
    dimensionsOfNumber_[slot] = static_cast<std::uint8_t>(dimensionCount + 1);
    return NoProblem;
  }

  // Every problem of the code size lies at its word, before the code.
  std::size_t checkCodeSize() {
    const std::size_t offset = codeSizeOffset_;
    if (!available(offset, 2)) return clipped(offset);
    const auto size = static_cast<std::int16_t>(word(offset));
    if (size < 0 || size > MaximumCodeSize || size % 2 != 0) return offset;
    codeOffset_ = offset + 2;
    if (static_cast<std::size_t>(size) > fileSize_ - codeOffset_) return offset;
    words_ = static_cast<std::size_t>(size) / 2;
    return NoProblem;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t fileSize_;
  DecodingTables tables_;
  // Number -> dimension count + 1 of the record with it, 0 for none.
  std::vector<std::uint8_t> dimensionsOfNumber_;
  std::size_t codeSizeOffset_ = 0;
  std::size_t codeOffset_ = 0;
  std::size_t words_ = 0;
};

// A frame of an expression that encloses a variable whose subscripts are
// being read: the values on its stack, and the subscripts of its own owner
// still to come after it (-1: a whole expression).
struct Frame {
  std::int32_t values = 0;
  std::int32_t remainingSubscripts = -1;
};

// A jump target judged after the walk, when every statement start is known
// (word indexes: the code has at most 16383 words).
struct PendingTarget {
  std::uint16_t argumentWord = 0;
  std::uint16_t targetWord = 0;
};

// The walk over the code words, in one function so that its state stays in
// registers: the word pointer, the open expression's value count, the first
// problem of the statement being decoded.
LeanCheck::CodeVerdict LeanCheck::walkCode(const std::uint8_t* const code, const bool listTargets) {
  const std::size_t words = words_;
  const std::size_t base = codeOffset_;
  const std::uint8_t* const end = code + 2 * words;
  const std::uint8_t* const dimensionsOf = dimensionsOfNumber_.data();
  const std::size_t numbers = dimensionsOfNumber_.size();
  DecodingTables& tables = tables_;
  const auto read = [](const std::uint8_t* at) { return static_cast<std::int16_t>(wordAt(at)); };
  const auto offsetOf = [code, base](const std::uint8_t* at) {
    return base + static_cast<std::size_t>(at - code);
  };
  const auto indexOf = [code](const std::uint8_t* at) { return static_cast<std::size_t>(at - code) / 2; };
  // The subscript count a variable number's record gives it, -1 without a record.
  const auto expectedCount = [dimensionsOf, numbers](std::size_t number) {
    return (number < numbers ? dimensionsOf[number] : 0) - 1;
  };
  std::vector<std::uint64_t> starts((words + 63) / 64, 0);  // one bit per code word
  std::vector<std::uint64_t> targeted;   // one bit per code word, when not listing
  std::vector<PendingTarget> targets;
  if (listTargets) {
    targets.reserve(words / 2);  // a jump takes two words at least
  } else {
    targeted.assign(starts.size(), 0);
  }
  std::vector<Frame> frames;

  const std::uint8_t* p = code;     // the next word
  std::size_t failure = NoProblem;  // where decoding stopped
  std::size_t problem = NoProblem;  // the first of the statement being decoded
  // Problems inside a statement are found in the order of their offsets.
  const auto note = [&problem](std::size_t offset) {
    if (problem == NoProblem) problem = offset;
  };

  // One expression (ending with its 0) or one variable reference; false when
  // decoding stops inside it. values and remaining describe the innermost
  // open expression; frames[0, depth) holds the expressions that enclose it.
  const auto item = [&](bool reference) {
    std::int32_t values = 0;
    std::int32_t remaining = -1;
    std::size_t depth = 0;
    if (reference) {
      // A reference reads its first word as a variable number.
      if (end - p < 4) {
        failure = offsetOf(end);
        return false;
      }
      const std::uint8_t* const numberAt = p;
      const std::int16_t count = read(p + 2);
      p += 4;
      // Every record passed, so every record number is positive.
      const int expected = expectedCount(static_cast<std::uint16_t>(read(numberAt)));
      // A count that is negative never matches.
      if (static_cast<std::uint16_t>(count) != expected) {
        if (count < 0) {
          failure = offsetOf(numberAt + 2);
          return false;
        }
        note(offsetOf(expected < 0 ? numberAt : numberAt + 2));
      }
      if (count == 0) return true;  // the reference is a scalar
      remaining = count - 1;
    }
    for (;;) {
      if (p == end) {
        failure = offsetOf(end);
        return false;
      }
      const std::int16_t w = read(p);
      p += 2;
      if (w > 0) {
        if (p == end) {
          failure = offsetOf(end);
          return false;
        }
        const std::int16_t count = read(p);
        p += 2;
        const int expected = expectedCount(static_cast<std::size_t>(w));
        if (static_cast<std::uint16_t>(count) != expected) {
          if (count < 0) {
            failure = offsetOf(p - 2);
            return false;
          }
          note(offsetOf(expected < 0 ? p - 4 : p - 2));
        }
        if (count == 0) {
          ++values;
        } else {
          if (depth == frames.size()) frames.emplace_back();
          frames[depth++] = Frame{values, remaining};
          values = 0;
          remaining = count - 1;
        }
      } else if (w < 0) {
        const int needed = tables.operandsOf(w);
        if (needed >= 0 && needed <= values) {
          values += 1 - needed;
        } else {
          note(offsetOf(p - 2));  // an unknown operator or function, or too few operands
          if (needed >= 0) values = 0;
          ++values;
        }
      } else {
        if (values == 0) note(offsetOf(p - 2));  // the expression leaves no value
        if (remaining > 0) {
          --remaining;
          values = 0;
        } else if (remaining < 0 || depth == 0) {
          return true;  // the whole expression, or the reference's last subscript
        } else {
          // The last subscript: the variable is one value of the enclosing expression.
          --depth;
          values = frames[depth].values + 1;
          remaining = frames[depth].remainingSubscripts;
        }
      }
    }
  };

  // A statement that does not decode is not judged: its problems are
  // dropped, and it has recorded no target (a target is a statement's last
  // argument).
  std::size_t firstProblem = NoProblem;
  // Statements follow one another: the one that fails to decode begins where
  // the decoded ones end.
  const std::uint8_t* begin = code;
  while (p != end) {
    begin = p;
    problem = NoProblem;
    const StatementShape* const found = tables.statement(read(p));
    p += 2;
    if (found == nullptr) {
      failure = offsetOf(begin);
      break;
    }
    const StatementShape& shape = *found;
    int items = shape.items;
    if (shape.variadic) {
      if (p == end) {
        failure = offsetOf(end);
        break;
      }
      const std::int16_t given = read(p);
      p += 2;
      if (given < 0) {
        failure = offsetOf(p - 2);
        break;
      }
      if (given < shape.items) note(offsetOf(p - 2));
      items = given;
    }
    bool decoded = true;
    for (int i = 0; i < items && decoded; ++i) {
      decoded = item(i < 2 ? ((shape.firstReferences >> i) & 1) != 0 : shape.laterItemsAreReferences);
    }
    if (!decoded) break;
    if (shape.target) {
      if (p == end) {
        failure = offsetOf(end);
        break;
      }
      // A negative position is one past the largest the code may have.
      const auto position = static_cast<std::uint16_t>(read(p));
      if ((position & 1u) != 0 || position >= words * 2) {
        note(offsetOf(p));
      } else if (!listTargets) {
        targeted[position / 128] |= std::uint64_t{1} << (position / 2 % 64);
      } else {
        targets.push_back(PendingTarget{static_cast<std::uint16_t>(indexOf(p)),
                                        static_cast<std::uint16_t>(position / 2)});
      }
      p += 2;
    }
    const std::size_t beginWord = indexOf(begin);
    starts[beginWord / 64] |= std::uint64_t{1} << (beginWord % 64);
    firstProblem = std::min(firstProblem, problem);
  }

  const bool complete = failure == NoProblem;
  const std::size_t decodedWords = complete ? words : indexOf(begin);
  bool badTarget = false;
  if (!listTargets) {
    // Targets from the decoded end on are not judged.
    for (std::size_t i = 0; i < targeted.size() && i * 64 < decodedWords && !badTarget; ++i) {
      std::uint64_t wrong = targeted[i] & ~starts[i];
      if (decodedWords - i * 64 < 64) wrong &= (std::uint64_t{1} << (decodedWords - i * 64)) - 1;
      badTarget = wrong != 0;
    }
  }
  for (const PendingTarget& pending : targets) {
    const bool isStart = ((starts[pending.targetWord / 64] >> (pending.targetWord % 64)) & 1) != 0;
    if (!isStart && (complete || pending.targetWord < decodedWords)) {
      firstProblem = std::min(firstProblem, base + 2 * std::size_t{pending.argumentWord});
      break;
    }
  }
  if (complete) {
    // begin is the last statement's.
    if (words == 0) {
      firstProblem = std::min(firstProblem, base);
    } else if (read(begin) != EndOpcode || end != begin + 2) {
      firstProblem = std::min(firstProblem, offsetOf(end - 2));
    }
  }
  const std::size_t codeEnd = offsetOf(end);
  const std::size_t trailing = codeEnd < fileSize_ ? codeEnd : NoProblem;
  return CodeVerdict{std::min({firstProblem, failure, trailing}), badTarget};
}

std::optional<std::size_t> verdict(std::size_t offset) {
  if (offset == NoProblem) return std::nullopt;
  return offset;
}

}  // namespace

std::optional<std::size_t> firstProblemOffset(std::span<const std::uint8_t> bytes) {
  LeanCheck check(bytes, bytes.size());
  if (const std::size_t layout = check.checkLayout(); layout != NoProblem) return layout;
  return verdict(check.checkCode(bytes.data() + check.codeOffset()));
}

std::optional<std::size_t> firstProblemOffset(std::span<const std::uint8_t> head,
                                              std::span<const std::uint8_t> tail) {
  if (tail.empty()) return firstProblemOffset(head);
  LeanCheck check(head, head.size() + tail.size());
  // A layout that head holds completely is the file's layout; anything else
  // is judged on the joined bytes.
  if (check.checkLayout() != NoProblem || check.codeOffset() != head.size()) {
    std::vector<std::uint8_t> joined(head.begin(), head.end());
    joined.insert(joined.end(), tail.begin(), tail.end());
    return firstProblemOffset(joined);
  }
  return verdict(check.checkCode(tail.data()));
}

}  // namespace zolc::program
