#include "format/script_formatter.h"

#include <algorithm>
#include <optional>

#include "context/script_model.h"
#include "driver/buffer_compile.h"
#include "format/script_layout.h"

namespace zolc::format {

namespace {

// How a compile of the candidate text differs from the original's, or
// nothing when the host would see no difference.
std::optional<std::string> difference(const BufferCompileResult& original, const BufferCompileResult& candidate,
                                      bool compareLines) {
  if (candidate.outOfMemory) return "the compile of the formatted text ran out of memory";
  if (candidate.program != original.program) {
    return candidate.program && original.program ? std::string("the program bytes would differ")
                                                 : std::string("whether the source compiles would change");
  }
  const std::size_t count = std::min(candidate.diagnostics.size(), original.diagnostics.size());
  for (std::size_t index = 0; index < count; ++index) {
    const Diagnostic& was = original.diagnostics[index];
    const Diagnostic& is = candidate.diagnostics[index];
    if (was.code != is.code || was.warning != is.warning || was.substitution != is.substitution) {
      return "message " + std::to_string(was.code) + " (" + was.text() + ") would read " + is.text();
    }
    if (compareLines && was.line != is.line) {
      return "message " + std::to_string(was.code) + " would move to another line";
    }
  }
  if (candidate.diagnostics.size() != original.diagnostics.size()) return std::string("the messages would differ");
  return std::nullopt;
}

// The proof compiles at most this many bytes in all, and never fewer than
// the minimum number of compiles (enough for a few failing lines in a
// source of any size) or more than the maximum.
constexpr std::size_t ProofBytesBudget = std::size_t{256} << 20;
constexpr std::size_t MinimumProofCompiles = 24;
constexpr std::size_t MaximumProofCompiles = 2048;

class Proof {
 public:
  Proof(std::string_view source, const ScriptModel& model, const ScriptLayout& layout, const FormatOptions& options,
        const Country& country, const BufferCompileResult& original, bool compareLines)
      : source_(source), model_(model), layout_(layout), options_(options), country_(country),
        original_(original), compareLines_(compareLines) {}

  // Whether another compile is within the budget.
  bool canCheck() const { return compiles_ < budget_; }

  // Why the text with these lines formatted fails the proof, or nothing.
  std::optional<std::string> check(const std::vector<bool>& formatted) {
    ++compiles_;
    std::string text = assembleText(source_, model_, layout_, options_, formatted);
    std::optional<std::string> failure = difference(original_, compileBuffer("", text, country_, false), compareLines_);
    if (!failure) proven_ = std::move(text);
    return failure;
  }

  // The text of the latest proof that held (each holds with every line
  // accepted before it), or nothing.
  std::optional<std::string>& proven() { return proven_; }

