#include "context/model_recorder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/diagnostics.h"

namespace zolc {

namespace {

// The reader's room for one compiler line (LineBufferSize in the pass loop).
constexpr std::uint32_t PieceRoom = 2048;
constexpr char ControlZ = '\x1a';

unsigned kindOfByte(const SourceByteTable& table, char byte) {
  return table[static_cast<unsigned char>(byte)] >> 8;
}

constexpr unsigned kindNumber(SourceByteKind kind) { return static_cast<unsigned>(kind); }

}  // namespace

ModelRecorder::ModelRecorder(ScriptModel& model, std::string_view source, const Country& country)
    : model_(model), source_(source), table_(country.sourceByteTable()) {
  model_ = ScriptModel{};
  // Nothing after a Ctrl-Z counts.
  const std::size_t controlZ = source_.find(ControlZ);
  if (controlZ != std::string_view::npos) source_ = source_.substr(0, controlZ);
  if (source.size() >= std::numeric_limits<std::uint32_t>::max()) {
    failed_ = true;
    return;
  }
  splitLines();
}

bool ModelRecorder::isBlank(unsigned char byte) const {
  return (table_[byte] >> 8) == kindNumber(SourceByteKind::Blank);
}

void ModelRecorder::splitLines() {
  const char* const bytes = source_.data();
  const auto size = static_cast<std::uint32_t>(source_.size());
  std::uint32_t position = 0;
  std::uint32_t compilerLine = 1;
  while (position < size) {
    std::uint32_t textEnd = position;
    while (textEnd < size && bytes[textEnd] != '\r' && bytes[textEnd] != '\n') ++textEnd;
    ModelLine line;
    line.text = SourceSpan{position, textEnd};
    if (textEnd < size) line.lineEnd = bytes[textEnd] == '\r' && textEnd + 1 < size && bytes[textEnd + 1] == '\n' ? 2 : 1;
    line.blank = std::all_of(bytes + position, bytes + textEnd, [](char c) { return c == ' ' || c == '\t'; });
    line.firstCompilerLine = compilerLine;
    // The reader hands out pieces of at most PieceRoom bytes; a piece that
    // fills the room leaves the line end to the next (then empty) piece.
    const std::uint32_t length = textEnd - position;
    const std::uint32_t pieces = line.lineEnd != 0 ? length / PieceRoom + 1 : (length + PieceRoom - 1) / PieceRoom;
    const auto lineIndex = static_cast<std::uint32_t>(model_.lines.size());
    for (std::uint32_t piece = 0; piece < pieces; ++piece) {
      const std::uint32_t begin = position + piece * PieceRoom;
      model_.compilerLines.push_back(CompilerLinePiece{lineIndex, begin});
      if (!line.comment.empty()) continue;
      // The piece's comment, as the normaliser finds it: outside quotes,
      // before a NUL.
      const std::uint32_t end = std::min(begin + PieceRoom, textEnd);
      bool quoted = false;
      for (std::uint32_t at = begin; at < end; ++at) {
        const unsigned kind = kindOfByte(table_, bytes[at]);
        if (kind == kindNumber(SourceByteKind::TextEnd)) break;
        if (kind == kindNumber(SourceByteKind::Quote)) {
          quoted = !quoted;
        } else if (!quoted && kind == kindNumber(SourceByteKind::Comment)) {
          line.comment = SourceSpan{at, end};
          break;
        }
      }
    }
    compilerLine += pieces;
    model_.lines.push_back(line);
    position = textEnd + line.lineEnd;
  }
}

void ModelRecorder::sourceLine(int compilerLine, std::string_view normalised) {
  remainderOwner_ = NoModelIndex;
  carrierOfNext_ = NoModelIndex;
  liveTexts_.clear();
  compilerLine_ = compilerLine;
  if (failed_ || compilerLine < 1 || static_cast<std::size_t>(compilerLine) > model_.compilerLines.size()) {
    normalised_.clear();
    rawOffsets_.assign(1, static_cast<std::uint32_t>(source_.size()));
    return;
  }
  const CompilerLinePiece& piece = model_.compilerLines[static_cast<std::size_t>(compilerLine) - 1];
  physicalLine_ = piece.physicalLine;
  pieceBegin_ = piece.begin;
  const ModelLine& line = model_.lines[piece.physicalLine];
  pieceEnd_ = std::min(piece.begin + PieceRoom, line.text.end);
  normalised_.assign(normalised);

  // The alignment: characters other than blanks match one raw byte each; a
  // blank outside quotes stands for the run of raw blanks it folds, or (the
  // line's last) for the end.
  rawOffsets_.resize(normalised_.size() + 1);
  const char* const raw = source_.data();
  std::uint32_t at = pieceBegin_;
  bool quoted = false;
  for (std::size_t index = 0; index < normalised_.size(); ++index) {
    const char character = normalised_[index];
    if (quoted) {
      rawOffsets_[index] = at;
      if (at < pieceEnd_) ++at;
      if (character == '"') quoted = false;
      continue;
    }
    if (character == ' ') {
      rawOffsets_[index] = at;
      while (at < pieceEnd_ && isBlank(static_cast<unsigned char>(raw[at]))) ++at;
      continue;
    }
    while (at < pieceEnd_ && isBlank(static_cast<unsigned char>(raw[at]))) ++at;
    rawOffsets_[index] = at;
    if (at < pieceEnd_) ++at;
    if (character == '"') quoted = true;
  }
  rawOffsets_[normalised_.size()] = at;
}

SourceSpan ModelRecorder::rawSpan(std::size_t begin, std::size_t end) const {
  const std::size_t size = normalised_.size();
  begin = std::min(begin, size);
  end = std::min(std::max(end, begin), size);
  while (begin < end && normalised_[begin] == ' ') ++begin;
  while (end > begin && normalised_[end - 1] == ' ') --end;
  if (begin == end) return SourceSpan{rawOffsets_[begin], rawOffsets_[begin]};
  return SourceSpan{rawOffsets_[begin], rawOffsets_[end - 1] + 1};
}

std::size_t ModelRecorder::locate(std::string_view text) const {
  // A registered copy of part of the line, the latest first.
  for (auto live = liveTexts_.rbegin(); live != liveTexts_.rend(); ++live) {
    if (text.data() >= live->data && text.data() + text.size() <= live->data + live->size) {
      // A buffer edited in place since (erase shifts its bytes) no longer matches.
      const std::size_t offset = live->normalisedOffset + static_cast<std::size_t>(text.data() - live->data);
      if (offset <= normalised_.size() && normalised_.compare(offset, text.size(), text) == 0) return offset;
    }
  }
  // The line's tail: what every remainder and carried statement is.
  if (text.size() <= normalised_.size() &&
      std::memcmp(normalised_.data() + normalised_.size() - text.size(), text.data(), text.size()) == 0) {
    return normalised_.size() - text.size();
  }
  return std::string_view::npos;
}

ModelRecorder::TextGuard::TextGuard(ModelRecorder* recorder, std::string_view text, std::size_t normalisedOffset)
    : recorder_(recorder) {
  if (recorder_ != nullptr) recorder_->liveTexts_.push_back(LiveText{text.data(), text.size(), normalisedOffset});
}

ModelRecorder::TextGuard::~TextGuard() {
  if (recorder_ != nullptr && !recorder_->liveTexts_.empty()) recorder_->liveTexts_.pop_back();
}

std::size_t ModelRecorder::beginStatement(std::string_view text, StatementForm form, std::size_t keywordSize,
                                          int row, int codePosition) {
  if (failed_ || generatedDepth_ > 0) {
    openStatements_.push_back(NoModelIndex);
    return std::string_view::npos;
  }
  std::size_t offset = locate(text);
  ModelStatement statement;
  if (offset == std::string_view::npos) {
    // Not found in the line (no such text is known): the line's start.
    statement.span = SourceSpan{pieceBegin_, pieceBegin_};
  } else {
    statement.span = rawSpan(offset, offset + text.size());
    if (keywordSize > 0) statement.keyword = rawSpan(offset, offset + keywordSize);
  }
  statement.form = form;
  statement.row = static_cast<std::int16_t>(row);
  statement.line = physicalLine_;
  statement.compilerLine = static_cast<std::uint32_t>(compilerLine_);
  // The innermost recorded statement open, else the one whose remainder this is.
  for (auto open = openStatements_.rbegin(); open != openStatements_.rend(); ++open) {
    if (*open != NoModelIndex) {
      statement.carrier = *open;
      break;
    }
  }
  if (statement.carrier == NoModelIndex) statement.carrier = carrierOfNext_;
  carrierOfNext_ = NoModelIndex;
  statement.firstPiece = static_cast<std::uint32_t>(model_.pieces.size());
  statement.codeBegin = static_cast<std::uint32_t>(codePosition);
  statement.codeEnd = statement.codeBegin;
  openStatements_.push_back(static_cast<std::uint32_t>(model_.statements.size()));
  model_.statements.push_back(statement);
  return offset;
}

void ModelRecorder::endStatement(bool leftRemainder, int codePosition) {
  if (openStatements_.empty()) return;
  const std::uint32_t index = openStatements_.back();
  openStatements_.pop_back();
  if (index == NoModelIndex) return;
  ModelStatement& statement = model_.statements[index];
  statement.codeEnd = static_cast<std::uint32_t>(std::max(codePosition, static_cast<int>(statement.codeBegin)));
  statement.pieceCount = static_cast<std::uint32_t>(model_.pieces.size()) - statement.firstPiece;
  // A remainder passed on from a statement it carries stays that one's.
  if (leftRemainder && (remainderOwner_ == NoModelIndex || remainderOwner_ < index)) remainderOwner_ = index;
}

SourceSpan ModelRecorder::lineStartSpan(int compilerLine) const {
  if (compilerLine >= 1 && static_cast<std::size_t>(compilerLine) <= model_.compilerLines.size()) {
    const std::uint32_t begin = model_.compilerLines[static_cast<std::size_t>(compilerLine) - 1].begin;
    return SourceSpan{begin, begin};
  }
  const auto end = static_cast<std::uint32_t>(source_.size());
  return SourceSpan{end, end};
}

void ModelRecorder::diagnosticReported(int compilerLine, int /*code*/) {
  ModelDiagnostic diagnostic;
  diagnostic.span = lineStartSpan(compilerLine);
  if (pass_ == 1 && compilerLine == compilerLine_ && !failed_) {
    for (auto open = openStatements_.rbegin(); open != openStatements_.rend(); ++open) {
      if (*open != NoModelIndex) {
        diagnostic.span = model_.statements[*open].span;
        break;
      }
    }
  }
  if (compilerLine >= 1 && static_cast<std::size_t>(compilerLine) <= model_.compilerLines.size()) {
    diagnostic.line = model_.compilerLines[static_cast<std::size_t>(compilerLine) - 1].physicalLine;
  } else {
    diagnostic.line = model_.lines.empty() ? 0 : static_cast<std::uint32_t>(model_.lines.size() - 1);
  }
  diagnostic.firstRelated = static_cast<std::uint32_t>(model_.related.size());
  model_.diagnostics.push_back(diagnostic);
}

void ModelRecorder::finish(bool compileOutOfMemory) {
  std::uint32_t statement = 0;
  const auto statementCount = static_cast<std::uint32_t>(model_.statements.size());
  for (std::uint32_t line = 0; line < model_.lines.size(); ++line) {
    while (statement < statementCount && model_.statements[statement].line < line) ++statement;
    model_.lines[line].firstStatement = statement;
  }
  model_.lines.shrink_to_fit();
  model_.compilerLines.shrink_to_fit();
  model_.statements.shrink_to_fit();
  model_.pieces.shrink_to_fit();
  model_.names.shrink_to_fit();
  model_.diagnostics.shrink_to_fit();
  model_.related.shrink_to_fit();
  model_.complete = !failed_ && !compileOutOfMemory;
}

}  // namespace zolc
