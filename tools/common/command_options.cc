/*
 * Turns a ToolCommand table into parsed options, --help text and man page sections.
 * parseCommandLine feeds the rows to getopt_long and passes words of the -f and -W families to
 * familyOption, which looks them up in the same rows. For output, table texts go through
 * paragraphs first, then through plain and wrapped for a terminal, or through manParagraph, which
 * calls roff, for the man page. Parsing resets and reads getopt's global state, so two threads
 * must not parse at once.
 */
#include "tools/common/command_options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdio>

#ifndef ZOLC_VERSION
// versionText joins this to its neighbours by literal concatenation, so a definition given by the
// build has to be a quoted string.
#define ZOLC_VERSION "unknown"
#endif

namespace zolc::tools {

namespace {

constexpr std::size_t HelpWidth = 79;
constexpr std::size_t HelpTextColumn = 29;  // where an option's text starts in --help

// The paragraphs of a text (separated by a blank line), {tool} replaced by the tool's name.
std::vector<std::string> paragraphs(std::string_view text, std::string_view name) {
  // An empty text gives an empty vector, so callers that take front() need a text that is not
  // empty.
  std::vector<std::string> result;
  while (!text.empty()) {
    const std::size_t end = text.find("\n\n");
    std::string paragraph(text.substr(0, end));
    std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
    // The search restarts at the front after a replacement, so name must not itself contain
    // {tool}.
    for (std::size_t at; (at = paragraph.find("{tool}")) != std::string::npos;) paragraph.replace(at, 6, name);
    result.push_back(std::move(paragraph));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
  }
  return result;
}

// The text without its marks; a lone `-` or `--` is quoted, as it would be lost among the words.
std::string plain(std::string_view marked) {
  std::string text;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    for (const std::string_view dash : {"`-`", "`--`"}) {
      if (marked.substr(i).starts_with(dash)) {
        // Appended piece by piece: GCC 12 warns falsely (restrict) on "'" + string.
        text.append(1, '\'').append(dash.substr(1, dash.size() - 2)).append(1, '\'');
        // This steps past the closing backtick, so the check below sees the character after it, or
        // the end of the text when the quoted dash came last. In "`-` is", i goes from 0 to 3 and
        // the blank there is appended next.
        i += dash.size();
      }
    }
    if (i < marked.size() && marked[i] != '*' && marked[i] != '`') text += marked[i];
  }
  return text;
}

// The text as roff: marks become font changes, dashes and backslashes are escaped.
std::string roff(std::string_view marked) {
  std::string text;
  bool bold = false;
  bool italic = false;
  for (const char c : marked) {
    if (c == '`') {
      // A closing mark goes back to roman whatever font was on before, so bold and italic cannot
      // be nested.
      text += (bold = !bold) ? "\\fB" : "\\fR";
    } else if (c == '*') {
      text += (italic = !italic) ? "\\fI" : "\\fR";
    } else if (c == '-') {
      text += "\\-";
    } else if (c == '\\') {
      text += "\\e";
    } else {
      text += c;
    }
  }
  // A line that begins with a dot or an apostrophe would be read as a request.
  if (text.starts_with('.') || text.starts_with('\'')) text.insert(0, "\\&");
  return text;
}

// A paragraph of the man page: as a sentence (--help's lower-case first
// letter raised, a full stop at the end), in roff, in lines of at most 80
// bytes, as mandoc's lint asks.
std::string manParagraph(std::string paragraph) {
  // Must come before roff, which may put an escape in front of the first letter. A paragraph that
  // opens with a mark, such as "`text` or `json`", keeps its lower case.
  if (!paragraph.empty() && paragraph[0] >= 'a' && paragraph[0] <= 'z') paragraph[0] = static_cast<char>(paragraph[0] - 'a' + 'A');
  if (!paragraph.ends_with('.')) paragraph += '.';
  const std::string text = roff(paragraph);
  std::string lines;
  std::size_t lineStart = 0;
  std::size_t lastBreak = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') lastBreak = i;
    // Here i is at least 80 bytes past the line's start and the last blank is at or before i. Font
    // escapes count towards the width. A word too long for a line has no blank to break at and
    // stays whole until the next one.
    if (i - lineStart >= 80 && lastBreak != std::string::npos && lastBreak > lineStart) {
      lines += text.substr(lineStart, lastBreak - lineStart) + "\n";
      lineStart = lastBreak + 1;
      // No blank lies between the break and i, or lastBreak would have been later, so forgetting
      // it loses no place to break.
      lastBreak = std::string::npos;
      // A line that begins with a dot or an apostrophe would be read as a request.
      if (text[lineStart] == '.' || text[lineStart] == '\'') lines += "\\&";
    }
  }
  return lines + text.substr(lineStart) + "\n";
}

