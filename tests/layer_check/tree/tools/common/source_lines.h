#pragma once
#include "statements/conditional.h"
