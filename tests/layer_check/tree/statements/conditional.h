#pragma once
#include "base/country.h"