// Words of text laid out in lines of at most HelpWidth, the first after
// prefix, the others indented to the prefix's width.
std::string wrapped(std::string_view prefix, std::size_t indent, std::string_view text) {
  std::string result(prefix);
  std::size_t lineLength = result.size();
  // True while no word has been placed on the current line. It stops a blank from being added
  // after the prefix or indent, and lets a word wider than the line stand there instead of
  // breaking again.
  bool lineEmpty = true;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::string_view word = text.substr(0, text.find(' '));
    text.remove_prefix(word.size());
    // With a prefix of 29 and 47 bytes of text the line is at 76; "the" would make it 76 + 1 + 3 =
    // 80, over 79, and moves down.
    if (!lineEmpty && lineLength + 1 + word.size() > HelpWidth) {
      result.append(1, '\n').append(indent, ' ');
      lineLength = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      result += ' ';
      ++lineLength;
    }
    result += word;
    lineLength += word.size();
    lineEmpty = false;
  }
  return result + "\n";
}

// The option's spellings, "-o, --output=FILE" and its gcc name, with mark for the argument.
std::string spellings(const OptionSpec& option, bool forMan) {
  const std::string argument = forMan ? "*" + std::string(option.argument) + "*" : std::string(option.argument);
  std::vector<std::string> names;
  if (option.shortName != 0) {
    std::string name = std::string("`-").append(1, option.shortName).append("`");
    // The argument is shown after the short letter just when there is no long name to carry it:
    // "-o, --out=FILE", but "-o FILE" alone.
    if (!option.argument.empty() && option.longName.empty()) name += " " + argument;
    names.push_back(name);
  }
  if (!option.longName.empty()) {
    names.push_back("`--" + std::string(option.longName) + "`" + (option.argument.empty() ? "" : "=" + argument));
  }
  if (!option.gccName.empty()) {
    const std::string separator = option.argument.empty() ? "" : option.gccJoined ? "" : "=";
    names.push_back("`" + std::string(option.gccName) + "`" + (option.argument.empty() ? "" : separator + argument));
  }
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  // Up to here the names carry the table's own marks, so one joined string serves both outputs.
  return forMan ? roff(joined) : plain(joined);
}

// Finds the row for a word such as "diagnostics-format=json", given without its "-f", and sets
// argument to "json". The first pass tries exact names and NAME=ARGUMENT; the second tries joined
// rows, which match by prefix and could otherwise swallow a word that has its own row. A joined
// row needs at least one character after its name. Returns null when no row fits, as for a name
// that lacks its "=".
const OptionSpec* familyOption(const ToolCommand& command, char family, std::string_view word, std::string& argument) {
  for (const OptionSpec& option : command.options) {
    if (option.gccName.size() < 2 || option.gccName[1] != family) continue;
    const std::string_view name = option.gccName.substr(2);
    if (option.argument.empty() && word == name) {
      argument.clear();
      return &option;
    }
    if (!option.argument.empty() && !option.gccJoined && word.starts_with(name) &&
        word.substr(name.size()).starts_with('=')) {
      argument = std::string(word.substr(name.size() + 1));
      return &option;
    }
  }
  for (const OptionSpec& option : command.options) {
    if (!option.gccJoined || option.gccName.size() < 2 || option.gccName[1] != family) continue;
    const std::string_view name = option.gccName.substr(2);
    if (word.starts_with(name) && word.size() > name.size()) {
      argument = std::string(word.substr(name.size()));
      return &option;
    }
  }
  return nullptr;
}

}  // namespace

