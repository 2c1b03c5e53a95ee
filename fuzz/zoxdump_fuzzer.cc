// Decodes, checks and lists arbitrary bytes as a program file, and checks what
// the decoder promises beyond not crashing:
//  - the decoded statements tile the code from word 0 without gaps, their
//    arguments lie inside them and every node index is in range;
//  - a decode that stopped is among the problems, and the problems are ordered
//    by file offset, none past the end of the file;
//  - the lean check (firstProblemOffset) finds the offset of the first
//    problem exactly when there is one, and checkProgramBytes agrees with
//    checkProgram;
//  - the listing ends with "check: valid" exactly when there is no problem, the
//    JSON listing is well-formed JSON, and both come out the same every time;
//  - --source gives 0 or 4 for whatever the check accepts (0 or 1 otherwise),
//    and a source it calls exact compiles to the very same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/buffer_compile.h"
#include "program/lean_program_check.h"
#include "program/program_checker.h"
#include "zoxdump/program_decompiler.h"
#include "zoxdump/program_listing.h"
#include "program/program_reader.h"

namespace {

using namespace zolc::program;
using namespace zolc::zoxdump;

[[noreturn]] void fail(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "zoxdump_fuzzer: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

void checkNode(const ProgramImage& image, int node) {
  if (node < 0 || static_cast<std::size_t>(node) >= image.nodes.size()) {
    fail("an argument names a node that does not exist");
  }
}

void checkStructure(const ProgramImage& image, std::size_t size) {
  if (image.fileSize != size) fail("the decoded file size differs from the input");
  std::size_t next = 0;
  for (const Statement& statement : image.statements) {
    if (statement.firstWord != next) fail("the statements leave a gap or overlap");
    if (statement.endWord <= statement.firstWord || statement.endWord > image.code.size()) {
      fail("a statement lies outside the code");
    }
    if (statement.entry == nullptr) fail("a statement has no table row");
    for (const Argument& argument : statement.arguments) {
      if (argument.firstWord < statement.firstWord || argument.endWord > statement.endWord ||
          argument.firstWord > argument.endWord) {
        fail("an argument lies outside its statement");
      }
      if (argument.kind != ArgumentKind::Target) checkNode(image, argument.node);
    }
    next = statement.endWord;
  }
  if (image.complete() && image.codeSize && next != image.code.size()) {
    fail("a complete decode leaves code words without a statement");
  }
  for (const ExpressionNode& node : image.nodes) {
    for (const int operand : node.operands) checkNode(image, operand);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const ProgramImage image = readProgram(bytes);
  checkStructure(image, size);

  const std::vector<ProgramProblem> problems = checkProgram(image);
  if (!image.complete() && problems.empty()) fail("a stopped decode passes the check");
  for (std::size_t i = 0; i < problems.size(); ++i) {
    if (problems[i].offset > size) fail("a problem lies past the end of the file", problems[i].line());
    if (i > 0 && problems[i].offset < problems[i - 1].offset) fail("the problems are out of order");
  }
  const std::optional<std::size_t> lean = firstProblemOffset(bytes);
  if (lean.has_value() == problems.empty() || (lean && *lean != problems.front().offset)) {
    fail("the lean check disagrees with the checker",
         (lean ? "lean: offset " + std::to_string(*lean) : std::string("lean: valid")) + "\nfull: " +
             (problems.empty() ? std::string("valid") : problems.front().line()));
  }
  const auto first = checkProgramBytes(bytes);
  if (first.has_value() == problems.empty() || (first && *first != problems.front().line())) {
    fail("checkProgramBytes disagrees with checkProgram");
  }

  const std::string listing = formatListing(image, problems, ListingOptions{true});
  if (listing.ends_with("check: valid\n") != problems.empty()) {
    fail("the listing's verdict disagrees with the check", listing);
  }
  const std::string json = formatJson(image, problems);
  if (!nlohmann::json::accept(json)) fail("the JSON listing is not well-formed", json);

  const ProgramImage again = readProgram(bytes);
  if (formatListing(again, checkProgram(again), ListingOptions{true}) != listing ||
      formatJson(again, checkProgram(again)) != json) {
    fail("decoding the same bytes twice gives another listing");
  }

  std::ostringstream source;
  std::ostringstream report;
  const int exitCode = printDecompiledSource(bytes, "FUZZ.ZOX", source, report);
  if (problems.empty() ? exitCode != 0 && exitCode != ExitNotReproduced
                       : exitCode != 0 && exitCode != 1) {
    fail("--source gives an exit code outside its promise", report.str());
  }
  if (exitCode == 0) {
    const zolc::BufferCompileResult again = zolc::compileBuffer("FUZZ.ZOS", source.str());
    if (!again.program || *again.program != bytes) {
      fail("a source called exact does not compile to the same bytes", source.str());
    }
  }
  return 0;
}
