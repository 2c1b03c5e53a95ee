// Test support: date orders other than the default, for one test.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "base/country.h"

namespace zolc::testing {

// A fixture with the country settings `country` that use() changes.
class HostDateOrderTest : public ::testing::Test {
 protected:
  void use(std::uint16_t order, char separator) {
    CountryInfo info = country.info();
    info.dateOrder = order;
    info.dateSeparator = separator;
    country.setInfo(info);
  }
  const CountryInfo& info() const { return country.info(); }
  Country country;
};

}  // namespace zolc::testing
