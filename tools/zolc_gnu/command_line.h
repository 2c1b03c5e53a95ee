// The command line of zolc-gnu: options in the GNU and gcc spellings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/command_options.h"
#include "tools/zolc_gnu/warning_flags.h"

namespace zolc::gnu {

// Json and Sarif: one log on standard output; JsonFile and SarifFile: one log
// per source, in a file beside its program, as gcc's json-file and sarif-file.
enum class DiagnosticsFormat { Text, Json, Sarif, JsonFile, SarifFile };
// -fdiagnostics-color: auto colours only a terminal, and never with NO_COLOR set.
enum class ColourWhen { Auto, Always, Never };

struct GnuOptions {
  std::vector<std::string> sources;        // as typed; "-" is standard input
  std::optional<std::string> output;       // -o: exactly this file ("-": standard output)
  std::optional<std::string> outputDirectory;
  bool checkOnly = false;                  // --check, -fsyntax-only
  WarningPolicy warnings;                  // -w, -Werror, -Wall, -WNAME, ... in the order given
  bool console = false;                    // -v, --console: zolc's console on standard output
  ColourWhen colour = ColourWhen::Auto;
  bool showCaret = true;                   // the source line and a caret under each diagnostic
  unsigned jobs = 1;                       // -j: sources compiled at once
  std::string stdinName = "<stdin>";       // --stdin-filename
  DiagnosticsFormat format = DiagnosticsFormat::Text;
};

struct CommandLine {
  enum class Action { Compile, Help, Version, UsageError };
  Action action = Action::Compile;
  GnuOptions options;
  std::string error;  // for UsageError: what is wrong, without the program name (empty: already said)
};

// The options, usage and exit statuses, for --help and the man page.
const tools::ToolCommand& commandDescription();

// Parses argv (getopt_long; options and sources may be mixed, "--" ends the
// options). getopt's own diagnoses go to standard error; error is then empty.
CommandLine parseCommandLine(int argc, char** argv);

}  // namespace zolc::gnu
