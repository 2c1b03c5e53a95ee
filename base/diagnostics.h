// Diagnostics: the message table and the one reporting path.
//
// Every error and warning goes through `report`, which prints the line header
// (when there is a line number) and the framed message with the substitution
// text in place of "@OPTEXT@". Reporting neither counts nor stops anything:
// callers return their own failure.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zolc {

// Message codes: indexes into messageTable. A negative code reports the same
// message as a warning.
enum MessageCode : int {
  CompileAborted = 0,
  OutOfMemory = 1,
  InvalidToken = 2,
  ClosingQuoteNotFound = 3,
  ClosingParenthesisNotFound = 4,
  TooManyClosingParentheses = 5,
  IllegalLabel = 6,
  LabelAlreadyUsed = 7,
  ErrorCompilingZox = 8,
  ErrorExecutingZox = 9,
  ErrorLineHeader = 10,
  IllegalVariableName = 11,
  VariableNameAlreadyUsed = 12,
  ErrorEvaluatingExpression = 13,
  ZoxBufferOverflow = 14,
  NotEnoughArguments = 15,
  VariableNotFound = 16,
  NoExpression = 17,
  ConditionRequired = 18,
  StatementRequired = 19,
  LabelNotFound = 20,
  InvalidOperand = 21,
  MissingLabel = 22,
  MissingVariableNames = 23,
  ErrorSavingZox = 24,
  ErrorLoadingZox = 25,
  TooManyArguments = 26,
  ConstantExpressionError = 27,
  InvalidSubscriptCount = 28,
  EndsWithOperator = 29,
  InvalidConstantCharacter = 30,
  ErrorAppendingAnswer = 31,
  ErrorDeletingFile = 32,
  ReservedConstantName = 33,
  NoBlockEnd = 34,
  BlockEndBeforeStart = 35,
  BadStructureEnd = 36,
  InvalidOperator = 37,
  WarningLineHeader = 38,
};

inline constexpr int MessageCount = 39;
inline constexpr int NoLineNumber = -1;
// An excerpt shows at most this many characters of source text.
inline constexpr std::size_t ExcerptWidth = 40;
// The substitution text holds at most this many characters; longer texts are cut.
inline constexpr std::size_t OpTextCapacity = 79;

// The 39 message texts, indexed by message code.
extern const std::array<std::string_view, MessageCount> messageTable;

// Process-wide state of the reporting path, reachable so that tests and tools
// can inspect and reset it.
struct DiagnosticState {
  std::string opText;         // the substitution text of the latest message
  std::string excerptBuffer;  // the latest excerpt
  bool warningsIssued = false;
};
DiagnosticState& diagnosticState();
// Clears opText, the excerpt buffer and the warning flag (for a fresh in-process compile).
void resetDiagnosticState();

// One diagnostic as reported: the message code (0..38, never negative), whether
// it is a warning, the line (or NoLineNumber) and the substitution text as
// formatted, before opText cuts it.
struct ReportedDiagnostic {
  int line;
  int code;
  bool warning;
  std::string_view substitution;
};
// Called once for every report, after the console has received it; the line
// headers (messages 10 and 38) are part of their report and are not passed on.
// Empty by default. Tools set it to see the diagnostics of an in-process compile.
using DiagnosticObserver = std::function<void(const ReportedDiagnostic&)>;
DiagnosticObserver& diagnosticObserver();

// Puts an observer in place while it exists; the previous one comes back afterwards.
class ScopedDiagnosticObserver {
 public:
  explicit ScopedDiagnosticObserver(DiagnosticObserver observer);
  ~ScopedDiagnosticObserver();
  ScopedDiagnosticObserver(const ScopedDiagnosticObserver&) = delete;
  ScopedDiagnosticObserver& operator=(const ScopedDiagnosticObserver&) = delete;

 private:
  DiagnosticObserver previous_;
};

// The message of code as the console shows it, without its frame and without
// the newlines around it: colour codes dropped, every "@OPTEXT@" replaced by
// the substitution text (cut as opText cuts it). Empty for an unknown code.
std::string renderedMessage(int code, std::string_view substitution);

// Prints one diagnostic. line is the 1-based source line or NoLineNumber; a
// negative code is a warning (and sets warningsIssued).
void report(int line, int code, std::string_view substitution = {});
// The same with a printf-style substitution text.
void reportf(int line, int code, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Copies text into opText (cut to OpTextCapacity) and prints message `code` in its frame.
void showMessage(int code, std::string_view text);

// The text shortened to at most 40 characters (first 37 and "..." when longer),
// without leading and trailing blanks. Valid until the next call.
const std::string& excerpt(std::string_view text);

// printf-style formatting into a string of any length.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zolc
