/*
 * Turns the places recorded with a diagnostic into protocol JSON and links messages to the
 * language reference. One index serves two parallel lists: the model's entry says which related
 * places belong to the diagnostic, the result's entry gives the code and quoted text for wording
 * an open block's note.
 */
#include "tools/lsp/diagnostic_notes.h"

#include "tools/common/file_uri.h"
#include "tools/common/note_messages.h"
#include "tools/lsp/protocol.h"

#ifndef ZOLC_REFERENCE_PATH
#define ZOLC_REFERENCE_PATH "/usr/share/zolc/language.md"
#endif

namespace zolc::lsp {

nlohmann::json relatedInformation(const Document& document, const CompiledDocument& compiled, std::size_t index,
                                  const std::string& uri) {
  nlohmann::json related = nlohmann::json::array();
  const ScriptModel& model = compiled.model;
  // The index must lie within both lists, and the model must be complete; otherwise the diagnostic
  // simply goes without notes.
  if (!model.complete || index >= model.diagnostics.size() || index >= compiled.result.diagnostics.size()) {
    return related;
  }
  const Diagnostic& diagnostic = compiled.result.diagnostics[index];
  const ModelDiagnostic& place = model.diagnostics[index];
  // With firstRelated 4 and relatedCount 2 this takes entries 4 and 5, or only 4 if the list ends
  // there.
  for (std::uint32_t i = place.firstRelated; i < place.firstRelated + place.relatedCount && i < model.related.size();
       ++i) {
    const ModelRelated& note = model.related[i];
    const std::string message = note.reason == RelatedReason::FirstDefinition
                                    ? tools::firstDefinitionNote()
                                    : tools::openBlockNote(diagnostic.code, diagnostic.substitution);
    related.push_back({{"location", {{"uri", uri}, {"range", toJson(rangeOf(document, model, note.span))}}},
                       {"message", message}});
  }
  return related;
}

nlohmann::json codeDescription(int /*code*/) {
  // The reference lists every message in one table, under this heading.
  return {{"href", tools::fileUri(ZOLC_REFERENCE_PATH) + "#messages"}};
}

}  // namespace zolc::lsp
