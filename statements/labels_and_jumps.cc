#include "statements/labels_and_jumps.h"

#include <new>
#include <string>

#include "context/compile_context.h"
#include "driver/diagnostics.h"
#include "statements/code_stream.h"
#include "statements/text_routines.h"

namespace zolc {

int defineLabel(CompileContext& context, std::string& name, int line, bool generated) {
  // Generated names begin with '~', which no source label can, and skip the checks.
  const bool valid = generated || isValidName(name);
  if (!valid || context.labels.labelNamed(name) != nullptr) {
    std::string bare = name;
    removeBlanks(bare);
    if (bare.empty()) {
      report(line, MissingLabel);
    } else if (!valid) {
      reportf(line, IllegalLabel, "%s", excerpt(name).c_str());
    } else {
      reportf(line, LabelAlreadyUsed, "%s", excerpt(name).c_str());
    }
    return 1;
  }

  try {
    context.labels.add(name, static_cast<std::int16_t>(context.codeSize), line, generated);
  } catch (const std::bad_alloc&) {
    report(line, OutOfMemory, "LABEL DEFINITION");
    return 1;
  }
  return 0;
}

int findLabel(CompileContext& context, std::string_view name, int line, int pass) {
  // Pass 1 only needs the jump's length; the labels further down are not known yet.
  if (pass == 1) return 0;
  if (const LabelEntry* entry = context.labels.labelNamed(name)) return entry->codePosition;
  if (pass == 2) reportf(line, LabelNotFound, "%s", excerpt(name).c_str());
  return -1;
}

int JumpToLabel(CompileContext& context, const StatementEntry& entry, std::string& rest, int line,
                int pass) {
  if (appendCodeWord(context, entry.opcode) != 0) return 1;
  if (!isValidName(rest)) {
    reportf(line, IllegalLabel, "%s", excerpt(rest).c_str());
    return 1;
  }
  const int position = findLabel(context, rest, line, pass);
  if (position == -1) return 1;
  return appendCodeWord(context, static_cast<std::int16_t>(position));
}

}  // namespace zolc
