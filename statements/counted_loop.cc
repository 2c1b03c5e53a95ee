// FOR and NEXT.
//
// A FOR writes no word of its own: it rewrites its text into an assignment and
// a block WHILE, compiles both through compileLine, and keeps the increment
// assignment on forIncrementStack until its NEXT. The WHILE's block entry is
// relabelled 'F' so that only NEXT (not ENDWHILE) closes it; NEXT turns it back
// into 'W' for the generated ENDWHILE. Limit and step stay expressions, which
// the program evaluates at every test and increment.
#include "statements/counted_loop.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "context/compile_context.h"
#include "driver/diagnostics.h"
#include "source/statement_dispatch.h"

namespace zolc {

namespace {

// The pieces one after the other, in one allocation.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

}  // namespace

// FOR v = a TO b [STEP s]  ->  LET v=a ; WHILE (((s<0)&(v>=b))|((s>=0)&(v<=b))) DO
int CountedLoop(CompileContext& context, const StatementEntry& /*entry*/, std::string& rest,
                int line, int pass) {
  const std::string_view text = rest;
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return 1;
  const std::string_view variable = text.substr(0, equals);

  constexpr std::string_view To = " TO ";
  const std::size_t to = text.find(To, equals + 1);
  if (to == std::string_view::npos) return 1;
  const std::string_view start = text.substr(equals + 1, to - equals - 1);

  constexpr std::string_view Step = " STEP ";
  const std::size_t afterTo = to + To.size();
  const std::size_t step = text.find(Step, afterTo);
  std::string_view limit = text.substr(afterTo);
  std::string_view stepValue = "1";
  if (step != std::string_view::npos) {
    limit = text.substr(afterTo, step - afterTo);
    stepValue = text.substr(step + Step.size());
  }

  const std::string_view v = variable;
  const std::string_view a = start;
  const std::string_view b = limit;
  const std::string_view s = stepValue;

  // compileLine rewrites its text, so each generated statement has its own string.
  std::string assignment = joined({"LET ", v, "=", a, " "});
  std::string loopTest =
      joined({"WHILE (((", s, "<0)&(", v, ">=", b, "))|((", s, ">=0)&(", v, "<=", b, "))) DO "});
  int result = compileLine(context, assignment, line, pass);
  if (result == 0) result = compileLine(context, loopTest, line, pass);

  // Normally the loop test's 'W' entry; after a failed assignment the entry
  // of an enclosing block (the pass has failed already).
  if (!context.blockStack.empty()) {
    const BlockEntry block = context.blockStack.pop();
    context.blockStack.push(BlockEntry{ForBlock, block.line});
  }

  auto increment = std::make_unique<std::string>(joined({"LET ", v, "=", v, "+", s, " "}));
  if (context.forIncrementStack.push(std::move(increment)) != 0) return 1;
  return result != 0 ? 1 : 0;
}

// NEXT, END FOR, ENDFOR  ->  LET v=v+s ; ENDWHILE   (any text after the keyword is ignored)
int closeCountedLoop(CompileContext& context, const StatementEntry& entry, std::string& /*rest*/,
                     int line, int pass) {
  if (context.blockStack.empty()) {
    report(line, BlockEndBeforeStart);
    return 1;
  }
  const BlockEntry block = context.blockStack.pop();
  if (block.kind != ForBlock) {
    const std::string_view keyword = keywordWithoutBlank(entry);
    const int width = static_cast<int>(keyword.size());
    reportf(line, BadStructureEnd, "%s-%*.*s", block.kind == IfBlock ? "IF" : "WHILE", width,
            width, keyword.data());
    return 1;
  }
  context.blockStack.push(BlockEntry{WhileBlock, block.line});

  // The popped text is this routine's own now: compileLine may rewrite it.
  const std::unique_ptr<std::string> increment = context.forIncrementStack.pop();
  if (!increment) return 1;
  int result = compileLine(context, *increment, line, pass);
  if (result == 0) {
    std::string loopEnd = "ENDWHILE ";
    result = compileLine(context, loopEnd, line, pass);
  }
  return result != 0 ? 1 : 0;
}

}  // namespace zolc
