// Decoding a program file. Every read is bounds-checked, every loop consumes
// input, and nested expressions are decoded with an explicit stack, so any
// byte sequence ends in a structure or a located failure, never in a crash, a
// hang or a deep recursion.
#include "program/program_reader.h"

#include <algorithm>
#include <map>
#include <utility>

#include "expressions/expression_table.h"
#include "values/date_time_money.h"
#include "values/value.h"

namespace zolc::program {

std::string ProgramProblem::line() const {
  return "offset " + std::to_string(offset) + ": " + message;
}

// readRecord picks the record layout by this answer, so typeCode has to be set before the call.
bool VariableRecordImage::isString() const {
  return typeCode == static_cast<std::int16_t>(TypeCode::String);
}

// The bytes are joined as unsigned values, lowest first, so the result does not depend on the
// host's byte order. 2C 01 00 00 gives 300 and FF FF FF FF gives -1.
std::int32_t VariableRecordImage::payloadNumber() const {
  const std::uint32_t bits = static_cast<std::uint32_t>(payload[0]) |
                             (static_cast<std::uint32_t>(payload[1]) << 8) |
                             (static_cast<std::uint32_t>(payload[2]) << 16) |
                             (static_cast<std::uint32_t>(payload[3]) << 24);
  return static_cast<std::int32_t>(bits);
}

// At most one NUL is dropped: the bytes "AB", NUL, NUL keep their first NUL. The view points into
// textBytes and is valid only as long as that string lives unchanged.
std::string_view VariableRecordImage::text() const {
  std::string_view bytes = textBytes;
  if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  return bytes;
}

// A bound is the highest index of its dimension, counted from 0, so bounds 4 and 9 give 5 * 10 =
// 50 elements. A record without dimensions counts as one element, and bounds beyond dimensionCount
// are ignored.
std::optional<std::int64_t> VariableRecordImage::elementCount() const {
  // The count is a raw byte of the file and may be up to 255; this test keeps the loop inside the
  // three bounds.
  if (dimensionCount > 3) return std::nullopt;
  std::int64_t count = 1;
  for (std::size_t i = 0; i < dimensionCount; ++i) {
    if (bounds[i] < 0) return std::nullopt;
    count *= static_cast<std::int64_t>(bounds[i]) + 1;  // at most 32768^3
  }
  return count;
}

bool VariableRecordImage::hasNonDefaultValue() const {
  switch (static_cast<TypeCode>(typeCode)) {
    case TypeCode::String: return !text().empty();
    case TypeCode::Date:
      // A date is compared by the low two payload bytes alone, and a BOOLEAN below by its first
      // byte, while the other numeric types use all four.
      return (static_cast<unsigned>(payload[0]) | (static_cast<unsigned>(payload[1]) << 8)) !=
             DefaultDayNumber;
    case TypeCode::Boolean: return payload[0] != 0;
    case TypeCode::Integer:
    case TypeCode::Money:
    case TypeCode::Time: return payloadNumber() != 0;
  }
  return false;
}

// The vector holds index + 1 so that 0 can mean "no record": if the first record of number 7 is
// variables[2], slot 7 holds 3. The map holds plain indexes. The returned pointer refers into
// variables and is lost when that vector grows.
const VariableRecordImage* ProgramImage::findVariable(int number) const {
  if (number > 0) {
    const auto index = static_cast<std::size_t>(number);
    if (index >= positiveVariableIndex.size() || positiveVariableIndex[index] == 0) return nullptr;
    return &variables[positiveVariableIndex[index] - 1];
  }
  const auto found = otherVariableIndex.find(number);
  return found == otherVariableIndex.end() ? nullptr : &variables[found->second];
}

// Positions count bytes and statements are indexed by words, so position 12 looks for word 6. The
// binary search relies on statements being in ascending firstWord order, which readStatements
// ensures by appending as it advances. A statement whose decoding failed is not in the list.
bool ProgramImage::isStatementStart(int position) const {
  if (position < 0 || position % 2 != 0) return false;
  const std::size_t word = static_cast<std::size_t>(position) / 2;
  const auto found = std::lower_bound(
      statements.begin(), statements.end(), word,
      [](const Statement& statement, std::size_t w) { return statement.firstWord < w; });
  return found != statements.end() && found->firstWord == word;
}

namespace {

// Rows refused here get no slot in buildDecodingEntries, so decodingEntry cannot return them. A
// new routine that writes code needs a case both here and in Decoder::readArguments; without one
// here, an opcode that only its rows carry would be reported as unknown.
bool writesStatement(StatementRoutine routine) {
  switch (routine) {
    case StatementRoutine::ExpressionArguments:
    case StatementRoutine::ResultVariableArguments:
    case StatementRoutine::VariableArguments:
    case StatementRoutine::Assignment:
    case StatementRoutine::JumpToLabel:
    case StatementRoutine::Conditional: return true;
    case StatementRoutine::BlockEnd:
    case StatementRoutine::CountedLoop:
    case StatementRoutine::Declaration: return false;
  }
  return false;
}

// A table indexed by opcode over the range the opcodes of its rows span.
template <typename Entry>
class OpcodeIndex {
 public:
  // Both ends are included: lowest -161 and highest 0 make 162 slots, each starting as none.
  OpcodeIndex(int lowest, int highest, Entry none)
      : lowest_(lowest), entries_(static_cast<std::size_t>(highest - lowest + 1), none), none_(none) {}

