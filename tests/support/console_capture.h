// Test support: capturing what the console prints.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "base/console.h"
#include "base/diagnostics.h"

namespace zolc::testing {

// A fixture whose tests see everything the console prints in `output`, with
// the diagnostic state fresh before and after each test.
class ConsoleCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetDiagnosticState();
    console().captureInto(&output);
  }
  void TearDown() override {
    console().captureInto(nullptr);
    resetDiagnosticState();
  }
  std::string output;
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
