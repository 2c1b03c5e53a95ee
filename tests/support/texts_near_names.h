// Test support: seeded random texts near the names of a table, for checking
// a lookup against a plain scan of the table. Whole names, their prefixes,
// names with one byte changed, names followed or preceded by more, and
// random bytes (NUL and 128-255 among them), of lengths around the sixteen
// bytes a lookup reads at once.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zolc::testing {

inline std::vector<std::string> textsNearNames(const std::vector<std::string_view>& names, std::size_t count,
                                               std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string alphabet;
  for (const std::string_view name : names) alphabet += name;
  const std::string_view oddBytes(" (\0\x80\xFF", 5);
  const auto pick = [&](std::string_view from) { return from[random() % from.size()]; };
  const auto randomByte = [&] {
    switch (random() % 8) {
      case 0: return static_cast<char>(random() % 256);
      case 1: return pick(oddBytes);
      default: return pick(alphabet);
    }
  };
  std::vector<std::string> texts;
  texts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view name = names[random() % names.size()];
    std::string text;
    switch (random() % 5) {
      case 0:
        text = name.substr(0, random() % (name.size() + 1));
        break;
      case 1:
        text = name;
        break;
      case 2:
        text = name;
        text[random() % text.size()] = randomByte();
        break;
      case 3:
        text.assign(1, randomByte()).append(name);
        break;
      default:
        break;
    }
    if (random() % 3 != 0) {
      // Often a second name after the first, as in "ELSE IF" or "GO TO".
      if (random() % 3 == 0) text += names[random() % names.size()];
      for (std::size_t extra = random() % 20; extra > 0; --extra) text += randomByte();
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace zolc::testing
