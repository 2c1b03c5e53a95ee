// What memory is being taken for, named for the message that reports running
// out of it: "Unable to allocate memory (VARIABLE DECLARATION)."
//
// A routine runs its work through WorkInProgress::during and lets
// std::bad_alloc pass. When the exception leaves the innermost such call, its
// text and line are kept, and the one handler that catches it (around a
// statement, a pass, the buffer setup) reports them. The routines in between
// neither catch nor report.
#pragma once

#include <new>
#include <optional>
#include <string_view>
#include <utility>

namespace zolc {

class WorkInProgress {
 public:
  struct Failure {
    std::string_view text;  // one of the fixed texts: it outlives every report
    int line;               // or NoLineNumber
  };

  // Runs work and gives back what it returns. When std::bad_alloc leaves it,
  // the innermost such call records text and line (the outer ones find a
  // failure recorded and keep it), and the exception goes on to its handler.
  // A try block costs nothing until something throws; a scoped object that
  // asked std::uncaught_exceptions() on every exit cost about 200 K
  // instructions (3 %) on bench's full-l.
  template <class Work>
  decltype(auto) during(std::string_view text, int line, Work&& work) {
    try {
      return std::forward<Work>(work)();
    } catch (const std::bad_alloc&) {
      if (!failure_) failure_ = Failure{text, line};
      throw;
    }
  }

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
};

}  // namespace zolc