  // There is no range check, so the opcode must lie between the two limits given to the
  // constructor.
  Entry& slot(int opcode) { return entries_[static_cast<std::size_t>(opcode - lowest_)]; }
  // Accepts any 16-bit opcode. An opcode below lowest_ gives a negative difference, which turns
  // into a huge unsigned index, so the one comparison covers both ends of the range.
  Entry find(int opcode) const {
    const auto index = static_cast<std::size_t>(static_cast<unsigned>(opcode - lowest_));
    return index < entries_.size() ? entries_[index] : none_;
  }

 private:
  int lowest_;
  std::vector<Entry> entries_;
  Entry none_;
};

OpcodeIndex<const StatementEntry*> buildDecodingEntries() {
  // Starting both limits at 0 keeps 0 inside the range and the size at least 1, whatever the table
  // holds.
  int lowest = 0;
  int highest = 0;
  for (const StatementEntry& entry : statementTable) {
    lowest = std::min<int>(lowest, entry.opcode);
    highest = std::max<int>(highest, entry.opcode);
  }
  OpcodeIndex<const StatementEntry*> entries(lowest, highest, nullptr);
  for (const StatementEntry& entry : statementTable) {
    const StatementEntry*& slot = entries.slot(entry.opcode);
    // Several rows may share an opcode; the null test lets the first suitable one keep the slot.
    if (writesStatement(entry.routine) && slot == nullptr) slot = &entry;
  }
  // The one-word spellings read better than the first rows "GO TO" and "GO SUB".
  for (std::string_view keyword : {std::string_view("GOTO "), std::string_view("GOSUB ")}) {
    const StatementEntry* entry = findStatement(keyword);
    // The row is taken only if its keyword is exactly the one asked for, trailing blank included.
    // It replaces whatever the loop above put into the slot.
    if (entry != nullptr && entry->keyword == keyword) entries.slot(entry->opcode) = entry;
  }
  return entries;
}

bool decodesInCode(int row) {
  return row != FunctionTerminatorRow && row != OperatorTerminatorRow &&
         row != OpenParenthesisRow && row != CloseParenthesisRow;
}

// Every row widens the range, but only those that pass decodesInCode fill a slot, the first row of
// an opcode winning. Row numbers start at 0, so -1 is free to mean "no row"; decodeItem turns it
// into an Unknown node.
OpcodeIndex<int> buildExpressionRows() {
  int lowest = 0;
  int highest = 0;
  for (int row = 0; row < ExpressionRowCount; ++row) {
    lowest = std::min<int>(lowest, expressionTable[static_cast<std::size_t>(row)].opcode);
    highest = std::max<int>(highest, expressionTable[static_cast<std::size_t>(row)].opcode);
  }
  OpcodeIndex<int> rows(lowest, highest, -1);
  for (int row = 0; row < ExpressionRowCount; ++row) {
    int& slot = rows.slot(expressionTable[static_cast<std::size_t>(row)].opcode);
    if (decodesInCode(row) && slot < 0) slot = row;
  }
  return rows;
}

class Decoder {
 public:
  Decoder(std::span<const std::uint8_t> bytes, ProgramImage& image)
      : bytes_(bytes), image_(image) {}

