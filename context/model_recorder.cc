#include "context/model_recorder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/diagnostics.h"
#include "context/name_hash.h"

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
  // The lines and pieces are counted first, so that their vectors are made once.
  std::size_t lineCount = 0;
  std::size_t pieceCount = 0;
  for (std::uint32_t at = 0; at < size;) {
    std::uint32_t textEnd = at;
    while (textEnd < size && bytes[textEnd] != '\r' && bytes[textEnd] != '\n') ++textEnd;
    std::uint32_t lineEnd = 0;
    if (textEnd < size) lineEnd = bytes[textEnd] == '\r' && textEnd + 1 < size && bytes[textEnd + 1] == '\n' ? 2 : 1;
    const std::uint32_t length = textEnd - at;
    pieceCount += lineEnd != 0 ? length / PieceRoom + 1 : (length + PieceRoom - 1) / PieceRoom;
    ++lineCount;
    at = textEnd + lineEnd;
  }
  model_.lines.reserve(lineCount);
  model_.compilerLines.reserve(pieceCount);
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
    if (!live->offsets.empty()) continue;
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

std::vector<std::uint32_t> ModelRecorder::offsetsOf(std::string_view text) const {
  std::vector<std::uint32_t> offsets;
  if (text.empty() || failed_) return offsets;
  for (auto live = liveTexts_.rbegin(); live != liveTexts_.rend(); ++live) {
    if (text.data() < live->data || text.data() + text.size() > live->data + live->size) continue;
    const auto delta = static_cast<std::size_t>(text.data() - live->data);
    offsets.resize(text.size());
    bool matches = true;
    for (std::size_t index = 0; index < text.size(); ++index) {
      const std::size_t offset = live->offsets.empty() ? live->normalisedOffset + delta + index : live->offsets[delta + index];
      offsets[index] = static_cast<std::uint32_t>(offset);
      if (!live->generated && (offset >= normalised_.size() || normalised_[offset] != text[index])) {
        matches = false;
        break;
      }
    }
    if (matches) return offsets;
    offsets.clear();
  }
  const std::size_t tail = locate(text);
  if (tail != std::string_view::npos) {
    offsets.resize(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) offsets[index] = static_cast<std::uint32_t>(tail + index);
  }
  return offsets;
}

void ModelRecorder::erasedFront(const char* data, std::size_t count) {
  for (auto live = liveTexts_.rbegin(); live != liveTexts_.rend(); ++live) {
    if (live->data != data) continue;
    count = std::min(count, live->size);
    live->size -= count;
    if (live->offsets.empty()) {
      live->normalisedOffset += count;
    } else {
      live->offsets.erase(live->offsets.begin(), live->offsets.begin() + static_cast<std::ptrdiff_t>(std::min(count, live->offsets.size())));
      if (!live->content.empty()) live->content.erase(0, count);
    }
    return;
  }
}

std::vector<std::uint32_t> ModelRecorder::generatedOffsets(std::initializer_list<std::string_view> pieces,
                                                           std::string_view source) const {
  std::vector<std::uint32_t> offsets;
  const std::vector<std::uint32_t> first = offsetsOf(source.substr(0, 1));
  if (first.empty()) return offsets;
  for (const std::string_view piece : pieces) {
    std::vector<std::uint32_t> own;
    if (piece.data() >= source.data() && piece.data() + piece.size() <= source.data() + source.size()) own = offsetsOf(piece);
    if (own.size() == piece.size()) {
      offsets.insert(offsets.end(), own.begin(), own.end());
    } else {
      offsets.insert(offsets.end(), piece.size(), first.front());
    }
  }
  return offsets;
}

std::size_t ModelRecorder::offsetOfByte(const char* position) const {
  for (auto live = liveTexts_.rbegin(); live != liveTexts_.rend(); ++live) {
    if (position < live->data || position > live->data + live->size) continue;
    const auto delta = static_cast<std::size_t>(position - live->data);
    if (live->offsets.empty()) return live->normalisedOffset + delta;
    if (delta < live->offsets.size()) return live->offsets[delta];
  }
  return std::string_view::npos;
}

