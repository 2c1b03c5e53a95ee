#pragma once
#include "conditional.h"
