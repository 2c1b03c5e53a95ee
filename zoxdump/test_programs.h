// Test support: program files built by hand, word by word.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/program_writer.h"
#include "values/value.h"

namespace zolc::zoxdump::testing {

using Bytes = std::vector<std::uint8_t>;

inline void putWord(Bytes& bytes, int value) {
  const auto word = static_cast<std::uint16_t>(value);
  bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(word >> 8));
}

struct Shape {
  std::uint8_t dimensionCount = 0;
  std::array<std::int16_t, 3> bounds{};
};

// A non-STRING record; the kind word defaults to the one of its type.
inline Bytes numberRecord(int number, TypeCode type, std::int32_t payload, Shape shape = {},
                          std::optional<std::uint16_t> kind = std::nullopt) {
  Bytes bytes;
  putWord(bytes, number);
  bytes.push_back(shape.dimensionCount);
  for (const std::int16_t bound : shape.bounds) putWord(bytes, bound);
  putWord(bytes, static_cast<int>(type));
  putWord(bytes, kind.value_or(kindWord(type)));
  putWord(bytes, static_cast<int>(type));
  const auto bits = static_cast<std::uint32_t>(payload);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return bytes;
}

// A STRING record holding text and its terminating NUL.
inline Bytes stringRecord(int number, std::string_view text, Shape shape = {}) {
  Bytes bytes;
  putWord(bytes, number);
  bytes.push_back(shape.dimensionCount);
  for (const std::int16_t bound : shape.bounds) putWord(bytes, bound);
  putWord(bytes, static_cast<int>(TypeCode::String));
  putWord(bytes, static_cast<int>(text.size() + 1));
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

struct ProgramParts {
  std::string header{program::ProgramFileHeader};
  std::vector<Bytes> records;             // newest first, as the file holds them
  std::vector<std::int16_t> code;
  std::optional<int> variableCount;       // default: the number of records
  std::optional<int> codeSize;            // default: the code's byte count

  Bytes bytes() const {
    Bytes out(header.begin(), header.end());
    putWord(out, variableCount.value_or(static_cast<int>(records.size())));
    for (const Bytes& record : records) out.insert(out.end(), record.begin(), record.end());
    putWord(out, codeSize.value_or(static_cast<int>(code.size() * 2)));
    for (const std::int16_t word : code) putWord(out, word);
    return out;
  }
};

// The sample program of these tests. Variables: V1 INTEGER, V2 INTEGER(5),
// V3 STRING, and the literals V4 = 1 and V5 = "HI". Its code:
//    0  LET V1 = 1
//   12  IF NOT (!(V1 > 1)) GOTO L34     (a block IF: 11, the negated condition, target)
//   30  GOTO L56                        (the jump that leaves the block)
//   34  PRINTLN [2] "HI", V2(V1)
//   56  GOSUB L62
//   60  END
//   62  PRINT [1] LEN(V3)
//   74  RETURN
//   76  END
// File layout: records at 50 (V5), 66 (V4), 85 (V3), 99 (V2), 118 (V1); the
// code size at 137; code position p at file offset 139 + p.
inline constexpr std::size_t SampleCodeOffset = 139;

inline ProgramParts sampleProgram() {
  ProgramParts parts;
  parts.records = {
      stringRecord(5, "HI"),
      numberRecord(4, TypeCode::Integer, 1),
      stringRecord(3, ""),
      numberRecord(2, TypeCode::Integer, 0, Shape{1, {5, 0, 0}}),
      numberRecord(1, TypeCode::Integer, 0),
  };
  parts.code = {
      8,  1,  0,  4, 0, 0,                    //  0 LET V1 = 1
      11, 1,  0,  4, 0, -14, -16, 0, 34,      // 12 IF, the block form
      7,  56,                                 // 30 GOTO
      10, 2,  5,  0, 0, 2,   1,   1, 0, 0, 0, // 34 PRINTLN [2] "HI", V2(V1)
      41, 62,                                 // 56 GOSUB
      1,                                      // 60 END
      9,  1,  3,  0, -20, 0,                  // 62 PRINT [1] LEN(V3)
      42,                                     // 74 RETURN
      1,                                      // 76 END
  };
  return parts;
}

}  // namespace zolc::zoxdump::testing
