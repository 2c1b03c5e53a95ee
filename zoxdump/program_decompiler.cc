#include "zoxdump/program_decompiler.h"

#include <algorithm>
#include <map>
#include <new>
#include <utility>
#include <set>
#include <vector>

#include "driver/buffer_compile.h"
#include "format/script_formatter.h"
#include "program/program_checker.h"
#include "zoxdump/source_structure.h"
#include "zoxdump/source_writer.h"
#include "zoxdump/variable_naming.h"

namespace zolc::zoxdump {

using namespace program;

namespace {

constexpr std::string_view SourceName = "DECOMPILED.ZOS";
// Sources compiled for one program at most: every try after the first
// writes one more block flatter, so a program with many misread blocks
// reaches the flat forms without compiling once per block.
constexpr int MaxAttempts = 24;
// Tries per strategy, compiled or not (a source that cannot be written is not compiled).
constexpr int MaxSteps = 64;

struct Strategy {
  bool flat = false;  // every IF and WHILE as conditional GOTOs from the start
  bool defaultLiterals = true;
};

constexpr Strategy Strategies[] = {
    {false, true},
    {false, false},
    {true, true},
    {true, false},
};

std::size_t firstDifference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  const std::size_t common = std::min(a.size(), b.size());
  const auto mismatch = std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common),
                                      b.begin());
  return static_cast<std::size_t>(mismatch.first - a.begin());
}

class Search {
 public:
  Search(const ProgramImage& image, std::span<const std::uint8_t> bytes)
      : image_(image), bytes_(bytes) {}

  DecompiledSource run() {
    for (const Strategy& strategy : Strategies) {
      RecoveryChoices choices;
      if (strategy.flat) {
        for (std::size_t i = 0; i < image_.statements.size(); ++i) choices.flatOpeners.insert(i);
      }
      NamingChoices naming{strategy.defaultLiterals, {}, {}, namePriority_};
      for (int step = 0; step < MaxSteps && best_.attempts < MaxAttempts; ++step) {
        const std::optional<std::size_t> flatter = attempt(choices, naming);
        if (best_.reproduced) return best_;
        if (declarationNeeded_) {
          naming.forcedDeclared.insert(*declarationNeeded_);
          declarationNeeded_.reset();
          continue;
        }
        if (!tooLongLine_.empty()) {
          // Its variables get the shortest names, before those of lines that
          // fit and after those of lines that came out too long before it (which
          // keep theirs: the first such line is the one the short names fit).
          --nextPriority_;
          for (const int number : tooLongLine_) namePriority_.try_emplace(number, nextPriority_);
          naming.namePriority = namePriority_;
          tooLongLine_.clear();
          continue;
        }
        if (literalNeeded_) {
          // That 0 or "" is the literal: read the others of its type as declared.
          const bool string = image_.findVariable(*literalNeeded_)->isString();
          std::erase_if(naming.forcedLiterals, [&](int k) {
            return image_.findVariable(k)->isString() == string;
          });
          naming.forcedLiterals.insert(*literalNeeded_);
          literalNeeded_.reset();
          continue;
        }
        if (!flatter) break;
        // Read that block flatter: a FOR as LET and WHILE first, then as GOTOs.
        // A FOR's construct is its start assignment; an IF's or WHILE's its test.
        const bool loop = image_.statements[*flatter].entry->routine == StatementRoutine::Assignment;
        if (loop && !choices.flatLoops.contains(*flatter)) {
          choices.flatLoops.insert(*flatter);
        } else if (!choices.flatOpeners.insert(*flatter).second) {
          break;
        }
      }
    }
    return best_;
  }

