// The environment of a run: what every part of a compile shows and follows.
//
// The entry point makes one (its console on standard output, the country
// settings of the locale) and hands it down; a tool or test makes its own,
// with a console that captures and the country settings it wants. Nothing of
// a run lives outside it.
#pragma once

#include "base/console.h"
#include "base/country.h"
#include "base/diagnostics.h"
#include "base/work_in_progress.h"

namespace zolc {

struct Environment {
  Environment() = default;
  explicit Environment(const Country& countrySettings) : country(countrySettings) {}
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  Console console;
  Diagnostics diagnostics{console};
  Country country;
  // The work that memory is being taken for (message 1 when it runs out).
  WorkInProgress work;
};

}  // namespace zolc
