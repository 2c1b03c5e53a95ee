// What memory is being taken for, named for the message that reports running
// out of it: "Unable to allocate memory (VARIABLE DECLARATION)."
//
// A routine names its work with a WorkInProgress::Naming for as long as it
// runs and lets std::bad_alloc pass. When the exception leaves the innermost
// naming, that naming's text and line are kept, and the one handler that
// catches it (around a statement, a pass, the buffer setup) reports them.
// The routines in between neither catch nor report.
#pragma once

#include <exception>
#include <optional>
#include <string_view>

namespace zolc {

class WorkInProgress {
 public:
  struct Failure {
    std::string_view text;  // one of the fixed texts: it outlives every report
    int line;               // or NoLineNumber
  };

  class Naming {
   public:
    Naming(WorkInProgress& work, std::string_view text, int line)
        : work_(work), text_(text), line_(line), exceptionsBefore_(std::uncaught_exceptions()) {
      // An outermost naming starts afresh: a failure that a handler did not
      // take (an exception of another kind) must not name this work.
      if (work_.depth_++ == 0) work_.failure_.reset();
    }
    ~Naming() {
      --work_.depth_;
      if (std::uncaught_exceptions() > exceptionsBefore_ && !work_.failure_) work_.failure_ = Failure{text_, line_};
    }
    Naming(const Naming&) = delete;
    Naming& operator=(const Naming&) = delete;

   private:
    WorkInProgress& work_;
    std::string_view text_;
    int line_;
    int exceptionsBefore_;
  };

  // For a handler of std::bad_alloc: the work that the innermost naming left
  // by the exception recorded, or fallback when none did. Forgets it.
  Failure takeFailure(Failure fallback) {
    const Failure taken = failure_.value_or(fallback);
    failure_.reset();
    ranOut_ = true;
    return taken;
  }
  // Whether a handler has taken a failure: memory ran out in this run.
  bool ranOut() const { return ranOut_; }

 private:
  std::optional<Failure> failure_;
  bool ranOut_ = false;
  int depth_ = 0;
};

}  // namespace zolc
