#include "tools/lsp/reference_links.h"

#include "tools/common/file_uri.h"

#ifndef ZOLC_REFERENCE_PATH
#define ZOLC_REFERENCE_PATH "/usr/share/zolc/language.md"
#endif

namespace zolc::lsp {

nlohmann::json codeDescription(int /*code*/) {
  // The reference lists every message in one table, under this heading, as
  // zolc-gnu's SARIF rules link to it.
  return {{"href", tools::fileUri(ZOLC_REFERENCE_PATH) + "#messages"}};
}

}  // namespace zolc::lsp
