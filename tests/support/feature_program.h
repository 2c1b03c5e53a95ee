// Test support: seeded scripts that use every feature of the language, and a
// tally of what they used.
//
// Every statement row of the table, every operator spelling and every
// function; blocks of every form nested four deep (IF/ELSEIF/ELSE IF/ELSE
// with both ENDIF spellings, WHILE with DO or THEN, FOR with NEXT, ENDFOR or
// END FOR); single-line IF and WHILE carrying the block statements they can
// carry; FOR lines whose limit or step is no expression of its own
// (3))|((1, 1<!I, 5=J) or leaves several values (A!B); GOTO and GOSUB to
// labels before and after them; literals of every form; lines near the
// 2048-character limit, among them one dense line whose variables are used
// nowhere else; hundreds of variables; code filled close to its 32766 bytes.
// The scripts are meant to compile: each program is checked by whoever uses
// it, and the few that do not compile are dropped there.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zolc::testing {

// How often the generated sources used each feature.
struct FeatureTally {
  std::map<std::string, long> statements;  // by keyword, every row of the statement table
  std::map<std::string, long> operators;   // by spelling, every operator row
  std::map<std::string, long> functions;   // by name, every function row
  std::map<std::string, long> blockForms;  // by the names of blockFormNames()

  void add(const FeatureTally& other);
  // The entries that are still 0, as "kind NAME" lines.
  std::string missing() const;
  // Every entry with its count, one "kind NAME count" a line.
  std::string report() const;
};

struct FeatureProgram {
  std::string source;
  FeatureTally tally;
};

// Fills code close to its limit when set, which takes a few compiles.
FeatureProgram featureProgram(std::uint32_t seed, bool mayFillCode = true);

}  // namespace zolc::testing
