// The generator of every feature, for runs too long for the test suite.
//
//   zolc_feature_sources DIR COUNT [FIRST_SEED]
//       writes DIR/F<seed>.ZOS for COUNT seeds from FIRST_SEED (default 1)
//   zolc_feature_sources --tally SEEDS
//       the tally only, of the seeds listed in the file SEEDS, one a line
//   zolc_feature_sources --round-trip COUNT [FIRST_SEED]
//       compiles each source, decompiles the program and compiles the
//       decompiled source again, in memory; prints each seed whose bytes
//       differ and the tally of decompile outcomes
//
// Both print the tally of the statement rows, operators, functions and
// block forms the sources use (of those that compiled), one
// "kind name count" a line. Exit 0, or 1 when a program did not come back.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "driver/buffer_compile.h"
#include "tests/support/feature_program.h"
#include "zoxdump/program_decompiler.h"

namespace {

bool readNumber(const char* text, std::uint32_t& number) {
  const std::string_view view(text);
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), number);
  return error == std::errc() && end == view.data() + view.size();
}

// One program through zoxdump --source and back: the exit code --source
// gives, or -1 when it gave 0 but its source compiled to other bytes.
int roundTrip(const std::vector<std::uint8_t>& program, std::string& report) {
  std::ostringstream out;
  std::ostringstream err;
  const int exitCode = zolc::zoxdump::printDecompiledSource(program, "F.ZOX", out, err);
  report = err.str();
  if (exitCode != 0) return exitCode;
  const zolc::BufferCompileResult again = zolc::compileBuffer("F.ZOS", out.str());
  return again.program == program ? 0 : -1;
}

}  // namespace

int tallyOfSeeds(const char* seedFile) {
  std::ifstream seeds(seedFile);
  if (!seeds) {
    std::cerr << "zolc_feature_sources: cannot read " << seedFile << "\n";
    return 3;
  }
  zolc::testing::FeatureTally tally;
  for (std::string line; std::getline(seeds, line);) {
    std::uint32_t seed = 0;
    if (readNumber(line.c_str(), seed)) tally.add(zolc::testing::featureProgram(seed).tally);
  }
  std::cout << tally.report();
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--tally") return tallyOfSeeds(argv[2]);
  const bool inMemory = argc >= 2 && std::string_view(argv[1]) == "--round-trip";
  std::uint32_t count = 0;
  std::uint32_t first = 1;
  if (argc < 3 || argc > 4 || !readNumber(argv[2], count) || (argc == 4 && !readNumber(argv[3], first))) {
    std::cerr << "usage: zolc_feature_sources DIR COUNT [FIRST_SEED]\n"
                 "       zolc_feature_sources --tally SEEDS\n"
                 "       zolc_feature_sources --round-trip COUNT [FIRST_SEED]\n";
    return 2;
  }
  const std::filesystem::path directory(argv[1]);
  if (!inMemory) std::filesystem::create_directories(directory);
  zolc::testing::FeatureTally tally;
  std::map<int, long> outcomes;  // exit code of --source (-1: printed, but other bytes)
  long notCompiled = 0;
  for (std::uint32_t seed = first; seed < first + count; ++seed) {
    const zolc::testing::FeatureProgram generated = zolc::testing::featureProgram(seed);
    if (!inMemory) {
      std::string name(1, 'F');  // appended: GCC 12 warns falsely (-Wrestrict) on "F" + text
      name += std::to_string(seed);
      name += ".ZOS";
      std::ofstream file(directory / name, std::ios::binary);
      file << generated.source;
      if (!file) {
        std::cerr << "zolc_feature_sources: cannot write to " << directory.string() << "\n";
        return 3;
      }
      tally.add(generated.tally);
      continue;
    }
    const zolc::BufferCompileResult compiled = zolc::compileBuffer("F.ZOS", generated.source);
    if (!compiled.program) {
      ++notCompiled;
      continue;
    }
    tally.add(generated.tally);
    std::string report;
    const int outcome = roundTrip(*compiled.program, report);
    ++outcomes[outcome];
    if (outcome != 0) std::cout << "seed " << seed << ": exit " << outcome << ": " << report;
  }
  std::cout << tally.report();
  if (!inMemory) return 0;
  std::cout << "sources " << count << ", not compiled " << notCompiled << "\n";
  for (const auto& [exitCode, times] : outcomes) {
    std::cout << "--source exit " << exitCode << ": " << times << "\n";
  }
  return outcomes.size() == 1 && outcomes.begin()->first == 0 ? 0 : 1;
}
