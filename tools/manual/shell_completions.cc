/*
 * Turns a tool's option table into completion scripts for bash, zsh and fish, returned as text.
 * Each generator walks the options once, gathers the spellings an option has, and picks the
 * shell's own way to complete its argument from the kind that argumentKind finds. The zsh and fish
 * scripts also show a shortened help text beside each option, while bash gets the bare words. Text
 * that lands inside shell quotes goes through singleQuoted, and the operands are completed by the
 * command's file name ending in lower and upper case.
 */
#include "tools/manual/shell_completions.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace zolc::manual {

namespace {

using tools::OptionSpec;
using tools::ToolCommand;

// The parts one after another (appended: GCC 12 warns falsely, -Wrestrict, on "literal" + string).
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

// Decides what a shell offers after the option: nothing to complete, files, folders, a fixed list
// of words, or free text for which there are no suggestions.
enum class ArgumentKind { None, File, Folder, Words, Text };

// The tests run in order: a list of values wins over the argument's name, and only the exact names
// FILE and DIR give paths. An argument named N without values is therefore Text.
ArgumentKind argumentKind(const OptionSpec& option) {
  if (option.argument.empty()) return ArgumentKind::None;
  if (!option.values.empty()) return ArgumentKind::Words;
  if (option.argument == "FILE") return ArgumentKind::File;
  if (option.argument == "DIR") return ArgumentKind::Folder;
  return ArgumentKind::Text;
}

// An option's summary for a completion menu: --help's text without marks
// and asides (in parentheses), up to its first ';' or ':'.
std::string summary(const OptionSpec& option) {
  std::string text;
  int depth = 0;
  // Only the first paragraph counts; without a blank line find gives npos and substr takes the
  // whole text. The depth rises before the test and falls after it, so both parentheses vanish
  // with what they enclose.
  for (const char c : option.text.substr(0, option.text.find("\n\n"))) {
    if (c == '(') ++depth;
    if (depth == 0 && c != '*' && c != '`') text += c == '\n' ? ' ' : c;
    if (c == ')' && depth > 0) --depth;
  }
  for (std::size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
  // A dropped aside can leave a blank before a comma: "`upper` case (the default), `lower` case"
  // has become "upper case , lower case" here.
  for (std::size_t at; (at = text.find(" ,")) != std::string::npos;) text.erase(at, 1);
  // The cut comes after the asides are gone, so a ';' inside parentheses does not shorten the
  // text: "by *N* blanks (0 to 16; default 2)" ends as "by N blanks".
  const std::size_t cut = text.find_first_of(";:");
  if (cut != std::string::npos) text.erase(cut);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// bash's and fish's function names cannot hold a dash.
std::string identifier(std::string_view name) {
  std::string id(name);
  std::replace(id.begin(), id.end(), '-', '_');
  return id;
}

// A quote cannot be escaped inside single quotes in a POSIX shell, so each one closes the string,
// adds \' and opens it again: it's becomes 'it'\''s'.
std::string singleQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string upperCased(std::string_view text) {
  std::string upper(text);
  // Only a to z change, whatever the locale.
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return upper;
}

}  // namespace

std::string bashCompletion(const ToolCommand& command) {
  const std::string function = cat({"_", identifier(command.name)});
  std::string words;
  std::string cases;           // by the word before: the option's argument as the next word
  std::string joinedCases;     // by the word itself: a gcc spelling's -fNAME=VALUE
  for (const OptionSpec& option : command.options) {
    std::vector<std::string> spellings;
    if (option.shortName != 0) spellings.push_back(std::string("-").append(1, option.shortName));
    if (!option.longName.empty()) spellings.push_back(std::string("--").append(option.longName));
    if (!option.gccName.empty()) spellings.push_back(std::string(option.gccName));
    for (const std::string& spelling : spellings) {
      // A long option with an argument is offered with a trailing '=', as in --indent=, and the
      // script then adds no blank after it. Short spellings stay bare, their argument being the
      // next word.
      const bool joined = !option.argument.empty() && spelling.starts_with("--");
      const bool gccJoined = !option.argument.empty() && spelling == option.gccName && !option.gccJoined;
      words += cat({words.empty() ? "" : " ", spelling, joined || gccJoined ? "=" : ""});
    }
    // Stays empty for an option that has only a gcc spelling, and the switch below then writes no
    // case for it.
    std::string pattern;
    for (const std::string& spelling : spellings) {
      if (spelling != option.gccName) pattern += cat({pattern.empty() ? "" : "|", spelling});
    }
    // An option spelt only as gcc spells it takes its argument joined (-fNAME=VALUE), completed below.
    if (!option.gccName.empty() && !option.gccJoined && argumentKind(option) == ArgumentKind::Words) {
      joinedCases += cat({"    ", option.gccName, "=*)\n      COMPREPLY=($(compgen -P ",
                          singleQuoted(cat({option.gccName, "="})), " -W ", singleQuoted(option.values),
                          " -- \"${cur#*=}\"))\n      return ;;\n"});
    }
    // The Text case only returns: it suggests nothing, but keeps the script from offering options
    // or operands where a free value belongs.
    switch (pattern.empty() ? ArgumentKind::None : argumentKind(option)) {
      case ArgumentKind::None: break;
      case ArgumentKind::File: cases += cat({"    ", pattern, ")\n      _filedir\n      return ;;\n"}); break;
      case ArgumentKind::Folder: cases += cat({"    ", pattern, ")\n      _filedir -d\n      return ;;\n"}); break;
      case ArgumentKind::Text: cases += cat({"    ", pattern, ")\n      return ;;\n"}); break;
      case ArgumentKind::Words:
        cases += cat({"    ", pattern, ")\n      COMPREPLY=($(compgen -W ", singleQuoted(option.values),
                      " -- \"$cur\"))\n      return ;;\n"});
        break;
    }
  }
  // For the ending zos the pattern is '@(zos|ZOS)', so both spellings of the ending match.
  std::string operands = "  return\n";
  if (!command.operandSuffix.empty()) {
    operands = cat({"  _filedir '@(", command.operandSuffix, "|", upperCased(command.operandSuffix), ")'\n"});
  }
  // The order in the script matters: the word before is looked at first, since it may be waiting
  // for an argument. Then $split ends the work for a --name=value whose name had no case, before
  // options and operands are tried.
  return cat({"# bash completion for ", command.name,
              ", made from its command-line table               -*- shell-script -*-\n\n", function,
              "()\n{\n  local cur prev words cword split\n  _init_completion -s || return\n\n  case $prev in\n",
              cases, "  esac\n  $split && return\n  case $cur in\n", joinedCases,
              "  esac\n\n  if [[ $cur == -* ]]; then\n    COMPREPLY=($(compgen -W ", singleQuoted(words),
              " -- \"$cur\"))\n    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace\n    return\n  fi\n", operands,
              "} &&\n  complete -F ", function, " ", command.name, "\n\n# ex: filetype=sh\n"});
}

std::string zshCompletion(const ToolCommand& command) {
  // zsh's option specs: brackets, colons and backslashes of a description are escaped.
  const auto described = [](const OptionSpec& option) {
    std::string text;
    for (const char c : summary(option)) {
      if (c == '[' || c == ']' || c == ':' || c == '\\') text += '\\';
      text += c;
    }
    return cat({"[", text, "]"});
  };
  // The part of a spec after the description: the argument's name as the message, then what
  // completes it. The lone blank for Text makes zsh show the message without matches, so --indent
  // gives '--indent=[indent each block level by N blanks]:N: '.
  const auto action = [](const OptionSpec& option) -> std::string {
    const std::string name(option.argument);
    switch (argumentKind(option)) {
      case ArgumentKind::None: return "";
      case ArgumentKind::File: return cat({":", name, ":_files"});
      case ArgumentKind::Folder: return cat({":", name, ":_files -/"});
      case ArgumentKind::Text: return cat({":", name, ": "});
      case ArgumentKind::Words: return cat({":", name, ":(", option.values, ")"});
    }
    return "";
  };
  std::string specs;
  for (const OptionSpec& option : command.options) {
    std::vector<std::string> spellings;
    const bool takesArgument = !option.argument.empty();
    // In _arguments, '+' lets the argument follow in the same word or the next, and '=' does so
    // with an equals sign in the same word.
    if (option.shortName != 0) spellings.push_back(std::string("-").append(1, option.shortName).append(takesArgument ? "+" : ""));
    if (!option.longName.empty()) spellings.push_back(std::string("--").append(option.longName).append(takesArgument ? "=" : ""));
    // zsh's "-W-": the argument only joined to the option, as in -WNAME.
    if (!option.gccName.empty()) spellings.push_back(cat({option.gccName, !takesArgument ? "" : option.gccJoined ? "-" : "="}));
    for (const std::string& spelling : spellings) {
      specs += cat({"  ", singleQuoted(cat({spelling, described(option), action(option)})), " \\\n"});
    }
  }
  std::string operands;
  if (!command.operandSuffix.empty()) {
    // The glob qualifier (-.) keeps plain files, and links that lead to them.
    operands = cat({"  ",
                    singleQuoted(cat({"*:file:_files -g \"*.(", command.operandSuffix, "|",
                                      upperCased(command.operandSuffix), ")(-.)\""})),
                    "\n"});
  } else {
    // Each spec ends in a blank, a backslash and a newline. With no operands line to follow, these
    // three characters go, or the command would continue into nothing.
    specs.resize(specs.size() - 3);  // the last spec ends the command
    specs += "\n";
  }
  return cat({"#compdef ", command.name, "\n# zsh completion for ", command.name,
              ", made from its command-line table\n\n_arguments -s -S \\\n", specs, operands});
}

std::string fishCompletion(const ToolCommand& command) {
  const std::string name(command.name);
  std::string text = cat({"# fish completion for ", name, ", made from its command-line table\n"});
  if (command.operandSuffix.empty()) {
    // The -f turns off fish's own file names for the whole command; an option that takes a file
    // turns them on again with -F below.
    text += cat({"complete -c ", name, " -f\n"});
  } else {
    text += cat({"complete -c ", name, " -f -a ",
                 singleQuoted(cat({"(__fish_complete_suffix .", command.operandSuffix, "; __fish_complete_suffix .",
                                   upperCased(command.operandSuffix), ")"})),
                 "\n"});
  }
  for (const OptionSpec& option : command.options) {
    std::string line = cat({"complete -c ", name});
    if (option.shortName != 0) line.append(" -s ").append(1, option.shortName);
    if (!option.longName.empty()) line += cat({" -l ", option.longName});
    // The -o of fish takes an old-style name without its dash, so the first character is dropped.
    if (!option.gccName.empty()) line += cat({" -o ", option.gccName.substr(1)});
    switch (argumentKind(option)) {
      case ArgumentKind::None: break;
      case ArgumentKind::File: line += " -r -F"; break;
      // The -x stands for -r and -f together: an argument is required and plain file names are not
      // offered, leaving just the words given by -a.
      case ArgumentKind::Folder: line += " -x -a '(__fish_complete_directories)'"; break;
      case ArgumentKind::Text: line += " -x"; break;
      case ArgumentKind::Words: line += cat({" -x -a ", singleQuoted(option.values)}); break;
    }
    text += cat({line, " -d ", singleQuoted(summary(option)), "\n"});
  }
  return text;
}

}  // namespace zolc::manual
