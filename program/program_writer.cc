// The compiled program file (.ZOX).
//
//   header (48 bytes)  N  N variable records, newest first  code size  code
//
// The whole image is built in memory, checked by the same rules zoxdump
// --check applies, and handed to ProgramOutput, which puts it in place only
// once every byte is written, so a failure leaves nothing partial behind. An
// image that fails the check is never written: the host would run it.
#include "program/program_writer.h"

#include <cstdio>
#include <new>
#include <optional>

#include "context/compile_context.h"
#include "base/diagnostics.h"
#include "files/host_path.h"
#include "program/program_checker.h"
#include "files/program_output.h"

namespace zolc {

namespace {

void putWord(std::vector<std::uint8_t>& out, std::uint16_t word) {
  out.push_back(static_cast<std::uint8_t>(word & 0xFFu));
  out.push_back(static_cast<std::uint8_t>(word >> 8));
}

void putSignedWord(std::vector<std::uint8_t>& out, std::int32_t word) {
  putWord(out, static_cast<std::uint16_t>(static_cast<std::uint32_t>(word) & 0xFFFFu));
}

// number, dimensionCount, bound1..3, type code, element 0:
//   STRING: L = length + 1, the text and its NUL; others: the 8-byte image.
void putRecord(std::vector<std::uint8_t>& out, const VariableRecord& record) {
  putSignedWord(out, record.number);
  out.push_back(record.dimensionCount);
  putSignedWord(out, record.bound1);
  putSignedWord(out, record.bound2);
  putSignedWord(out, record.bound3);
  const Value& initial = record.initialValue();
  putSignedWord(out, static_cast<std::int32_t>(initial.type()));
  if (initial.type() == TypeCode::String) {
    const std::string& text = initial.text();
    putSignedWord(out, static_cast<std::int32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
  } else {
    const std::array<std::uint8_t, 8> image = initial.image();
    out.insert(out.end(), image.begin(), image.end());
  }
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
  std::vector<std::uint8_t> image(ProgramFileHeader.begin(), ProgramFileHeader.end());

  // Every record of the table has its values; the test keeps N and the records in step.
  int recordCount = 0;
  context.variables.forEach([&](VariableRecord& record) {
    if (record.hasValues()) ++recordCount;
  });
  putSignedWord(image, recordCount);
  context.variables.forEach([&](VariableRecord& record) {
    if (record.hasValues()) putRecord(image, record);
  });

  const std::span<const std::uint8_t> code = context.code.bytes();
  putSignedWord(image, static_cast<std::int32_t>(code.size()));
  image.insert(image.end(), code.begin(), code.end());
  return image;
}

int writeProgramFile(const std::string& sourceName, CompileContext& context) {
  if (!context.code.allocated()) return 1;
  std::vector<std::uint8_t> image;
  std::optional<std::string> problem;
  try {
    image = programFileImage(context);
    problem = zoxdump::checkProgramBytes(image);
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
  if (!output.create(programFileHostPath(programName, context.country()))) return 1;
  if (!output.write(image.data(), image.size())) return 1;
  return output.commit() ? 0 : 1;
}

}  // namespace zolc
