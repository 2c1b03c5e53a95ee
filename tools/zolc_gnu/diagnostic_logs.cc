#include "tools/zolc_gnu/diagnostic_logs.h"

#include <nlohmann/json.hpp>

#include <new>

#include "base/diagnostics.h"
#include "lint/lint_catalog.h"
#include "tools/common/diagnostic_code.h"
#include "tools/common/indented_text.h"
#include "tools/common/message_uses.h"
#include "tools/common/source_lines.h"
#include "tools/common/utf8.h"

namespace zolc::gnu {

namespace {

using json = nlohmann::ordered_json;

// Zero stands for an unknown line or column; it becomes null, so the key stays in the log.
json optionalNumber(int value) { return value > 0 ? json(value) : json(nullptr); }

std::string_view outcomeName(SourceOutcome outcome) {
  switch (outcome) {
    case SourceOutcome::Written:
      return "written";
    case SourceOutcome::Checked:
      return "checked";
    case SourceOutcome::Failed:
      return "failed";
  }
  return "failed";
}

#ifndef ZOLC_REFERENCE_PATH
#define ZOLC_REFERENCE_PATH "/usr/share/zolc/language.md"
#endif

// The reference's text without its marks (`CODE` is plain text in SARIF's text form).
std::string withoutMarks(std::string_view markdown) {
  std::string text;
  for (const char c : markdown) {
    if (c != '`') text += c;
  }
  return text;
}

}  // namespace

int codePointColumn(std::string_view line, int byteColumn) {
  const std::size_t end = std::min(line.size(), static_cast<std::size_t>(std::max(byteColumn - 1, 0)));
  int column = 1;
  for (std::size_t i = 0; i < end;) {
    i += tools::decodeUtf8(line.substr(i)).length;
    ++column;
  }
  return column + std::max(0, byteColumn - 1 - static_cast<int>(end));
}

namespace {

// The rule of message code: its text, when it appears (the language
// reference's message table) and where the reference explains it.
json ruleOf(int code) {
  const std::string message = renderedMessage(code, "...");
  const std::string_view when = tools::messageUses[static_cast<std::size_t>(code)].when;
  std::string helpText = message;
  helpText.append(": ").append(withoutMarks(when));
  std::string helpMarkdown = "`";
  helpMarkdown.append(message).append("`: ").append(when).append("\n\nSee the messages of the language reference.");
  return {{"id", tools::codeName(code)},
          {"shortDescription", {{"text", message}}},
          {"fullDescription", {{"text", withoutMarks(when)}, {"markdown", when}}},
          {"help", {{"text", helpText}, {"markdown", helpMarkdown}}},
          {"helpUri", fileUri(ZOLC_REFERENCE_PATH) + "#messages"},
          {"defaultConfiguration", {{"level", code == TooManyArguments ? "warning" : "error"}}}};
}

#ifndef ZOLC_LINT_PAGES_PATH
#define ZOLC_LINT_PAGES_PATH "/usr/share/zolc/lints"
#endif

// The rule of a lint, from its page: what it finds, why it is a bug, and the
// example with its fix as help.
json lintRuleOf(lint::LintId id) {
  const lint::LintKind& kind = lint::lintKind(id);
  std::string full(kind.summary);
  full.append(" ").append(kind.why);
  std::string helpMarkdown = full;
  helpMarkdown.append("\n\nFound in:\n\n```\n").append(kind.example).append("```\n\nFixed:\n\n```\n");
  helpMarkdown.append(kind.fixed).append("```\n\nFalse alarms: ").append(kind.falseAlarm);
  std::string helpText = withoutMarks(full);
  helpText.append(" Found in:\n").append(kind.example).append("Fixed:\n").append(kind.fixed);
  helpText.append("False alarms: ").append(withoutMarks(kind.falseAlarm));
  std::string pageUri = fileUri(ZOLC_LINT_PAGES_PATH);
  pageUri.append("/").append(kind.code).append(".md");
  return {{"id", kind.code},
          {"name", kind.name},
          {"shortDescription", {{"text", withoutMarks(kind.summary)}, {"markdown", kind.summary}}},
          {"fullDescription", {{"text", withoutMarks(full)}, {"markdown", full}}},
          {"help", {{"text", helpText}, {"markdown", helpMarkdown}}},
          {"helpUri", pageUri},
          {"defaultConfiguration",
           {{"enabled", false}, {"level", kind.severity == lint::LintSeverity::Warning ? "warning" : "note"}}},
          {"properties", {{"tags", json::array({kind.group == lint::LintGroup::Extra ? "-Wextra" : "-Wall"})}}}};
}

// value as the whole log's dump shows it where it stands depth levels deep:
// its own dump with every line after the first indented to that depth.
// Source bytes that are not UTF-8 become U+FFFD: every log is valid JSON text.
std::string dumpedAt(const json& value, int depth) {
  return tools::indentedBelowFirstLine(value.dump(2, ' ', false, json::error_handler_t::replace), depth);
}

// The separator before an element of an array depth levels deep (the
// elements one deeper): "[" and a line for the first, "," and a line after.
std::string elementStart(bool& any, int depth) {
  std::string start = any ? ",\n" : "[\n";
  start.append(static_cast<std::size_t>(depth + 1) * 2, ' ');
  any = true;
  return start;
}

// The end of an array depth levels deep: "[]" when it had no element.
std::string arrayEnd(bool any, int depth) {
  if (!any) return "[]";
  // Appended rather than "\n" + text: GCC 12 warns falsely (-Wrestrict) on that form.
  std::string end = "\n";
  end.append(static_cast<std::size_t>(depth) * 2, ' ');
  end += ']';
  return end;
}

json jsonDiagnostic(const GnuDiagnostic& d) {
  json notes = json::array();
  for (const GnuNote& note : d.notes) {
    notes.push_back(
        {{"line", optionalNumber(note.line)}, {"column", optionalNumber(note.column)}, {"message", note.message}});
  }
  json code = d.rule;
  if (d.code) code = tools::codeName(*d.code);
  if (d.lint) code = lint::lintKind(*d.lint).code;
  return {{"severity", severityName(d.severity)},
          {"code", code},
          {"message", d.message},
          {"line", optionalNumber(d.line)},
          {"column", optionalNumber(d.column)},
          {"notes", notes}};
}

}  // namespace

json DiagnosticLogWriter::sarifResult(const SourceReport& report, const tools::SourceLineMap& map,
                                      const GnuDiagnostic& d) {
  const auto physicalLocation = [&](int line, int column) {
    json location = {{"artifactLocation", {{"uri", fileUri(report.file)}}}};
    if (line > 0) {
      json region = {{"startLine", line}};
      if (column > 0) region["startColumn"] = codePointColumn(map.lineText(line), column);
      location["region"] = region;
    }
    return location;
  };
  json result = {{"level", severityName(d.severity)}, {"message", {{"text", d.message}}}};
  if (d.code || d.lint) {
    const Rule rule = d.lint ? Rule{std::nullopt, d.lint} : Rule{d.code, std::nullopt};
    const std::string id = d.lint ? std::string(lint::lintKind(*d.lint).code) : tools::codeName(*d.code);
    auto [entry, added] = ruleIndex_.emplace(id, rules_.size());
    if (added) rules_.push_back(rule);
    result["ruleId"] = id;
    result["ruleIndex"] = entry->second;
  } else {
    result["ruleId"] = d.rule;
  }
  result["locations"] = json::array({{{"physicalLocation", physicalLocation(d.line, d.column)}}});
  if (!d.notes.empty()) {
    json related = json::array();
    for (const GnuNote& note : d.notes) {
      related.push_back({{"id", related.size()},
                         {"message", {{"text", note.message}}},
                         {"physicalLocation", physicalLocation(note.line, note.column)}});
    }
    result["relatedLocations"] = related;
  }
  return result;
}

DiagnosticLogWriter::DiagnosticLogWriter(LogFormat format, Output out) : format_(format), out_(std::move(out)) {
  if (format_ == LogFormat::Json) {
    out_("{\n  \"tool\": \"zolc-gnu\",\n  \"version\": " + dumpedAt(ZOLC_VERSION, 1) + ",\n  \"sources\": ");
  } else {
    // The results come first: the rules of the tool description and the exit
    // status are known only at the end.
    out_("{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n  \"version\": \"2.1.0\",\n"
         "  \"runs\": [\n    {\n      \"results\": ");
  }
}

bool DiagnosticLogWriter::add(const SourceReport& report) {
  return format_ == LogFormat::Json ? addJson(report) : addSarif(report);
}

// Depths: the log 0, "sources" 1, a source 2, its "diagnostics" 3, a diagnostic 4.
bool DiagnosticLogWriter::addJson(const SourceReport& report) {
  std::string head = elementStart(anySource_, 1);
  head += "{\n      \"file\": " + dumpedAt(report.file, 3);
  head += ",\n      \"outcome\": " + dumpedAt(outcomeName(report.outcome), 3);
  head += ",\n      \"program\": " + dumpedAt(report.program ? json(*report.program) : json(nullptr), 3);
  head += ",\n      \"diagnostics\": ";
  out_(head);
  bool anyDiagnostic = false;
  try {
    forEachDiagnostic(report, [&](const GnuDiagnostic& d) {
      out_(elementStart(anyDiagnostic, 3) + dumpedAt(jsonDiagnostic(d), 4));
    });
  } catch (const std::bad_alloc&) {
    // Closed all the same, with a last entry that says so: the log stays valid.
    out_(anyDiagnostic ? ",\n        " : "[\n        ");
    out_("{\n          \"severity\": \"error\",\n          \"code\": \"out-of-memory\",\n"
         "          \"message\": \"the diagnostics of this source are incomplete: out of memory\",\n"
         "          \"line\": null,\n          \"column\": null,\n          \"notes\": []\n        }\n      ]\n    }");
    return false;
  }
  out_(arrayEnd(anyDiagnostic, 3) + "\n    }");
  return true;
}

// Depths: the log 0, "runs" 1, the run 2, "results" 3, a result 4.
bool DiagnosticLogWriter::addSarif(const SourceReport& report) {
  const tools::SourceLineMap map(report.bytes);
  try {
    forEachDiagnostic(report, [&](const GnuDiagnostic& d) {
      // A source that could not be read (or was refused) is the run's failure, not a finding in it.
      if (!report.read && !d.code) {
        notifications_.push_back({{"level", "error"},
                                  {"message", {{"text", d.message}}},
                                  {"descriptor", {{"id", d.rule}}},
                                  {"locations", json::array({{{"physicalLocation",
                                                               {{"artifactLocation", {{"uri", fileUri(report.file)}}}}}}})}});
        return;
      }
      out_(elementStart(anyResult_, 3) + dumpedAt(sarifResult(report, map, d), 4));
    });
  } catch (const std::bad_alloc&) {
    // A last result that says so; the log stays valid.
    out_(anyResult_ ? ",\n        " : "[\n        ");
    anyResult_ = true;
    out_("{\n          \"level\": \"error\",\n          \"message\": {\n            \"text\": \"the diagnostics of "
         "this source are incomplete: out of memory\"\n          },\n          \"ruleId\": \"out-of-memory\"\n        }");
    return false;
  }
  return true;
}

void DiagnosticLogWriter::finish(int exitStatus) {
  if (format_ == LogFormat::Json) {
    out_(arrayEnd(anySource_, 1) + "\n}\n");
    return;
  }
  json rules = json::array();
  for (const Rule& rule : rules_) rules.push_back(rule.lint ? lintRuleOf(*rule.lint) : ruleOf(*rule.code));
  const json driver = {{"name", "zolc-gnu"},
                       {"version", ZOLC_VERSION},
                       {"semanticVersion", ZOLC_VERSION},
                       {"informationUri", fileUri(ZOLC_REFERENCE_PATH)},
                       {"rules", rules}};
  json invocation = {{"executionSuccessful", notifications_.empty()}, {"exitCode", exitStatus}};
  if (!notifications_.empty()) invocation["toolExecutionNotifications"] = notifications_;
  const json invocations = json::array({invocation});
  out_(arrayEnd(anyResult_, 3) + ",\n      \"tool\": " + dumpedAt({{"driver", driver}}, 3) +
       ",\n      \"invocations\": " + dumpedAt(invocations, 3) +
       ",\n      \"columnKind\": \"unicodeCodePoints\"\n    }\n  ]\n}\n");
}

std::string jsonLog(const std::vector<SourceReport>& reports) {
  std::string log;
  DiagnosticLogWriter writer(LogFormat::Json, [&log](std::string_view text) { log += text; });
  for (const SourceReport& report : reports) writer.add(report);
  writer.finish(0);
  return log;
}

std::string sarifLog(const std::vector<SourceReport>& reports, int exitStatus) {
  std::string log;
  DiagnosticLogWriter writer(LogFormat::Sarif, [&log](std::string_view text) { log += text; });
  for (const SourceReport& report : reports) writer.add(report);
  writer.finish(exitStatus);
  return log;
}

}  // namespace zolc::gnu