bool ModelRecorder::registerPlain(std::string_view text, std::size_t normalisedOffset) {
  liveTexts_.push_back(LiveText{text.data(), text.size(), normalisedOffset, {}, false, {}});
  return true;
}

bool ModelRecorder::registerCompacted(const char* start, std::size_t kept) {
  // The kept characters are those of the text that began at start, blanks
  // outside quotes left out; the text is found in the entry that held start
  // as it was registered (a plain entry: the normalised line itself).
  const LiveText* base = nullptr;
  for (auto live = liveTexts_.rbegin(); live != liveTexts_.rend(); ++live) {
    if (start >= live->data && start <= live->data + live->size) {
      base = &*live;
      break;
    }
  }
  if (base == nullptr) return false;
  std::vector<std::uint32_t> offsets;
  const auto delta = static_cast<std::size_t>(start - base->data);
  const std::size_t limit = base->offsets.empty() ? normalised_.size() - std::min(normalised_.size(), base->normalisedOffset)
                                                  : base->offsets.size();
  offsets.reserve(kept);
  bool quoted = false;
  for (std::size_t index = delta; index < limit && offsets.size() < kept; ++index) {
    const std::size_t offset = base->offsets.empty() ? base->normalisedOffset + index : base->offsets[index];
    const char character = base->generated ? base->content[index] : normalised_[offset];
    if (!quoted && character == ' ') continue;
    if (character == '"') quoted = !quoted;
    offsets.push_back(static_cast<std::uint32_t>(offset));
  }
  if (offsets.size() != kept || kept == 0) return false;
  const bool generated = base->generated;
  liveTexts_.push_back(LiveText{start, kept, 0, std::move(offsets), generated,
                                generated ? std::string(start, kept) : std::string()});
  return true;
}

bool ModelRecorder::registerCopy(std::string_view copy, std::string_view original) {
  std::vector<std::uint32_t> offsets = offsetsOf(original);
  if (offsets.empty() || copy.size() != original.size()) return false;
  bool generated = false;
  for (const LiveText& live : liveTexts_) {
    if (original.data() >= live.data && original.data() < live.data + live.size) generated = live.generated;
  }
  liveTexts_.push_back(
      LiveText{copy.data(), copy.size(), 0, std::move(offsets), generated, generated ? std::string(copy) : std::string()});
  return true;
}

bool ModelRecorder::registerGenerated(std::string_view generated, std::vector<std::uint32_t>&& offsets) {
  if (offsets.size() != generated.size() || generated.empty()) return false;
  liveTexts_.push_back(LiveText{generated.data(), generated.size(), 0, std::move(offsets), true, std::string(generated)});
  return true;
}

void ModelRecorder::unregisterLast() {
  if (!liveTexts_.empty()) liveTexts_.pop_back();
}

std::uint32_t ModelRecorder::innermostStatement() const {
  for (auto open = openStatements_.rbegin(); open != openStatements_.rend(); ++open) {
    if (*open != NoModelIndex) return *open;
  }
  return NoModelIndex;
}

bool ModelRecorder::recordsNames() const { return !failed_ && pass_ == 1 && innermostStatement() != NoModelIndex; }

SourceSpan ModelRecorder::focusSpan() const {
  if (!focus_.empty()) return focus_.back();
  return SourceSpan{pieceBegin_, pieceBegin_};
}

SourceSpan ModelRecorder::spanOf(std::string_view text) const {
  const std::vector<std::uint32_t> offsets = offsetsOf(text);
  if (offsets.empty()) return focusSpan();
  const auto [lowest, highest] = std::minmax_element(offsets.begin(), offsets.end());
  return rawSpan(*lowest, *highest + 1);
}

