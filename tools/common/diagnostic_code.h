// The name a diagnostic's message number is given by every tool: zolc-gnu's
// bracketed code, its JSON and SARIF logs, and the language server.
#pragma once

#include <string>

namespace zolc::tools {

// "Z16" for message 16.
inline std::string codeName(int messageCode) {
  // Appended rather than "Z" + text: GCC 12 warns falsely (-Wrestrict) on that form.
  std::string name = "Z";
  name += std::to_string(messageCode);
  return name;
}

}  // namespace zolc::tools
