// The compiled program file (.ZOX).
//
//   header (48 bytes)  N  N variable records, newest first  code size  code
//
// The image (the head built in memory, the code where the code stream holds
// it) is checked by the same rules zoxdump --check applies and handed to
// ProgramOutput, which puts it in place only once every byte is written, so a
// failure leaves nothing partial behind. An image that fails the check is
// never written: the host would run it.
#include "program/program_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>

#include "context/compile_context.h"
#include "base/diagnostics.h"
#include "base/unfilled_array.h"
#include "files/host_path.h"
#include "program/program_checker.h"
#include "files/program_output.h"

namespace zolc::program {

namespace {

// The bytes before the code: header, N, the records, the code size. Built in
// one buffer of the exact size, with no byte cleared first.
struct ProgramHead {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;

  std::span<const std::uint8_t> view() const { return {bytes.get(), size}; }
};

std::uint8_t* putWord(std::uint8_t* out, std::int32_t word) {
  const auto bits = static_cast<std::uint16_t>(static_cast<std::uint32_t>(word) & 0xFFFFu);
  out[0] = static_cast<std::uint8_t>(bits & 0xFFu);
  out[1] = static_cast<std::uint8_t>(bits >> 8);
  return out + 2;
}

// number, dimensionCount, bound1..3, type code, element 0:
//   STRING: L = length + 1, the text and its NUL; others: the 8-byte image.
constexpr std::size_t RecordFieldsSize = 11;
constexpr std::size_t ValueImageSize = 8;

std::size_t recordSize(const VariableRecord& record) {
  const Value& initial = record.initialValue();
  if (initial.type() == TypeCode::String) return RecordFieldsSize + 2 + initial.text().size() + 1;
  return RecordFieldsSize + ValueImageSize;
}

std::uint8_t* putRecord(std::uint8_t* out, const VariableRecord& record) {
  const Value& initial = record.initialValue();
  out = putWord(out, record.number);
  *out++ = record.dimensionCount;
  out = putWord(out, record.bound1);
  out = putWord(out, record.bound2);
  out = putWord(out, record.bound3);
  out = putWord(out, static_cast<std::int32_t>(initial.type()));
  if (initial.type() == TypeCode::String) {
    const std::string& text = initial.text();
    out = putWord(out, static_cast<std::int32_t>(text.size() + 1));
    out = std::copy(text.begin(), text.end(), out);
    *out++ = 0;
  } else {
    const std::array<std::uint8_t, ValueImageSize> image = initial.image();
    out = std::copy(image.begin(), image.end(), out);
  }
  return out;
}

ProgramHead programHead(CompileContext& context, std::size_t codeSize) {
  // Every record of the table has its values; the test keeps N and the records in step.
  int recordCount = 0;
  std::size_t recordBytes = 0;
  context.variables().forEach([&](const VariableRecord& record) {
    if (record.hasValues()) {
      ++recordCount;
      recordBytes += recordSize(record);
    }
  });
  ProgramHead head;
  head.size = ProgramFileHeader.size() + 2 + recordBytes + 2;
  head.bytes = makeUnfilledArray<std::uint8_t>(head.size);
  std::uint8_t* out = std::copy(ProgramFileHeader.begin(), ProgramFileHeader.end(), head.bytes.get());
  out = putWord(out, recordCount);
  const std::uint8_t* const recordsEnd = out + recordBytes;
  context.variables().forEach([&](const VariableRecord& record) {
    if (!record.hasValues()) return;
    // The sizes were summed from these records: none can run past its room.
    if (recordSize(record) > static_cast<std::size_t>(recordsEnd - out)) {
      throw std::logic_error("record sizes");
    }
    out = putRecord(out, record);
  });
  if (out != recordsEnd) throw std::logic_error("record sizes");
  putWord(out, static_cast<std::int32_t>(codeSize));
  return head;
}

}  // namespace

std::string programFileName(std::string_view sourceName) {
  const std::size_t nameStart = fileNamePartStart(sourceName);
  const std::size_t dot = sourceName.find('.', nameStart);
  std::string name(sourceName.substr(0, dot));
  name += ".ZOX";
  return name;
}

std::vector<std::uint8_t> programFileImage(CompileContext& context) {
  const std::span<const std::uint8_t> code = context.code().bytes();
  const ProgramHead head = programHead(context, code.size());
  std::vector<std::uint8_t> image;
  image.reserve(head.size + code.size());
  image.insert(image.end(), head.bytes.get(), head.bytes.get() + head.size);
  image.insert(image.end(), code.begin(), code.end());
  return image;
}

int writeProgramFile(const std::string& sourceName, CompileContext& context,
                     const std::optional<FileIdentity>& sourceFile) {
  if (!context.code().allocated()) return 1;
  // The code is checked and written where the code stream holds it.
  const std::span<const std::uint8_t> code = context.code().bytes();
  ProgramHead head;
  std::optional<std::string> problem;
  try {
    head = programHead(context, code.size());
    problem = checkProgramBytes(head.view(), code);
  } catch (const std::bad_alloc&) {
    context.diagnostics().report(NoLineNumber, OutOfMemory, "PROGRAM FILE");
    return 1;
  }
  const std::string programName = programFileName(sourceName);
  if (problem) {
    std::fprintf(stderr, "zolc: %s not written, it fails its check: %s\n", programName.c_str(), problem->c_str());
    return 1;
  }
  ProgramOutput output;
  const std::string path = programFileHostPath(programName, context.country());
  if (!output.create(path, sourceFile)) {
    // The source itself, or a device or pipe, at the program's name: nothing
    // is wrong with the disk, so the message alone would not say why.
    if (output.refused()) std::fprintf(stderr, "zolc: cannot write %s: %s\n", path.c_str(), output.failureReason().c_str());
    return 1;
  }
  if (!output.write(head.bytes.get(), head.size) || !output.write(code.data(), code.size())) return 1;
  return output.commit() ? 0 : 1;
}

}  // namespace zolc::program