void ModelRecorder::PieceScope::begin(std::string_view text, PieceKind kind, int index) {
  NameRole role = NameRole::Read;
  if (kind == PieceKind::Variable) role = NameRole::ReadWrite;
  if (kind == PieceKind::AssignedVariable || kind == PieceKind::LoopVariable) role = NameRole::Write;
  role_ = std::exchange(recorder_->role_, role);
  if (!recorder_->recordsNames() || recorder_->generatedDepth_ > 0) return;
  SourceSpan span = recorder_->spanOf(text);
  ModelStatement& statement = recorder_->model_.statements[recorder_->innermostStatement()];
  // A piece of nothing but blanks stands where its blanks end, within the statement.
  if (span.empty() || span.begin < statement.span.begin || span.end > statement.span.end) {
    const std::uint32_t at = std::clamp(span.begin, statement.span.begin, statement.span.end);
    if (span.empty() || !(statement.span.begin <= span.begin && span.end <= statement.span.end)) span = SourceSpan{at, at};
  }
  // A statement's pieces come one after the other, before any it carries.
  if (statement.firstPiece + statement.pieceCount == recorder_->model_.pieces.size()) {
    recorder_->model_.pieces.push_back(ModelPiece{span, kind, static_cast<std::uint8_t>(std::min(index, 255))});
    ++statement.pieceCount;
  }
  recorder_->focus_.push_back(span);
  focused_ = true;
}

void ModelRecorder::PieceScope::end() {
  recorder_->role_ = role_;
  if (focused_ && !recorder_->focus_.empty()) recorder_->focus_.pop_back();
}

std::uint32_t ModelRecorder::addName(SourceSpan span, NameRole role, std::uint32_t target) {
  const std::uint32_t statement = innermostStatement();
  // The same name met again (a subscripted name is looked up twice, a FOR's
  // generated text names its variable thrice: set first, then read).
  for (auto name = model_.names.rbegin(); name != model_.names.rend() && name->statement == statement; ++name) {
    if (name->span == span) return static_cast<std::uint32_t>(model_.names.rend() - name - 1);
  }
  model_.names.push_back(ModelName{span, role, statement, target});
  return static_cast<std::uint32_t>(model_.names.size() - 1);
}

void ModelRecorder::variableUsed(std::string_view text, int number) {
  if (!recordsNames()) return;
  const std::vector<std::uint32_t> offsets = offsetsOf(text);
  // Generated text that does not come from this line's pieces names nothing here.
  if (offsets.empty() && generatedDepth_ > 0) return;
  const SourceSpan span = offsets.empty() ? focusSpan() : spanOf(text);
  std::uint32_t target = NoModelIndex;
  if (number >= 0 && static_cast<std::size_t>(number) < variableOfNumber_.size()) target = variableOfNumber_[number];
  const NameRole role = role_ == NameRole::Declaration ? NameRole::Read : role_;
  addName(span, role, target);
}

void ModelRecorder::variableDeclared(std::string_view text, std::string_view name, int typeCode, int dimensionCount,
                                     const std::array<std::int16_t, 3>& bounds, int number) {
  if (failed_ || pass_ != 1 || number < 0) return;
  ModelVariable variable;
  variable.name.assign(name);
  variable.type = static_cast<TypeCode>(typeCode);
  variable.dimensionCount = static_cast<std::uint8_t>(dimensionCount);
  variable.bounds = bounds;
  variable.number = number;
  variable.predeclared = compilerLine_ == 0;
  const auto index = static_cast<std::uint32_t>(model_.variables.size());
  if (static_cast<std::size_t>(number) >= variableOfNumber_.size()) variableOfNumber_.resize(static_cast<std::size_t>(number) + 1, NoModelIndex);
  variableOfNumber_[static_cast<std::size_t>(number)] = index;
  if (!variable.predeclared && recordsNames()) variable.declaration = addName(spanOf(text), NameRole::Declaration, index);
  model_.variables.push_back(std::move(variable));
}

