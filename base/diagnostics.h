// Diagnostics: the message table and the one reporting path.
#pragma once

#include <array>
#include <cstdarg>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/console.h"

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
// A message shows at most this many characters of its substitution text; longer texts are cut.
inline constexpr std::size_t OpTextCapacity = 79;

// The 39 message texts, indexed by message code.
extern const std::array<std::string_view, MessageCount> messageTable;

// One diagnostic as reported: the message code (0..38, never negative), whether
// it is a warning, the line (or NoLineNumber) and the substitution text as
// formatted, before the message cuts it.
struct ReportedDiagnostic {
  int line;
  int code;
  bool warning;
  std::string_view substitution;
};
// Hears every report, after the console has received it; the line headers
// (messages 10 and 38) are part of their report and are not passed on.
using DiagnosticObserver = std::function<void(const ReportedDiagnostic&)>;

// The reporting path of one run: every diagnostic goes through report, which
// prints the line header (when there is a line number) and the framed message
// with the substitution text in place of "@OPTEXT@". Reporting neither counts
// nor stops anything (callers return their own failure) but remembers whether
// a warning was given.
class Diagnostics {
 public:
  explicit Diagnostics(Console& console) : console_(console) {}
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;

  // Prints one diagnostic. line is the 1-based source line or NoLineNumber; a
  // negative code is a warning (and sets warningsIssued). Like a "%s" argument
  // the substitution ends at its NUL.
  void report(int line, int code, std::string_view substitution = {});
  // The same with a printf-style substitution text.
  void reportf(int line, int code, const char* format, ...) __attribute__((format(printf, 4, 5)));
  void vreportf(int line, int code, const char* format, std::va_list arguments);

  bool warningsIssued() const { return warningsIssued_; }
  // The one observer of this run's reports (a tool that lists them); empty for none.
  void observe(DiagnosticObserver observer) { observer_ = std::move(observer); }
  // Takes the observer away (none hears the reports until observe puts one back).
  DiagnosticObserver takeObserver() { return std::exchange(observer_, {}); }

  Console& console() { return console_; }

 private:
  void reportFormatted(int line, int code, const std::string& substitution);

  Console& console_;
  bool warningsIssued_ = false;
  DiagnosticObserver observer_;
};

// The message of code as the console shows it, without its frame and without
// the newlines around it: colour codes dropped, every "@OPTEXT@" replaced by
// the substitution text (cut to OpTextCapacity). Empty for an unknown code.
std::string renderedMessage(int code, std::string_view substitution);

// Prints message `code` in its frame, with text (cut to OpTextCapacity) as the substitution.
void showMessage(Console& console, int code, std::string_view text);

// The text shortened to at most 40 characters (first 37 and "..." when longer),
// without leading and trailing blanks.
std::string excerpt(std::string_view text);

// printf-style formatting into a string of any length.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zolc
