// Constant expressions (array bounds). Operators of equal binding group from
// the right: "+" and "-" apply only the pending "*", "/" and "%" before they
// are pushed, and nothing applies a pending operator of its own strength.
#include "expressions/constant_evaluator.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "base/diagnostics.h"
#include "context/compile_context.h"

namespace zolc {

namespace {

class ConstantEvaluation {
 public:
  ConstantEvaluation() = default;
  ConstantEvaluation(const ConstantEvaluation&) = delete;
  ConstantEvaluation& operator=(const ConstantEvaluation&) = delete;

  // Scans text; false on failure, after reporting an invalid character.
  bool scan(CompileContext& context, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      switch (c) {
        case '*':
        case '/':
        case '%':
        case '(':
          pushOperator(c);
          break;
        case '+':
        case '-':
          if (!applyUntil("(+-")) return false;
          pushOperator(c);
          break;
        case ')':
          if (!applyUntil("(")) return false;
          if (!operators_.empty()) operators_.pop_back();
          break;
        default:
          if (c >= '0' && c <= '9') {
            if (!readNumber(text, i)) return false;
          } else {
            context.reportf(InvalidConstantCharacter, "%c", c);
            return false;
          }
      }
    }
    return true;
  }

  // Applies the operators left after the scan and takes the result.
  bool finish(std::int16_t& result) {
    if (!applyUntil("(")) return false;
    if (!values_.empty()) {
      const std::int32_t number = pop(values_);
      if (number >= 65536) return false;
      result = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(number) & 0xFFFFu));
    }
    return values_.empty() && operators_.empty();
  }

 private:
  void pushOperator(char c) { operators_.push_back(c); }
  void pushValue(std::int32_t number) { values_.push_back(number); }
  template <class T>
  static T pop(std::vector<T>& stack) {
    const T top = stack.back();
    stack.pop_back();
    return top;
  }

  // Applies operators from the top until the stack is empty or its top is one of stops.
  bool applyUntil(std::string_view stops) {
    while (!operators_.empty() && stops.find(operators_.back()) == std::string_view::npos) {
      if (!applyTop()) return false;
    }
    return true;
  }

  bool applyTop() {
    const char op = pop(operators_);
    if (values_.empty()) return false;
    const std::int32_t right = pop(values_);
    if (values_.empty()) return false;
    const std::int32_t left = pop(values_);
    const std::optional<std::int32_t> outcome = compute(left, op, right);
    if (!outcome) return false;
    pushValue(*outcome);
    return true;
  }

  // 32-bit arithmetic that wraps instead of overflowing; the most negative
  // number divided by -1 wraps to itself with remainder 0.
  static std::optional<std::int32_t> compute(std::int32_t left, char op, std::int32_t right) {
    const auto l = static_cast<std::uint32_t>(left);
    const auto r = static_cast<std::uint32_t>(right);
    switch (op) {
      case '+': return static_cast<std::int32_t>(l + r);
      case '-': return static_cast<std::int32_t>(l - r);
      case '*': return static_cast<std::int32_t>(l * r);
      case '/':
      case '%':
        if (right == 0) return std::nullopt;
        if (left == std::numeric_limits<std::int32_t>::min() && right == -1) {
          return op == '/' ? left : 0;
        }
        return op == '/' ? left / right : left % right;
      default: return std::nullopt;
    }
  }

  // Reads the digit run that starts at text[i], leaving i on its last digit.
  // A run above the largest 32-bit number fails.
  bool readNumber(std::string_view text, std::size_t& i) {
    std::uint32_t number = 0;
    bool tooLarge = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      const auto digit = static_cast<std::uint32_t>(text[i] - '0');
      if (number > (static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) - digit) / 10) {
        tooLarge = true;
      }
      if (!tooLarge) number = number * 10 + digit;
    }
    --i;
    if (tooLarge) return false;
    pushValue(static_cast<std::int32_t>(number));
    return true;
  }

  std::vector<std::int32_t> values_;
  std::vector<char> operators_;
};

}  // namespace

int evaluateConstant(CompileContext& context, std::string_view text, std::int16_t& result) {
  result = 0;
  bool succeeded = false;
  {
    ConstantEvaluation evaluation;
    std::int16_t value = 0;
    succeeded = evaluation.scan(context, text) && evaluation.finish(value);
    if (succeeded) result = value;
  }
  if (succeeded) return 0;
  context.reportf(ConstantExpressionError, "%s", excerpt(text).c_str());
  return 1;
}

}  // namespace zolc