  // Without the statements, the records are only measured, not kept.
  void run(bool withStatements = true) {
    image_.fileSize = bytes_.size();
    if (!readHeader() || !(withStatements ? readVariables() : skipVariables()) || !readCodeSize()) return;
    if (withStatements) readStatements();
  }

 private:
  void fail(std::size_t offset, std::string message) {
    image_.failure = ProgramProblem{offset, std::move(message)};
  }

  // Comparing with the bytes left avoids the sum offset + count, which could overflow. The first
  // test keeps the subtraction from wrapping. With 50 bytes, offset 48 and count 2 just fit.
  bool available(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && bytes_.size() - offset >= count;
  }

  // Reads a little-endian word, so 2C 01 gives 300. Nothing is checked here: the caller must have
  // asked available() for both bytes.
  std::uint16_t word(std::size_t offset) const {
    return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }

  bool readHeader() {
    const std::size_t count = std::min(bytes_.size(), HeaderSize);
    // A short header is kept as far as it goes, even though decoding then stops.
    image_.header.assign(reinterpret_cast<const char*>(bytes_.data()), count);
    if (count < HeaderSize) {
      fail(count, "file ends inside the header (48 bytes)");
      return false;
    }
    return true;
  }

  bool readVariables() {
    if (!available(VariableCountOffset, 2)) {
      fail(VariableCountOffset, "file ends before the variable count");
      return false;
    }
    // Read as signed, so FF FF becomes -1 and is refused below. A count of 0 is accepted and puts
    // the code size directly at offset 50.
    const auto count = static_cast<std::int16_t>(word(VariableCountOffset));
    image_.variableCount = count;
    if (count < 0) {
      fail(VariableCountOffset, "variable count " + std::to_string(count) + " is negative");
      return false;
    }
    std::size_t offset = FirstRecordOffset;
    for (int index = 1; index <= count; ++index) {
      if (!readRecord(offset, index, count)) return false;
      // Records differ in length, so each start is known only after the record before it. A
      // 19-byte record at 50 puts the next at 69; a STRING with length word 5 there takes 18 bytes
      // and leads to 87.
      offset += image_.variables.back().size;
    }
    image_.codeSizeOffset = offset;
    return true;
  }

  // The records' layout only, for readers of the code alone: a record that
  // does not fit fails with one message for all.
  bool skipVariables() {
    if (!available(VariableCountOffset, 2) || static_cast<std::int16_t>(word(VariableCountOffset)) < 0) {
      fail(VariableCountOffset, "no variable count");
      return false;
    }
    const auto count = static_cast<std::int16_t>(word(VariableCountOffset));
    image_.variableCount = count;
    std::size_t offset = FirstRecordOffset;
    for (int index = 1; index <= count; ++index) {
      if (!available(offset, 13) || !isValidTypeCode(static_cast<std::int16_t>(word(offset + 9)))) {
        fail(std::min(offset, bytes_.size()), "variable record " + std::to_string(index) + " does not fit");
        return false;
      }
      const bool text = static_cast<std::int16_t>(word(offset + 9)) == static_cast<std::int16_t>(TypeCode::String);
      const std::size_t size = text ? 13 + static_cast<std::size_t>(word(offset + 11)) : 19;
      if (!available(offset, size)) {
        fail(offset, "variable record " + std::to_string(index) + " does not fit");
        return false;
      }
      offset += size;
    }
    image_.codeSizeOffset = offset;
    return true;
  }

