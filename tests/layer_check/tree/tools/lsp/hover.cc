#include "tools/common/source_lines.h"
#include "tools/docgen/reference_tables.h"
