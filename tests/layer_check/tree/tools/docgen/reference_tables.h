#pragma once
#include "tools/common/source_lines.h"
