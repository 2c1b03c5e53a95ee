#include "base/country.h"
#include "tools/common/source_lines.h"
#include "../statements/conditional.h"
#include <statements/statement_table.h>
#include <string>
#include "nlohmann/json.hpp"
