#include "tools/zolc_gnu/diagnostic_logs.h"

#include <nlohmann/json.hpp>

#include <map>

#include "base/diagnostics.h"
#include "tools/common/diagnostic_code.h"
#include "tools/common/message_uses.h"
#include "tools/common/source_lines.h"
#include "tools/common/utf8.h"

namespace zolc::gnu {

namespace {

using json = nlohmann::ordered_json;

// Source bytes that are not UTF-8 become U+FFFD: every log is valid JSON text.
std::string dumped(const json& log) { return log.dump(2, ' ', false, json::error_handler_t::replace) + "\n"; }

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

std::string fileUri(std::string_view path) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string uri = path.starts_with('/') ? "file://" : "";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (unreserved) {
      uri += c;
    } else {
      uri += '%';
      uri += Hex[byte >> 4];
      uri += Hex[byte & 0x0F];
    }
  }
  return uri;
}

std::string jsonLog(const std::vector<SourceReport>& reports) {
  json sources = json::array();
  for (const SourceReport& report : reports) {
    json diagnostics = json::array();
    for (const GnuDiagnostic& d : report.diagnostics) {
      json notes = json::array();
      for (const GnuNote& note : d.notes) {
        notes.push_back({{"line", optionalNumber(note.line)}, {"column", optionalNumber(note.column)},
                         {"message", note.message}});
      }
      diagnostics.push_back({{"severity", severityName(d.severity)},
                             {"code", d.code ? json(tools::codeName(*d.code)) : json(d.rule)},
                             {"message", d.message},
                             {"line", optionalNumber(d.line)},
                             {"column", optionalNumber(d.column)},
                             {"notes", notes}});
    }
    sources.push_back({{"file", report.file},
                       {"outcome", outcomeName(report.outcome)},
                       {"program", report.program ? json(*report.program) : json(nullptr)},
                       {"diagnostics", diagnostics}});
  }
  const json log = {{"tool", "zolc-gnu"}, {"version", ZOLC_VERSION}, {"sources", sources}};
  return dumped(log);
}

std::string sarifLog(const std::vector<SourceReport>& reports, int exitStatus) {
  json rules = json::array();
  std::map<int, std::size_t> ruleIndex;
  json results = json::array();
  json notifications = json::array();
  for (const SourceReport& report : reports) {
    const tools::SourceLineMap map(report.bytes);
    const auto physicalLocation = [&](int line, int column) {
      json location = {{"artifactLocation", {{"uri", fileUri(report.file)}}}};
      if (line > 0) {
        json region = {{"startLine", line}};
        if (column > 0) region["startColumn"] = codePointColumn(map.lineText(line), column);
        location["region"] = region;
      }
      return location;
    };
    for (const GnuDiagnostic& d : report.diagnostics) {
      // A source that could not be read is the tool's failure, not a finding in the source.
      if (!report.read && !d.code) {
        notifications.push_back({{"level", "error"},
                                 {"message", {{"text", d.message}}},
                                 {"descriptor", {{"id", d.rule}}},
                                 {"locations", json::array({{{"physicalLocation", physicalLocation(0, 0)}}})}});
        continue;
      }
      json result = {{"level", severityName(d.severity)}, {"message", {{"text", d.message}}}};
      if (d.code) {
        auto [entry, added] = ruleIndex.emplace(*d.code, rules.size());
        if (added) rules.push_back(ruleOf(*d.code));
        result["ruleId"] = tools::codeName(*d.code);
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
      results.push_back(result);
    }
  }
  json driver = {{"name", "zolc-gnu"},
                 {"version", ZOLC_VERSION},
                 {"semanticVersion", ZOLC_VERSION},
                 {"informationUri", fileUri(ZOLC_REFERENCE_PATH)},
                 {"rules", rules}};
  json invocation = {{"executionSuccessful", notifications.empty()}, {"exitCode", exitStatus}};
  if (!notifications.empty()) invocation["toolExecutionNotifications"] = notifications;
  json run = {{"tool", {{"driver", driver}}},
              {"invocations", json::array({invocation})},
              {"columnKind", "unicodeCodePoints"},
              {"results", results}};
  const json log = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                    {"version", "2.1.0"},
                    {"runs", json::array({run})}};
  return dumped(log);
}

}  // namespace zolc::gnu
