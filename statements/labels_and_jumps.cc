#include "statements/labels_and_jumps.h"

#include <new>
#include <string>

#include "base/diagnostics.h"
#include "context/code_stream.h"
#include "context/compile_context.h"
#include "expressions/text_routines.h"

namespace zolc {

namespace {

// Adds the entry for name unless the name is taken: 0 when added, -1 when
// the name is taken (nothing reported).
int addLabelIfAbsent(CompileContext& context, const HashedName& name, bool generated) {
  return context.environment().work.during("LABEL DEFINITION", context.line(),
                                           [&] { return context.defineLabel(name, generated) ? 0 : -1; });
}

// Defines a generated name, which needs no checks. Returns 0 or 1.
int defineUncheckedLabel(CompileContext& context, const HashedName& name) {
  const int added = addLabelIfAbsent(context, name, /*generated=*/true);
  if (added == -1) {
    context.reportf(LabelAlreadyUsed, "%s", excerpt(name.text).c_str());
    return 1;
  }
  return added;
}

// Reports why name cannot be defined: it is not a valid name or is taken.
void reportRefusedLabel(CompileContext& context, const std::string& name, bool valid) {
  std::string bare = name;
  removeBlanks(bare);
  if (bare.empty()) {
    context.report(MissingLabel);
  } else if (!valid) {
    context.reportf(IllegalLabel, "%s", excerpt(name).c_str());
  } else {
    context.reportf(LabelAlreadyUsed, "%s", excerpt(name).c_str());
  }
}

}  // namespace

namespace {

// defineLabel's checks and entry of a user label; written is the name as
// written (for the model; empty without one).
[[gnu::always_inline]] inline int defineUserLabel(CompileContext& context, std::string& name, ModelRecorder* recorder,
                                                  std::string_view written) {
  const bool valid = isValidName(name);
  if (!valid) {
    reportRefusedLabel(context, name, valid);
    return 1;
  }
  if (recorder != nullptr) recorder->labelDefinition(written, name, context.code().position());
  const int added = addLabelIfAbsent(context, HashedName(name), /*generated=*/false);
  if (added == -1) {
    reportRefusedLabel(context, name, valid);
    return 1;
  }
  return added;
}

}  // namespace

int defineRecordedLabel(CompileContext& context, std::string& name) {
  // The name as written, before the check takes its blanks out.
  const std::string written = name;
  ModelRecorder* const recorder = context.modelRecorder();
  const ModelRecorder::TextGuard writtenText(recorder, ModelRecorder::Copied{}, written, name);
  return defineUserLabel(context, name, recorder, written);
}

int defineLabel(CompileContext& context, std::string& name, bool generated) {
  // Generated names begin with '~', which no source label can, and skip the checks.
  if (generated) return defineUncheckedLabel(context, HashedName(name));
  return defineUserLabel(context, name, nullptr, {});
}

int defineGeneratedLabel(CompileContext& context, GeneratedNamePrefix family, int number) {
  return defineUncheckedLabel(context, GeneratedName(family, number).hashed());
}

void reportLabelNotFound(CompileContext& context, std::string_view name) {
  context.reportf(LabelNotFound, "%s", excerpt(name).c_str());
}

int findRecordedLabel(CompileContext& context, const HashedName& name) {
  if (const LabelEntry* entry = context.labelNamed(name)) return entry->codePosition;
  if (context.pass() == 2) reportLabelNotFound(context, name.text);
  return -1;
}

int findGeneratedLabel(CompileContext& context, GeneratedNamePrefix family, int number) {
  if (context.pass() == 1) return 0;
  return findRecordedLabel(context, GeneratedName(family, number).hashed());
}

namespace {

// JumpToLabel; written is the name as written (for the model; empty without one).
[[gnu::always_inline]] inline StatementResult compileJump(CompileContext& context, const StatementEntry& entry,
                                                          std::string& rest, ModelRecorder* recorder,
                                                          std::string_view written) {
  if (!context.code().append(entry.opcode)) return StatementResult::failure();
  if (!isValidName(rest)) {
    context.reportf(IllegalLabel, "%s", excerpt(rest).c_str());
    return StatementResult::failure();
  }
  const int position = findLabel(context, rest);
  if (position == -1) return StatementResult::failure();
  if (context.pass() == 1) {
    context.recordJump(HashedName(rest), WhenMissing::StatementFails);
    if (recorder != nullptr) recorder->jumpTarget(written, rest, context.code().position());
  }
  if (!context.code().append(static_cast<std::int16_t>(position))) return StatementResult::failure();
  return StatementResult::succeeded();
}

}  // namespace

StatementResult RecordedJumpToLabel(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  ModelRecorder* const recorder = context.modelRecorder();
  const ModelRecorder::PieceScope piece(recorder, rest, PieceKind::Label, 0);
  const std::string written = rest;
  const ModelRecorder::TextGuard writtenText(recorder, ModelRecorder::Copied{}, written, rest);
  return compileJump(context, entry, rest, recorder, written);
}

StatementResult JumpToLabel(CompileContext& context, const StatementEntry& entry, std::string& rest) {
  return compileJump(context, entry, rest, nullptr, {});
}

}  // namespace zolc