  bool readRecord(std::size_t start, int index, int count) {
    // Spelt out only for a failure.
    const auto name = [&] { return "variable record " + std::to_string(index) + " of " + std::to_string(count); };
    // The offset is capped at the file size, so the report never points past the end.
    const auto truncated = [&](std::size_t offset) {
      fail(std::min(offset, bytes_.size()), "file ends inside " + name());
      return false;
    };
    VariableRecordImage record;
    record.offset = start;
    if (!available(start, 11)) {
      // Name the first field that is not complete.
      static constexpr std::size_t fieldEnds[] = {2, 3, 5, 7, 9, 11};
      std::size_t fieldStart = 0;
      for (std::size_t end : fieldEnds) {
        // If only 4 bytes of the record are left, the ends 2 and 3 fit and 5 does not, so the
        // failure is placed at start + 3, the first bound. One of the tests must fail, because the
        // 11 bytes did not fit.
        if (!available(start, end)) return truncated(start + fieldStart);
        fieldStart = end;
      }
    }
    record.number = static_cast<std::int16_t>(word(start));
    record.dimensionCount = bytes_[start + 2];
    // All three bounds take up space in the record whatever dimensionCount says. Neither is judged
    // here; elementCount() does that.
    for (std::size_t i = 0; i < 3; ++i) {
      record.bounds[i] = static_cast<std::int16_t>(word(start + 3 + 2 * i));
    }
    record.typeCode = static_cast<std::int16_t>(word(start + 9));
    // The type decides how the rest of the record is laid out, so an unknown code leaves no way to
    // find the next record.
    if (!isValidTypeCode(record.typeCode)) {
      fail(start + 9, name() + " has the unknown type code " + std::to_string(record.typeCode));
      return false;
    }
    if (record.isString()) {
      if (!available(start + 11, 2)) return truncated(start + 11);
      record.textLength = word(start + 11);
      if (!available(start + 13, record.textLength)) {
        // The failure points at the length word, as it is the length that does not fit the file.
        fail(start + 11, "the STRING length " + std::to_string(record.textLength) + " of " +
                             name() + " runs past the end of the file");
        return false;
      }
      record.textBytes.assign(reinterpret_cast<const char*>(bytes_.data() + start + 13),
                              record.textLength);
      record.size = 13 + static_cast<std::size_t>(record.textLength);
    } else {
      // Three separate tests let the failure name the field that is cut off: kind word, image type
      // or payload.
      if (!available(start + 11, 2)) return truncated(start + 11);
      if (!available(start + 13, 2)) return truncated(start + 13);
      if (!available(start + 15, 4)) return truncated(start + 15);
      record.kindWord = word(start + 11);
      record.imageTypeCode = static_cast<std::int16_t>(word(start + 13));
      std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start + 15), 4,
                  record.payload.begin());
      record.size = 19;
    }
    if (record.number > 0) {
      std::vector<std::uint32_t>& index = image_.positiveVariableIndex;
      const auto number = static_cast<std::size_t>(record.number);
      // The table grows to the highest number met, at most 32768 slots, with 0 in the gaps.
      if (index.size() <= number) index.resize(number + 1, 0);
      // This runs before push_back, so size() is still the index this record will get. A repeated
      // number keeps its first entry, though the later record is stored in variables too.
      if (index[number] == 0) index[number] = static_cast<std::uint32_t>(image_.variables.size() + 1);
    } else {
      // emplace leaves an existing key alone, so the first record wins here as well.
      image_.otherVariableIndex.emplace(record.number, image_.variables.size());
    }
    image_.variables.push_back(std::move(record));
    return true;
  }