 private:
  std::string_view source_;
  const ScriptModel& model_;
  const ScriptLayout& layout_;
  const FormatOptions& options_;
  const Country& country_;
  const BufferCompileResult& original_;
  bool compareLines_;
  std::optional<std::string> proven_;
  // Each line that fails costs about two compiles per halving; the budget
  // keeps a source with thousands of such lines from compiling for hours.
  std::size_t budget_ = std::clamp<std::size_t>(ProofBytesBudget / (source_.size() + 1), MinimumProofCompiles,
                                                MaximumProofCompiles);
  std::size_t compiles_ = 0;
};

// Accepts the changed lines [first, last) when the proof holds with them
// beside those accepted so far; otherwise halves them, down to single lines,
// which are kept as written. Every acceptance is proven with all earlier
// ones, so the last proof that held proves the final text.
void acceptProvenLines(Proof& proof, const std::vector<std::uint32_t>& changed, std::size_t first,
                       std::size_t last, std::vector<bool>& formatted, std::vector<KeptLine>& kept) {
  if (first >= last) return;
  if (!proof.canCheck()) {
    for (std::size_t index = first; index < last; ++index) {
      kept.push_back(KeptLine{changed[index] + 1, "not proven: the proof compiled as often as it may for a source of this size"});
    }
    return;
  }
  for (std::size_t index = first; index < last; ++index) formatted[changed[index]] = true;
  const std::optional<std::string> failure = proof.check(formatted);
  if (!failure) return;
  for (std::size_t index = first; index < last; ++index) formatted[changed[index]] = false;
  if (last - first == 1) {
    kept.push_back(KeptLine{changed[first] + 1, "formatting it would change what the host sees: " + *failure});
    return;
  }
  const std::size_t middle = first + (last - first) / 2;
  acceptProvenLines(proof, changed, first, middle, formatted, kept);
  acceptProvenLines(proof, changed, middle, last, formatted, kept);
}

FormatResult unchanged(std::string_view source, std::string failure) {
  FormatResult result;
  result.text = std::string(source);
  result.failure = std::move(failure);
  return result;
}

}  // namespace

std::string invalidOptions(const FormatOptions& options) {
  if (options.indentWidth < 0 || options.indentWidth > MaxIndentWidth) {
    return "the indentation width must be 0 to " + std::to_string(MaxIndentWidth);
  }
  if (options.maxBlankLines < 0 || options.maxBlankLines > MaxBlankLinesLimit) {
    return "the number of blank lines kept must be 0 to " + std::to_string(MaxBlankLinesLimit);
  }
  return {};
}

namespace {

// One round of layout and proof.
FormatResult formatOnce(std::string_view source, const FormatOptions& options, const Country& country) {
  ScriptModel model;
  const BufferCompileResult original = compileBuffer("", source, country, false, &model);
  if (original.outOfMemory) return unchanged(source, "its compile ran out of memory");
  if (!model.complete) return unchanged(source, "the compiler recorded no model of it");
  const bool compiles = original.program.has_value();
  if (!compiles && options.strict) return unchanged(source, "it does not compile");
  const ScriptLayout layout = layoutScript(source, model, options, !compiles);
  std::vector<std::uint32_t> changed;
  for (std::uint32_t line = 0; line < model.lines.size(); ++line) {
    const bool selected = line + 1 >= options.firstLine && line + 1 <= options.lastLine;
    if (selected && lineChanges(source, model, layout, options, line)) changed.push_back(line);
  }
  FormatResult result;
  result.compiles = compiles;
  std::vector<bool> formatted(model.lines.size(), false);
  if (!changed.empty()) {
    Proof proof(source, model, layout, options, country, original, !compiles);
    acceptProvenLines(proof, changed, 0, changed.size(), formatted, result.keptLines);
    result.text = proof.proven() ? std::move(*proof.proven()) : std::string(source);
  } else {
    result.text = std::string(source);
  }
  result.changed = result.text != source;
  return result;
}

// Rounds after the first, for a source that does not compile.
constexpr int MostSettlingRounds = 3;

}  // namespace

FormatResult formatScript(std::string_view source, const FormatOptions& options, const Country& country) {
  if (std::string invalid = invalidOptions(options); !invalid.empty()) return unchanged(source, invalid);
  FormatResult result = formatOnce(source, options, country);
  if (result.compiles || !result.changed || !result.failure.empty()) return result;
  // A statement the compiler refuses may read otherwise once its line is laid
  // out (`step+x` is a name until a blank makes " STEP " of it): such a source
  // is laid out again until nothing changes, so that formatting the result
  // changes nothing, or left as it is when it does not settle. Every round is
  // proven against the text it starts from.
  for (int round = 0; round < MostSettlingRounds; ++round) {
    FormatResult again = formatOnce(result.text, options, country);
    if (!again.failure.empty()) return unchanged(source, again.failure);
    if (!again.changed) return result;
    again.compiles = result.compiles;
    again.keptLines.insert(again.keptLines.begin(), result.keptLines.begin(), result.keptLines.end());
    result = std::move(again);
    result.changed = result.text != source;
  }
  return unchanged(source, "its layout does not settle");
}

}  // namespace zolc::format