 private:
  // One source: written, compiled and compared. Returns the opener of the
  // block to write flatter next, or nullopt when this strategy is exhausted.
  std::optional<std::size_t> attempt(const RecoveryChoices& choices, const NamingChoices& naming) {
    literalNeeded_.reset();
    declarationNeeded_.reset();
    tooLongLine_.clear();
    const RecoveredStructure structure = recoverStructure(image_, choices);
    if (!structure.complete) {
      remember(DecompiledSource{partialSource(structure, naming), false, std::nullopt,
                                structure.failure, 0});
      return structure.failedConstruct;
    }
    const VariableNaming names = nameVariables(image_, structure, naming);
    if (!names.complete) {
      remember(DecompiledSource{"", false, std::nullopt, names.failure, 0});
      // The variable that failed becomes the literal first; failing that, the
      // literal made before it on its line becomes a declared variable.
      if (names.literalNeeded && !tried_.contains(*names.literalNeeded)) {
        tried_.insert(*names.literalNeeded);
        literalNeeded_ = names.literalNeeded;
        return std::nullopt;
      }
      if (names.declarationNeeded && !triedDeclared_.contains(*names.declarationNeeded)) {
        triedDeclared_.insert(*names.declarationNeeded);
        declarationNeeded_ = names.declarationNeeded;
        return std::nullopt;
      }
      if (names.flatLoop) return names.flatLoop;
      if (names.failedLine) return structure.lines[*names.failedLine].construct;
      return std::nullopt;
    }
    const WrittenSource written = writeSource(image_, structure, names, loopReadings_);
    if (!written.complete) {
      remember(DecompiledSource{written.text, false, std::nullopt, written.failure, 0});
      if (written.tooLong && written.failedLine && lengthened_.insert(*written.failedLine).second) {
        tooLongLine_ = variablesOf(structure.lines[*written.failedLine]);
        return std::nullopt;
      }
      if (written.failedLine) return structure.lines[*written.failedLine].construct;
      return std::nullopt;
    }
    ++best_.attempts;
    const BufferCompileResult compiled = compileBuffer(SourceName, written.text);
    // Not a verdict on the source: the run has no memory for it.
    if (compiled.outOfMemory) throw std::bad_alloc();
    if (!compiled.program) {
      std::string problem = "the printed source does not compile";
      std::optional<std::size_t> construct;
      for (const Diagnostic& diagnostic : compiled.diagnostics) {
        if (diagnostic.isSummary()) continue;
        problem += ": ";
        if (diagnostic.line != NoLineNumber) problem += std::string("line ") + std::to_string(diagnostic.line) + ": ";
        problem += diagnostic.text();
        const std::size_t index = static_cast<std::size_t>(diagnostic.line) - 1;
        if (diagnostic.line > 0 && index < written.recoveredLine.size() &&
            written.recoveredLine[index]) {
          construct = structure.lines[*written.recoveredLine[index]].construct;
        }
        break;
      }
      remember(DecompiledSource{written.text, false, std::nullopt, problem, 0});
      return construct;
    }
    const std::vector<std::uint8_t>& program = *compiled.program;
    if (program.size() == bytes_.size() && std::equal(program.begin(), program.end(), bytes_.begin())) {
      best_.text = written.text;
      best_.reproduced = true;
      best_.firstDifference.reset();
      best_.problem.clear();
      return std::nullopt;
    }
    const std::size_t offset = firstDifference(bytes_, program);
    DecompiledSource found{written.text, false, offset, "", 0};
    std::optional<std::size_t> construct;
    if (offset >= image_.codeOffset) {
      const int position = static_cast<int>((offset - image_.codeOffset) / 2 * 2);
      found.problem = std::string("the recompiled code differs from code position ") + std::to_string(position);
      construct = constructAt(structure, position);
    } else if (!names.unreproducible.empty()) {
      found.problem = names.unreproducible;
    } else if (offset >= image_.codeSizeOffset) {
      // Same records, another code size: the block to flatten is where the code first differs.
      const std::span<const std::uint8_t> theirs = std::span(program).subspan(
          std::min(image_.codeOffset, program.size()));
      const std::size_t code = firstDifference(bytes_.subspan(image_.codeOffset), theirs);
      const int position = static_cast<int>(code / 2 * 2);
      found.problem = "the recompiled code has another size and differs from code position " +
                      std::to_string(position);
      construct = constructAt(structure, position);
    } else if (offset >= FirstRecordOffset) {
      found.problem = "the recompiled variable records differ (declarations or literals)";
    } else {
      found.problem = "the recompiled header differs";
    }
    remember(found);
    return construct;
  }

  // The lines recovered before recovery stopped, and a comment where it
  // stopped: the source as far as it goes (it is not compiled).
  std::string partialSource(const RecoveredStructure& structure, const NamingChoices& naming) {
    const VariableNaming names = nameVariables(image_, structure, naming);
    if (names.declarationsBefore.size() != structure.lines.size() + 1) return "";
    std::string text = writeSource(image_, structure, names, loopReadings_).text;
    if (structure.stoppedAt) {
      text += std::string("' the code from position ") + std::to_string(*structure.stoppedAt) +
              " on has no source form\r\n";
    }
    return text;
  }

