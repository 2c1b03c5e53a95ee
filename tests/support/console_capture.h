// Test support: an environment of the test's own, whose console is captured.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "base/environment.h"

namespace zolc::testing {

// A fixture whose tests run in `environment` (default country settings) and
// see everything its console prints in `output`.
class ConsoleCaptureTest : public ::testing::Test {
 protected:
  ConsoleCaptureTest() { environment.console.captureInto(&output); }
  std::string output;
  Environment environment;
};

// An environment with the default country settings whose console prints into
// a string of its own.
struct CapturedEnvironment {
  CapturedEnvironment() { environment.console.captureInto(&output); }
  CapturedEnvironment(const CapturedEnvironment&) = delete;
  CapturedEnvironment& operator=(const CapturedEnvironment&) = delete;
  std::string output;
  Environment environment;
};

// The spinner marks a pass prints while it reads lineCount lines.
inline std::string spinnerOf(int lineCount) {
  const std::string marks = "/-\\|";
  std::string text;
  for (int line = 0; line < lineCount; line += 16) {
    text += '\b';
    text += marks[static_cast<std::size_t>(line / 16 % 4)];
  }
  return text;
}

}  // namespace zolc::testing