  bool readCodeSize() {
    const std::size_t offset = image_.codeSizeOffset;
    if (!available(offset, 2)) {
      fail(std::min(offset, bytes_.size()), "file ends before the code size");
      return false;
    }
    const auto size = static_cast<std::int16_t>(word(offset));
    image_.codeSize = size;
    image_.codeOffset = offset + 2;
    if (size < 0) {
      fail(offset, "code size " + std::to_string(size) + " is negative");
      return false;
    }
    // Cannot wrap, as the two bytes of the size word were found to be available.
    const std::size_t remaining = bytes_.size() - image_.codeOffset;
    if (static_cast<std::size_t>(size) > remaining) {
      fail(offset, "code size " + std::to_string(size) + " exceeds the " +
                       std::to_string(remaining) + " bytes that remain");
      return false;
    }
    // An odd size loses its last byte here: 7 bytes give 3 words, while codeSize keeps the 7.
    // Bytes after the code are not read.
    const std::size_t words = static_cast<std::size_t>(size) / 2;
    image_.code.reserve(words);
    for (std::size_t i = 0; i < words; ++i) {
      image_.code.push_back(static_cast<std::int16_t>(word(image_.codeOffset + 2 * i)));
    }
    return true;
  }

  // --- code ---

  std::optional<std::int16_t> take() {
    // At the end of the code nothing is consumed and no failure is recorded.
    if (next_ >= image_.code.size()) return std::nullopt;
    return image_.code[next_++];
  }

  // Uses current_.entry for the name, so it may be called only once readStatements has found the
  // row of the opcode.
  void failInside() {
    const Statement& statement = current_;
    fail(image_.wordOffset(image_.code.size()),
         "code ends inside the " + std::string(keywordWithoutBlank(*statement.entry)) +
             " statement at code position " + std::to_string(statement.position()));
  }

  // Nodes refer to each other by index because push_back may move them. For the same reason a
  // reference into image_.nodes must not be held across this call.
  int addNode(NodeKind kind, std::int16_t word, std::size_t offset, int row = -1) {
    image_.nodes.push_back(ExpressionNode{kind, word, offset, row, {}});
    return static_cast<int>(image_.nodes.size() - 1);
  }

