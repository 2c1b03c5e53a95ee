/*
 * Turns a message code and a substitution text into framed console output, then hands the same
 * facts to an observer if one is set. report and vreportf each build a finished string, print it
 * through reportFormatted and only then call the observer; reportf is the variadic way into
 * vreportf. A line header is printed by the same route as the message it precedes. Both
 * showMessage and renderedMessage look texts up through messageText and cut the substitution
 * before it is expanded. The warning flag and the observer are the only state kept between
 * reports.
 */
#include "base/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace zolc {

// Position is the message code, so the order must match MessageCode. An entry left out would shift
// the later texts and leave an empty one at the end, without a compile error.
const std::array<std::string_view, MessageCount> messageTable = {
    "Error(s) encountered, compile aborted...",  // 0
    "Unable to allocate memory (@OPTEXT@).",  // 1
    "Invalid token encountered (@OPTEXT@).",  // 2
    "Closing quote not found (@OPTEXT@)",  // 3
    "Closing parenthesis not found (@OPTEXT@)",  // 4
    "Too many closing parenthesis (@OPTEXT@)",  // 5
    "Illegal label (@OPTEXT@)",  // 6
    "Label already used (@OPTEXT@)",  // 7
    "Error occurred compiling ZOX (@OPTEXT@).",  // 8
    "Error occurred executing ZOX (@OPTEXT@).",  // 9
    "Error in line number @OPTEXT@",  // 10
    "Illegal variable name (@OPTEXT@)",  // 11
    "Variable name already used (@OPTEXT@)",  // 12
    "An error occurred evaluating an expression.",  // 13
    "ZOX buffer overflow, ZOX too large",  // 14
    "Not enough arguments passed (@OPTEXT@)",  // 15
    "Variable not found (@OPTEXT@)",  // 16
    "No expression to evaluate",  // 17
    "IF/WHILE requires a conditional expression to evaluate",  // 18
    "IF/WHILE requires a statement after the conditional expression",  // 19
    "Label not found (@OPTEXT@)",  // 20
    "Invalid/Missing Variable/Constant in expression",  // 21
    "Missing label",  // 22
    "Missing variable name(s)",  // 23
    "Error saving compiled ZOX (@OPTEXT@) to disk",  // 24
    "Error loading ZOX (@OPTEXT@) from disk.",  // 25
    "Too many arguments passed (@OPTEXT@)",  // 26
    "Error evaluating constant expression (@OPTEXT@)",  // 27
    "Invalid number of subscripts specified (@OPTEXT@)",  // 28
    "Expression may not end with an operator (@OPTEXT@)",  // 29
    "Invalid character found in constant expression (@OPTEXT@)",  // 30
    "Error appending @OPTEXT@ to answer file.",  // 31
    "Error deleting file (@OPTEXT@).",  // 32
    "Reserved constant name (@OPTEXT@)",  // 33
    "No end found for block control statement (IF/WHILE/FOR)",  // 34
    "Block start (IF/WHILE/FOR) must come before block end statement",  // 35
    "Bad structure end statement (@OPTEXT@)",  // 36
    "Invalid/Missing Operator in expression",  // 37
    "Warning in line number @OPTEXT@",  // 38
};

namespace {

// Two colour codes and nothing else, so the console shows no characters for it; FrameEnd leaves
// its two blanks.
constexpr std::string_view FrameStart = "@X00@X0C";
constexpr std::string_view FrameEnd = "@XFF  ";
// Without the suffix an excerpt is padded to the full width before the blanks are trimmed.
constexpr std::size_t ExcerptCutWidth = ExcerptWidth - 3;

std::string vformatText(const char* format, std::va_list arguments) {
  std::string result(128, '\0');
  for (;;) {
    // vsnprintf uses up the list it is given, and a second round may need it again, so each
    // attempt works on a copy.
    std::va_list attempt;
    va_copy(attempt, arguments);
    // The size passed counts the string's own terminator slot, so a text of exactly result.size()
    // characters fits.
    const int needed = std::vsnprintf(result.data(), result.size() + 1, format, attempt);
    va_end(attempt);
    if (needed < 0) return {};
    const auto length = static_cast<std::size_t>(needed);
    if (length <= result.size()) {
      result.resize(length);
      return result;
    }
    // The length is now known: a text of 200 characters fails at 128, grows the string to 200 and
    // fits in the second round.
    result.resize(length);
  }
}

std::string_view messageText(int code) {
  if (code < 0 || code >= MessageCount) return {};
  return messageTable[static_cast<std::size_t>(code)];
}

}  // namespace

// Prints a report whose substitution text is formed: for a numbered line the
// error or warning line header (itself a message), else a newline; then the
// message, and a warning sets warningsIssued.
void Diagnostics::reportFormatted(int line, int code, const std::string& substitution) {
  // Code 0 has no negative form, so CompileAborted can't be reported as a warning.
  const bool warning = code < 0;
  const int messageCode = warning ? -code : code;
  if (line != NoLineNumber) {
    reportFormatted(NoLineNumber, warning ? WarningLineHeader : ErrorLineHeader, std::to_string(line));
  } else {
    console_.newLine();
  }
  showMessage(console_, messageCode, substitution);
  if (warning) warningsIssued_ = true;
}

std::string renderedMessage(int code, std::string_view substitution) {
  if (code < 0 || code >= MessageCount) return {};
  return displayedText(messageText(code), substitution.substr(0, OpTextCapacity));
}

void Diagnostics::report(int line, int code, std::string_view substitution) {
  // Copied first, cut at its NUL as a "%s" argument would be.
  const std::string text(substitution.substr(0, substitution.find('\0')));
  reportFormatted(line, code, text);
  // The substitution is a view of the local string, so an observer that keeps it beyond the call
  // must copy it.
  if (observer_) observer_(ReportedDiagnostic{line, code < 0 ? -code : code, code < 0, text});
}

void Diagnostics::reportf(int line, int code, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  vreportf(line, code, format, arguments);
  va_end(arguments);
}

void Diagnostics::vreportf(int line, int code, const char* format, std::va_list arguments) {
  const std::string text = vformatText(format, arguments);
  reportFormatted(line, code, text);
  if (observer_) observer_(ReportedDiagnostic{line, code < 0 ? -code : code, code < 0, text});
}

void showMessage(Console& console, int code, std::string_view text) {
  const std::string_view shown = text.substr(0, OpTextCapacity);
  console.newLine();
  console.display(FrameStart, shown);
  console.display(messageText(code), shown);
  console.display(FrameEnd, shown);
}

std::string excerpt(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::string buffer;
  // Leading blanks count towards the width: 5 blanks and 36 letters make 41 characters, are cut to
  // 37 plus "...", and end as 32 letters and the dots.
  if (text.size() > ExcerptWidth) {
    buffer.assign(text.substr(0, ExcerptCutWidth));
    buffer.append("...");
  } else {
    buffer.assign(text);
    buffer.append(ExcerptWidth - text.size(), ' ');
  }
  const std::size_t first = buffer.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  buffer.erase(0, first);
  // A character other than a blank exists by now, so the search can't fail.
  buffer.erase(buffer.find_last_not_of(' ') + 1);
  return buffer;
}

std::string formatText(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = vformatText(format, arguments);
  va_end(arguments);
  return text;
}

}  // namespace zolc
