#include "context/label_table.h"

namespace zolc {

LabelEntry* LabelTable::labelNamed(std::string_view name) {
  return firstThat([name](const LabelEntry& entry) { return entry.name && *entry.name == name; });
}

}  // namespace zolc