  // One expression (ending with its 0) or one variable reference; returns the
  // root node, or nullopt after a failure.
  std::optional<int> decodeItem(bool reference) {
    // frames_[0..depth) is the stack; the frames above keep their buffers
    // for the next push.
    std::size_t depth = 0;
    // An owner of -1 marks the outermost expression, which is nobody's subscript. Adding a frame
    // may move the others, so references into frames_ do not survive a push.
    const auto push = [&](int owner, int remaining) {
      if (depth == frames_.size()) frames_.emplace_back();
      Frame& frame = frames_[depth++];
      frame.values.clear();
      frame.owner = owner;
      frame.remaining = remaining;
    };
    // Node indexes start at 0, so a negative result means that the root is not known yet.
    int result = -1;

    // The stack is empty only when the variable is itself the reference asked for; otherwise it
    // becomes a value of the expression around it.
    const auto finishVariable = [&](int variable) {
      if (depth == 0) {
        result = variable;
      } else {
        frames_[depth - 1].values.push_back(variable);
      }
    };
    // Reads the subscript count after a variable number.
    const auto beginVariable = [&](std::int16_t number, std::size_t offset) {
      const std::size_t countOffset = image_.wordOffset(next_);
      const std::optional<std::int16_t> count = take();
      if (!count) {
        failInside();
        return false;
      }
      if (*count < 0) {
        fail(countOffset, "subscript count " + std::to_string(*count) + " of V" +
                              std::to_string(number) + " is negative");
        return false;
      }
      // The node is created before its subscripts are decoded, so that their frames can name it as
      // owner.
      const int variable = addNode(NodeKind::Variable, number, offset);
      if (*count == 0) {
        finishVariable(variable);
      } else {
        // The new frame is the first subscript, which leaves count - 1 to follow. With a count of
        // 2, the first frame has 1 remaining, its end word opens a second with 0, and the end of
        // that one finishes the variable.
        push(variable, *count - 1);
      }
      return true;
    };

    // A reference has no end word of its own and is complete after its last subscript. Its number
    // is taken as it stands, whatever its sign.
    if (reference) {
      const std::size_t offset = image_.wordOffset(next_);
      const std::optional<std::int16_t> number = take();
      if (!number) {
        failInside();
        return std::nullopt;
      }
      if (!beginVariable(*number, offset)) return std::nullopt;
    } else {
      push(-1, 0);
    }

    // At least one frame is open whenever this loop runs. The words 5 1 3 0 0 0 show the course:
    // V5 has one subscript, V3 with count 0 is its value, the next 0 ends the subscript and the
    // last one the whole expression.
    while (result < 0) {
      const std::size_t offset = image_.wordOffset(next_);
      const std::optional<std::int16_t> w = take();
      if (!w) {
        failInside();
        return std::nullopt;
      }
      if (*w > 0) {
        if (!beginVariable(*w, offset)) return std::nullopt;
      } else if (*w == 0) {
        Frame& frame = frames_[--depth];
        const int owner = frame.owner;
        const int remaining = frame.remaining;
        int root;
        // A well-formed expression leaves exactly one value. Any other number is wrapped in a
        // Values node, so decoding goes on and the finding is left to the checker.
        if (frame.values.size() == 1) {
          root = frame.values.front();
        } else {
          root = addNode(NodeKind::Values, 0, offset);
          image_.nodes[static_cast<std::size_t>(root)].operands = std::move(frame.values);
        }
        if (owner < 0) {
          result = root;
        } else {
          image_.nodes[static_cast<std::size_t>(owner)].operands.push_back(root);
          if (remaining > 0) {
            push(owner, remaining - 1);
          } else {
            finishVariable(owner);
          }
        }
      } else {
        std::vector<int>& values = frames_[depth - 1].values;
        const int row = expressionRowOfOpcode(*w);
        if (row < 0) {
          // The operand count of an unknown word is not known, so it takes nothing from the stack
          // and stands as a value itself.
          values.push_back(addNode(NodeKind::Unknown, *w, offset));
          continue;
        }
        const std::size_t needed = static_cast<std::size_t>(operandCount(row));
        const std::size_t present = std::min(needed, values.size());
        std::vector<int> operands;
        operands.reserve(needed);
        // Missing operands are put in front: a two-operand operator that finds one value gets
        // Missing on the left and that value on the right. They carry the offset of the operator's
        // word.
        for (std::size_t i = present; i < needed; ++i) {
          operands.push_back(addNode(NodeKind::Missing, 0, offset));
        }
        operands.insert(operands.end(), values.end() - static_cast<std::ptrdiff_t>(present),
                        values.end());
        values.resize(values.size() - present);
        // Function rows come before FunctionTerminatorRow in the table; operandCount relies on the
        // same split.
        const NodeKind kind = row < FunctionTerminatorRow ? NodeKind::Function : NodeKind::Operator;
        const int node = addNode(kind, *w, offset, row);
        image_.nodes[static_cast<std::size_t>(node)].operands = std::move(operands);
        frames_[depth - 1].values.push_back(node);
      }
    }
    return result;
  }

  bool decodeArgument(ArgumentKind kind) {
    Argument argument;
    argument.kind = kind;
    argument.firstWord = next_;
    if (kind == ArgumentKind::Target) {
      const std::optional<std::int16_t> target = take();
      if (!target) {
        failInside();
        return false;
      }
      // Stored unchecked: an odd or out-of-range target is still decoded, and isStatementStart can
      // test it later.
      argument.target = *target;
    } else {
      const std::optional<int> node = decodeItem(kind == ArgumentKind::Variable);
      if (!node) return false;
      argument.node = *node;
    }
    argument.endWord = next_;
    current_.arguments.push_back(argument);
    return true;
  }

  void readStatements() {
    while (next_ < image_.code.size()) {
      const std::size_t offset = image_.wordOffset(next_);
      // The old statement was moved away; a fresh one also clears the optional count word and the
      // arguments.
      current_ = Statement{};
      current_.firstWord = next_;
      current_.opcode = *take();
      current_.entry = decodingEntry(current_.opcode);
      // Without a row the length of the statement is unknown, so the start of the next one cannot
      // be found.
      if (current_.entry == nullptr) {
        fail(offset, "unknown statement opcode " + std::to_string(current_.opcode) +
                         " at code position " + std::to_string(current_.position()));
        return;
      }
      // A statement cut short is not added to statements, though nodes already decoded for it stay
      // in nodes.
      if (!readArguments()) return;
      current_.endWord = next_;
      image_.statements.push_back(std::move(current_));
    }
  }

