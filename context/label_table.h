// The label table: label names and the code positions they stand for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "context/list_container.h"

namespace zolc {

struct LabelEntry {
  std::optional<std::string> name;
  std::int16_t codePosition = 0;  // codeSize when the label was defined
};

class LabelTable : public OwningList<LabelEntry> {
 public:
  // The entry whose name equals name exactly (cached search), or null.
  LabelEntry* labelNamed(std::string_view name);
};

}  // namespace zolc
