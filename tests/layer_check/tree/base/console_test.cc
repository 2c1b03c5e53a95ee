#include "tools/docgen/reference_tables.h"
#include "../tools/lsp/hover.cc"