ParsedCommandLine parseCommandLine(const ToolCommand& command, int argc, char** argv) {
  std::string shortOptions;
  std::vector<option> longOptions;
  bool families[2] = {false, false};  // -f and -W
  for (const OptionSpec& option : command.options) {
    // getopt returns the letter itself for a short option but the row's id for a long one, so a
    // row with both needs an id equal to its letter.
    if (option.shortName != 0) shortOptions += std::string(1, option.shortName) + (option.argument.empty() ? "" : ":");
    if (!option.longName.empty()) {
      // getopt_long reads the name as a C string, so the view in the table must end at a
      // terminating zero, as one made from a literal does.
      longOptions.push_back({option.longName.data(), option.argument.empty() ? no_argument : required_argument,
                             nullptr, option.id});
    }
    if (option.gccName.starts_with("-f")) families[0] = true;
    if (option.gccName.starts_with("-W")) families[1] = true;
  }
  // With a required argument, getopt splits "-fsyntax-only" into the letter f and the word
  // "syntax-only", which familyOption can look up.
  if (families[0]) shortOptions += "f:";
  if (families[1]) shortOptions += "W:";
  // getopt_long finds the end of the array by this all-zero entry.
  longOptions.push_back({nullptr, 0, nullptr, 0});
  // getopt names the program by argv[0]: the tool's own name, however it was started.
  std::string programName(command.name);
  // getopt reorders the pointers to bring operands last; working on a copy leaves the caller's
  // argv in its order.
  std::vector<char*> words(argv, argv + argc);
  if (words.empty()) words.push_back(nullptr);
  words[0] = programName.data();
  words.push_back(nullptr);

  ParsedCommandLine line;
  ::optind = 0;  // a fresh start of glibc's getopt
  ::opterr = 1;
  for (;;) {
    const int found = ::getopt_long(argc > 0 ? argc : 1, words.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (found == -1) break;
    // Covers an unknown or ambiguous option and a missing argument. Options read before it stay in
    // the result, but no operands are collected.
    if (found == '?') {
      line.usageError = true;
      return line;
    }
    std::string argument = ::optarg != nullptr ? ::optarg : "";
    const bool isShort = std::any_of(command.options.begin(), command.options.end(),
                                     [&](const OptionSpec& option) { return option.shortName == found; });
    if ((found == 'f' || found == 'W') && !isShort) {
      // -W error is not -Werror: gcc's families take their word joined only.
      if (::optind > 0 && ::optarg == words[static_cast<std::size_t>(::optind - 1)]) {
        // When getopt takes the following word as the argument, optarg is the very pointer stored
        // for that word; for a joined "-fx" it points two characters into its own word, so the
        // comparison of pointers tells them apart.
        std::fprintf(stderr, "%s: unrecognized option '-%c'\n", programName.c_str(), found);
        line.usageError = true;
        return line;
      }
      // familyOption overwrites argument while it still reads the word, so the word needs its own
      // copy, which the message below prints too.
      const std::string word = argument;
      const OptionSpec* option = familyOption(command, static_cast<char>(found), word, argument);
      if (option == nullptr) {
        std::fprintf(stderr, "%s: unrecognized option '-%c%s'\n", programName.c_str(), found, word.c_str());
        line.usageError = true;
        return line;
      }
      // The row's id is stored, not the family letter, so a gcc spelling and its long form look
      // the same to the tool.
      line.options.emplace_back(option->id, argument);
      continue;
    }
    line.options.emplace_back(found, argument);
  }
  // optind is now at the first operand, getopt having moved the options and any "--" in front of
  // it.
  for (int i = ::optind; i < argc; ++i) line.operands.emplace_back(words[static_cast<std::size_t>(i)]);
  return line;
}

std::string usageErrorText(std::string_view name, std::string_view message) {
  std::string text;
  if (!message.empty()) text = std::string(name) + ": " + std::string(message) + "\n";
  return text + "Try '" + std::string(name) + " --help' for more information.\n";
}

std::string helpText(const ToolCommand& command) {
  std::string text;
  for (std::size_t i = 0; i < command.usages.size(); ++i) {
    text += std::string(i == 0 ? "Usage: " : "  or:  ") + std::string(command.name) + " " +
            std::string(command.usages[i]) + "\n";
  }
  for (const std::string& paragraph : paragraphs(command.summary, command.name)) {
    text += wrapped("", 0, plain(paragraph));
  }
  text += "\n";
  for (const OptionSpec& option : command.options) {
    // Four blanks stand in for "-o, ", so long names line up whether or not a row has a letter.
    std::string heading = "  " + std::string(option.shortName == 0 ? "    " : "") + spellings(option, false);
    const std::string first = paragraphs(option.text, command.name).front();
    // At least two blanks must part heading and text. "      --check, -fsyntax-only" is 28 wide,
    // 28 + 2 is over 29, so it gets its own line and the text starts below, after 29 blanks.
    if (heading.size() + 2 > HelpTextColumn) {
      text += heading + "\n";
      heading.clear();
    }
    heading.resize(HelpTextColumn, ' ');
    text += wrapped(heading, HelpTextColumn, plain(first));
  }
  if (!command.notes.empty()) {
    text += "\n";
    for (const std::string& paragraph : paragraphs(command.notes, command.name)) text += wrapped("", 0, plain(paragraph));
  }
  text += "\nExit status:\n";
  for (const StatusSpec& status : command.statuses) {
    std::string prefix = "  " + std::string(status.status);
    // "  0" is padded to 8, while "  1 to 3" is already 8 wide and gets two blanks more, so its
    // text starts at 10 and continues at 8.
    prefix.resize(std::max<std::size_t>(prefix.size() + 2, 8), ' ');
    text += wrapped(prefix, 8, plain(paragraphs(status.text, command.name).front()));
  }
  text += "\n" + wrapped("", 0, plain(paragraphs(ClosedPipeText, command.name).front()));
  return text;
}

std::string versionText(std::string_view name) {
  return std::string(name) + " (zolc) " ZOLC_VERSION "\n"
         "Copyright (c) 2026 The zolc developers\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string manOptions(const ToolCommand& command) {
  std::string text;
  for (const OptionSpec& option : command.options) {
    text += ".TP\n" + spellings(option, true) + "\n";
    bool first = true;
    for (const std::string& paragraph : paragraphs(option.text, command.name)) {
      // .IP without a tag keeps the indent set by .TP, so later paragraphs stay under their
      // option.
      if (!first) text += ".IP\n";
      text += manParagraph(paragraph);
      first = false;
    }
  }
  for (const std::string& paragraph : paragraphs(command.notes, command.name)) text += ".PP\n" + manParagraph(paragraph);
  return text;
}

std::string manExitStatus(const ToolCommand& command) {
  std::string text;
  for (const StatusSpec& status : command.statuses) {
    text += ".TP\n.B " + roff(status.status) + "\n";
    bool first = true;
    for (const std::string& paragraph : paragraphs(status.text, command.name)) {
      if (!first) text += ".IP\n";
      text += manParagraph(paragraph);
      first = false;
    }
  }
  // .PP goes back to the left margin, so this paragraph does not read as part of the last status.
  return text + ".PP\n" + manParagraph(paragraphs(ClosedPipeText, command.name).front());
}

}  // namespace zolc::tools
