// Names, literals and declarations for the variables of a decompiled program.
//
// A program file keeps no names, only numbered records. The numbers are
// handed out in the order pass 1 meets declarations and literals, so the
// source must declare each variable, and use each literal for the first
// time, exactly where its number falls due. Records with an initial value are
// literals (hidden constants, first used where they were made); the INTEGER 0
// and the empty STRING look like declared variables and are read as literals
// where the numbering allows; everything else is declared, on a line of its
// own before the first line that needs it.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zoxdump/expression_printer.h"
#include "program/program_reader.h"
#include "zoxdump/source_structure.h"

namespace zolc::zoxdump {

struct NamingChoices {
  // Read an unassigned INTEGER or STRING without initial value as the literal
  // 0 or "" where the numbering allows (at most one of each).
  bool defaultLiterals = true;
  // Such variables that must be the literal (the others of their type are not).
  std::set<int> forcedLiterals;
  // Such variables that must be declared.
  std::set<int> forcedDeclared;
  // Declared variables that get the shortest names before the others, the
  // highest priority first: the variables of a line that came out too long.
  std::map<int, int> namePriority;
};

struct VariableNaming {
  OperandTexts operands;
  // Numbers to declare before each line (index lines.size(): after the last).
  std::vector<std::vector<int>> declarationsBefore;
  bool complete = false;
  std::string failure;
  // What no source can give, though the source is written (a declared
  // variable's initial value): the recompiled records will differ.
  std::string unreproducible;
  std::optional<std::size_t> failedLine;
  std::optional<std::size_t> flatLoop;  // a FOR whose loop test needs another literal 0
  std::optional<int> literalNeeded;     // a variable read as declared that must be the literal
  std::optional<int> declarationNeeded; // a variable read as the literal that must be declared
};

VariableNaming nameVariables(const program::ProgramImage& image, const RecoveredStructure& structure,
                             const NamingChoices& choices);

// The declaration keyword of a record's type ("INTEGER"), from the statement table.
std::string declarationKeyword(const program::VariableRecordImage& record);

// A record's name with its bounds as a declaration lists it: B(5) or G(3,4).
std::string declaredShape(const std::string& name, const program::VariableRecordImage& record);

}  // namespace zolc::zoxdump