  // The block of the line holding the statement at or before the position.
  std::optional<std::size_t> constructAt(const RecoveredStructure& structure, int position) const {
    std::optional<std::size_t> construct;
    for (const StructuredLine& line : structure.lines) {
      const int start = line.first < image_.statements.size()
                            ? image_.statements[line.first].position()
                            : static_cast<int>(image_.code.size() * 2);
      if (start > position) break;
      construct = line.construct;
    }
    return construct;
  }

  // Keeps the source that agrees with the file furthest.
  void remember(DecompiledSource found) {
    const auto reach = [](const DecompiledSource& source) {
      if (source.text.empty()) return -1L;
      return source.firstDifference ? static_cast<long>(*source.firstDifference) : 0L;
    };
    if (best_.text.empty() || reach(found) > reach(best_)) {
      const int attempts = best_.attempts;
      best_ = std::move(found);
      best_.attempts = attempts;
    } else if (best_.problem.empty()) {
      best_.problem = found.problem;
    }
  }

  // The variables the statements of a line refer to.
  std::set<int> variablesOf(const StructuredLine& line) const {
    std::set<int> numbers;
    for (std::size_t s = line.first; s < line.end; ++s) {
      for (const Argument& argument : image_.statements[s].arguments) {
        if (argument.kind == ArgumentKind::Target) continue;
        std::vector<int> pending{argument.node};
        while (!pending.empty()) {
          const ExpressionNode& node = image_.nodes[static_cast<std::size_t>(pending.back())];
          pending.pop_back();
          if (node.kind == NodeKind::Variable) numbers.insert(node.word);
          pending.insert(pending.end(), node.operands.begin(), node.operands.end());
        }
      }
    }
    return numbers;
  }

  const ProgramImage& image_;
  std::span<const std::uint8_t> bytes_;
  DecompiledSource best_;
  std::optional<int> literalNeeded_;
  std::optional<int> declarationNeeded_;
  std::set<int> tried_;          // variables already tried as the literal
  std::set<int> triedDeclared_;  // and as declared
  std::set<int> tooLongLine_;  // the variables of a line the names made too long
  std::set<std::size_t> lengthened_;        // lines whose variables got the short names
  std::map<int, int> namePriority_;          // kept from one strategy to the next
  CountedLoopReadings loopReadings_;
  int nextPriority_ = 1 << 30;  // each promotion one below the last, all above 0
};

}  // namespace

DecompiledSource decompileProgram(const ProgramImage& image, std::span<const std::uint8_t> bytes) {
  if (!image.complete()) {
    return DecompiledSource{"", false, image.failure->offset, image.failure->message, 0};
  }
  DecompiledSource source = Search(image, bytes).run();
  // Laid out as the formatter lays out any script, which proves the program unchanged.
  if (source.reproduced) {
    format::FormatResult formatted = format::formatScript(source.text, format::FormatOptions{});
    if (formatted.changed && formatted.failure.empty()) source.text = std::move(formatted.text);
  }
  return source;
}

int printDecompiledSource(std::span<const std::uint8_t> bytes, const std::string& fileName,
                          std::ostream& out, std::ostream& err) {
  const ProgramImage image = readProgram(bytes);
  const std::vector<ProgramProblem> problems = checkProgram(image);
  // A file that a source reproduces gets it; otherwise an invalid file gets
  // the check's verdict.
  const DecompiledSource source = image.complete() ? decompileProgram(image, bytes)
                                                   : DecompiledSource{};
  if (source.reproduced) {
    out << source.text;
    return 0;
  }
  if (!problems.empty()) {
    err << fileName << ": " << problems.front().line() << "\n";
    return 1;
  }
  out << source.text;
  err << fileName << ": the source does not reproduce the file";
  if (source.firstDifference) err << ": first difference at byte offset " << *source.firstDifference;
  if (!source.problem.empty()) err << " (" << source.problem << ")";
  err << "\n";
  return ExitNotReproduced;
}

}  // namespace zolc::zoxdump