void ModelRecorder::constantUsed(std::string_view text, int constantIndex) {
  if (!recordsNames()) return;
  const std::vector<std::uint32_t> offsets = offsetsOf(text);
  if (offsets.empty() && generatedDepth_ > 0) return;
  addName(offsets.empty() ? focusSpan() : spanOf(text), NameRole::Constant, static_cast<std::uint32_t>(constantIndex));
}

void ModelRecorder::functionUsed(std::string_view text, int row) {
  if (!recordsNames()) return;
  const std::vector<std::uint32_t> offsets = offsetsOf(text);
  if (offsets.empty() && generatedDepth_ > 0) return;
  addName(offsets.empty() ? focusSpan() : spanOf(text), NameRole::Function, static_cast<std::uint32_t>(row));
}

namespace {

std::string labelKey(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

}  // namespace

std::uint32_t ModelRecorder::labelNamed(std::string_view name) const {
  const auto [first, last] = labelOfName_.equal_range(hashText(name));
  for (auto entry = first; entry != last; ++entry) {
    if (model_.labels[entry->second].name == name) return entry->second;
  }
  return NoModelIndex;
}

void ModelRecorder::labelDefinition(std::string_view text, std::string_view name, int codePosition) {
  lastLabelDefinition_ = NoModelIndex;
  if (!recordsNames() || generatedDepth_ > 0) return;
  std::string key = labelKey(name);
  const auto nameIndex = static_cast<std::uint32_t>(model_.names.size());
  std::uint32_t label = labelNamed(key);
  if (label == NoModelIndex) {
    label = static_cast<std::uint32_t>(model_.labels.size());
    const std::uint64_t hash = hashText(key);
    model_.labels.push_back(ModelLabel{std::move(key), nameIndex, static_cast<std::uint32_t>(codePosition)});
    labelOfName_.emplace(hash, label);
  }
  lastLabelDefinition_ = addName(spanOf(text), NameRole::LabelDefinition, label);
}

void ModelRecorder::jumpTarget(std::string_view text, std::string_view name, int targetWord) {
  if (!recordsNames() || generatedDepth_ > 0) return;
  const std::uint32_t nameIndex = addName(spanOf(text), NameRole::JumpTarget, NoModelIndex);
  model_.jumps.push_back(ModelJump{static_cast<std::uint32_t>(targetWord), NoModelIndex, nameIndex});
  jumpLabelNames_.push_back(labelKey(name));
  jumpLines_.push_back(compilerLine_);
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
  focus_.push_back(statement.span);
  model_.statements.push_back(statement);
  return offset;
}

void ModelRecorder::endStatement(bool leftRemainder, int codePosition) {
  if (openStatements_.empty()) return;
  const std::uint32_t index = openStatements_.back();
  openStatements_.pop_back();
  if (index == NoModelIndex) return;
  if (!focus_.empty()) focus_.pop_back();
  ModelStatement& statement = model_.statements[index];
  statement.codeEnd = static_cast<std::uint32_t>(std::max(codePosition, static_cast<int>(statement.codeBegin)));
  // A remainder passed on from a statement it carries stays that one's.
  if (leftRemainder && (remainderOwner_ == NoModelIndex || remainderOwner_ < index)) remainderOwner_ = index;
}

void ModelRecorder::markStatement(std::uint32_t block, BlockRole role) {
  const std::uint32_t statement = innermostStatement();
  if (statement == NoModelIndex) return;
  model_.statements[statement].block = block;
  model_.statements[statement].blockRole = role;
}

void ModelRecorder::blockOpened(BlockKind kind) {
  if (failed_ || pass_ != 1) return;
  // A FOR opens its loop through its generated WHILE.
  if (generatedDepth_ > 0 && kind == BlockKind::While) kind = BlockKind::For;
  const auto block = static_cast<std::uint32_t>(model_.blocks.size());
  ModelBlock opened;
  opened.kind = kind;
  opened.opening = innermostStatement();
  opened.parent = openBlocks_.empty() ? NoModelIndex : openBlocks_.back();
  model_.blocks.push_back(opened);
  openBlocks_.push_back(block);
  markStatement(block, BlockRole::Opens);
}

void ModelRecorder::blockContinued() {
  if (failed_ || pass_ != 1) return;
  for (auto open = openBlocks_.rbegin(); open != openBlocks_.rend(); ++open) {
    if (model_.blocks[*open].kind == BlockKind::If) {
      markStatement(*open, BlockRole::Continues);
      return;
    }
  }
}

void ModelRecorder::blockClosed(bool properly) {
  if (failed_ || pass_ != 1 || openBlocks_.empty()) return;
  const std::uint32_t block = openBlocks_.back();
  openBlocks_.pop_back();
  if (!properly) {
    lastMismatchedBlock_ = block;
    return;
  }
  model_.blocks[block].closing = innermostStatement();
  markStatement(block, BlockRole::Closes);
}

void ModelRecorder::singleLineIf() {
  if (failed_ || pass_ != 1) return;
  const auto block = static_cast<std::uint32_t>(model_.blocks.size());
  ModelBlock opened;
  opened.kind = BlockKind::SingleLineIf;
  opened.opening = innermostStatement();
  opened.closing = opened.opening;
  opened.parent = openBlocks_.empty() ? NoModelIndex : openBlocks_.back();
  model_.blocks.push_back(opened);
  markStatement(block, BlockRole::Opens);
}

void ModelRecorder::singleLineWhileClosed() {
  if (failed_ || pass_ != 1 || openBlocks_.empty()) return;
  const std::uint32_t block = openBlocks_.back();
  openBlocks_.pop_back();
  model_.blocks[block].kind = BlockKind::SingleLineWhile;
  model_.blocks[block].closing = model_.blocks[block].opening;
}

void ModelRecorder::unclosedBlockReported() {
  unclosedBlock_ = NoModelIndex;
  if (failed_ || pass_ != 1 || openBlocks_.empty()) return;
  unclosedBlock_ = openBlocks_.back();
  openBlocks_.pop_back();
}

SourceSpan ModelRecorder::lineStartSpan(int compilerLine) const {
  if (compilerLine >= 1 && static_cast<std::size_t>(compilerLine) <= model_.compilerLines.size()) {
    const std::uint32_t begin = model_.compilerLines[static_cast<std::size_t>(compilerLine) - 1].begin;
    return SourceSpan{begin, begin};
  }
  const auto end = static_cast<std::uint32_t>(source_.size());
  return SourceSpan{end, end};
}

void ModelRecorder::diagnosticReported(int compilerLine, int code) {
  ModelDiagnostic diagnostic;
  diagnostic.span = lineStartSpan(compilerLine);
  diagnostic.firstRelated = static_cast<std::uint32_t>(model_.related.size());
  const auto openingOf = [this](std::uint32_t block) -> const ModelStatement* {
    if (block >= model_.blocks.size() || model_.blocks[block].opening >= model_.statements.size()) return nullptr;
    return &model_.statements[model_.blocks[block].opening];
  };
  if (pass_ == 1 && code == NoBlockEnd && !failed_) {
    if (const ModelStatement* opening = openingOf(unclosedBlock_)) diagnostic.span = opening->span;
    unclosedBlock_ = NoModelIndex;
  } else if (pass_ == 1 && compilerLine == compilerLine_ && compilerLine > 0 && !failed_) {
    diagnostic.span = focusSpan();
    // The block concerned: the one a wrong end closed, or the innermost open.
    const std::uint32_t concerned = code == BadStructureEnd ? lastMismatchedBlock_
                                    : code == BlockEndBeforeStart && !openBlocks_.empty() ? openBlocks_.back()
                                                                                         : NoModelIndex;
    if (code == BadStructureEnd || code == BlockEndBeforeStart) {
      if (const ModelStatement* opening = openingOf(concerned)) {
        model_.related.push_back(ModelRelated{opening->span, RelatedReason::BlockOpening});
        ++diagnostic.relatedCount;
      }
    }
    if (code == LabelAlreadyUsed && lastLabelDefinition_ != NoModelIndex) {
      const ModelName& name = model_.names[lastLabelDefinition_];
      const ModelLabel& label = model_.labels[name.target];
      if (label.definition != lastLabelDefinition_) {
        diagnostic.span = name.span;
        model_.related.push_back(ModelRelated{model_.names[label.definition].span, RelatedReason::FirstDefinition});
        ++diagnostic.relatedCount;
      }
    }
  } else if (pass_ == 2 && code == LabelNotFound && !failed_) {
    // The jumps of pass 1 whose label is missing, in the order pass 2 reports them.
    for (std::size_t jump = nextMissingJump_; jump < model_.jumps.size(); ++jump) {
      if (jumpLines_[jump] > compilerLine) break;
      if (jumpLines_[jump] == compilerLine && labelNamed(jumpLabelNames_[jump]) == NoModelIndex) {
        diagnostic.span = model_.names[model_.jumps[jump].name].span;
        nextMissingJump_ = jump + 1;
        break;
      }
    }
  }
  if (compilerLine >= 1 && static_cast<std::size_t>(compilerLine) <= model_.compilerLines.size()) {
    diagnostic.line = model_.compilerLines[static_cast<std::size_t>(compilerLine) - 1].physicalLine;
  } else {
    diagnostic.line = model_.lines.empty() ? 0 : static_cast<std::uint32_t>(model_.lines.size() - 1);
  }
  model_.diagnostics.push_back(diagnostic);
}

void ModelRecorder::finish(bool compileOutOfMemory) {
  for (std::size_t jump = 0; jump < model_.jumps.size(); ++jump) {
    const std::uint32_t label = labelNamed(jumpLabelNames_[jump]);
    if (label == NoModelIndex) continue;
    model_.jumps[jump].label = label;
    model_.names[model_.jumps[jump].name].target = label;
  }
  // Names in source order (a FOR's names come as its generated text has them).
  const auto bySpan = [](const ModelName& left, const ModelName& right) { return left.span.begin < right.span.begin; };
  if (!std::is_sorted(model_.names.begin(), model_.names.end(), bySpan)) {
    std::vector<std::uint32_t> order(model_.names.size());
    for (std::uint32_t index = 0; index < order.size(); ++index) order[index] = index;
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t left, std::uint32_t right) {
      return model_.names[left].span.begin < model_.names[right].span.begin;
    });
    std::vector<std::uint32_t> newIndex(order.size());
    std::vector<ModelName> sorted;
    sorted.reserve(order.size());
    for (std::uint32_t index = 0; index < order.size(); ++index) {
      newIndex[order[index]] = index;
      sorted.push_back(model_.names[order[index]]);
    }
    model_.names = std::move(sorted);
    for (ModelVariable& variable : model_.variables) {
      if (variable.declaration != NoModelIndex) variable.declaration = newIndex[variable.declaration];
    }
    for (ModelLabel& label : model_.labels) label.definition = newIndex[label.definition];
    for (ModelJump& jump : model_.jumps) jump.name = newIndex[jump.name];
  }
  std::uint32_t statement = 0;
  const auto statementCount = static_cast<std::uint32_t>(model_.statements.size());
  for (std::uint32_t line = 0; line < model_.lines.size(); ++line) {
    while (statement < statementCount && model_.statements[statement].line < line) ++statement;
    model_.lines[line].firstStatement = statement;
  }
  // Room that growth left over goes back where it is a good part of a vector
  // (giving it back copies the vector).
  const auto fit = [](auto& vector) {
    if (vector.capacity() - vector.size() > vector.size() / 4) vector.shrink_to_fit();
  };
  fit(model_.statements);
  fit(model_.pieces);
  fit(model_.names);
  fit(model_.diagnostics);
  fit(model_.related);
  fit(model_.variables);
  fit(model_.labels);
  fit(model_.blocks);
  fit(model_.jumps);
  model_.complete = !failed_ && !compileOutOfMemory;
}

}  // namespace zolc