  bool readArguments() {
    const StatementEntry& entry = *current_.entry;
    switch (entry.routine) {
      case StatementRoutine::ExpressionArguments:
      case StatementRoutine::ResultVariableArguments:
      case StatementRoutine::VariableArguments: {
        int count = entry.argumentCount;
        // A variadic statement writes its count word before the arguments, and that number
        // replaces the one in the row. A count of 0 reads no arguments.
        if (entry.variadic) {
          const std::size_t countOffset = image_.wordOffset(next_);
          const std::optional<std::int16_t> given = take();
          if (!given) {
            failInside();
            return false;
          }
          if (*given < 0) {
            fail(countOffset, "count word " + std::to_string(*given) + " of " +
                                  std::string(keywordWithoutBlank(entry)) + " is negative");
            return false;
          }
          current_.count = *given;
          count = *given;
        }
        for (int i = 0; i < count; ++i) {
          // In a ResultVariableArguments statement the second argument, i == 1, is a bare variable
          // reference and the others are expressions.
          const bool variable =
              entry.routine == StatementRoutine::VariableArguments ||
              (entry.routine == StatementRoutine::ResultVariableArguments && i == 1);
          if (!decodeArgument(variable ? ArgumentKind::Variable : ArgumentKind::Expression)) {
            return false;
          }
        }
        return true;
      }
      case StatementRoutine::Assignment:
        // The order of the operands is the order in the file, and && stops before the second if
        // the first has failed.
        return decodeArgument(ArgumentKind::Variable) &&
               decodeArgument(ArgumentKind::Expression);
      case StatementRoutine::JumpToLabel: return decodeArgument(ArgumentKind::Target);
      case StatementRoutine::Conditional:
        // The 0 that ends the condition makes the following word the target.
        return decodeArgument(ArgumentKind::Expression) && decodeArgument(ArgumentKind::Target);
      case StatementRoutine::BlockEnd:
      case StatementRoutine::CountedLoop:
      case StatementRoutine::Declaration: break;
    }
    return true;  // not reached: decodingEntry gives only rows that write statements
  }

  struct Frame {
    std::vector<int> values;  // the operand stack of this expression
    int owner = -1;           // variable whose subscript this expression is
    int remaining = 0;        // the owner's subscripts still to come after it
  };

  // The caller's buffer is only viewed and must outlive the decoder; the image gets copies of what
  // it keeps.
  std::span<const std::uint8_t> bytes_;
  ProgramImage& image_;
  // Counts words in image_.code, not bytes; wordOffset() turns it into a file offset. Only take()
  // advances it.
  std::size_t next_ = 0;
  Statement current_;
  std::vector<Frame> frames_;  // decodeItem's stack, its buffers kept for the next item
};

}  // namespace

// The index is built on the first call and shared by all later ones.
const StatementEntry* decodingEntry(std::int16_t opcode) {
  static const OpcodeIndex<const StatementEntry*> entries = buildDecodingEntries();
  return entries.find(opcode);
}

int expressionRowOfOpcode(std::int16_t opcode) {
  static const OpcodeIndex<int> rows = buildExpressionRows();
  return rows.find(opcode);
}

// The row must be a valid index, so a -1 from expressionRowOfOpcode has to be sorted out first, as
// decodeItem does.
int operandCount(int row) {
  const ExpressionRow& entry = expressionTable[static_cast<std::size_t>(row)];
  if (row < FunctionTerminatorRow) return entry.argumentCount;
  return entry.infix ? 2 : 1;
}

// Returns an image even for a damaged file, so callers should look at complete() before relying on
// all of it. The image does not refer to bytes afterwards.
ProgramImage readProgram(std::span<const std::uint8_t> bytes) {
  ProgramImage image;
  Decoder(bytes, image).run();
  return image;
}

ProgramImage readProgramCode(std::span<const std::uint8_t> bytes) {
  ProgramImage image;
  Decoder(bytes, image).run(false);
  return image;
}

}  // namespace zolc::program
