// Test support: a fixture that sets the host's date order for one test.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "base/country.h"

namespace zolc::testing {

// Sets the date order and separator for one test and puts the previous
// settings back afterwards.
class HostDateOrderTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = countryInfo(); }
  void TearDown() override { setCountryInfo(saved_); }
  void use(std::uint16_t order, char separator) {
    CountryInfo info = saved_;
    info.dateOrder = order;
    info.dateSeparator = separator;
    setCountryInfo(info);
  }

 private:
  CountryInfo saved_;
};

}  // namespace zolc::testing
