/*
 * Builds a model of a script's source while a compiler works through it, giving each recorded item
 * a span of raw source bytes. The constructor cuts the source into lines and compiler pieces;
 * sourceLine then aligns one normalised compiler line with its raw bytes, and has to run before
 * anything on that line is recorded. Texts the compiler passes in are traced to the line through a
 * stack of live texts, matched by buffer address and then by content, and so become spans. Open
 * statements, open blocks and a focus stack tell where a name, block or diagnostic belongs.
 * Finally finish resolves jumps, puts names in source order and settles whether the model is
 * complete.
 */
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

// The kind is the high byte of a table entry. The cast keeps bytes above 127 from becoming
// negative indexes where char is signed.
unsigned kindOfByte(const SourceByteTable& table, char byte) {
  return table[static_cast<unsigned char>(byte)] >> 8;
}

constexpr unsigned kindNumber(SourceByteKind kind) { return static_cast<unsigned>(kind); }

}  // namespace

ModelRecorder::ModelRecorder(ScriptModel& model, std::string_view source, const Country& country,
                             std::size_t byteLimit)
    : model_(model), source_(source), table_(country.sourceByteTable()), byteLimit_(byteLimit) {
  // Whatever the model held before is dropped, so the indexes recorded from here on start at 0.
  model_ = ScriptModel{};
  // The blank test is worked out once per byte value, because sourceLine makes it for the raw
  // bytes of each line it aligns.
  for (unsigned byte = 0; byte < blank_.size(); ++byte) {
    blank_[byte] = kindOfByte(table_, static_cast<char>(byte)) == kindNumber(SourceByteKind::Blank) ? 1 : 0;
  }
  // Nothing after a Ctrl-Z counts.
  const std::size_t controlZ = source_.find(ControlZ);
  if (controlZ != std::string_view::npos) source_ = source_.substr(0, controlZ);
  // Positions are 32-bit, so a source of 4294967295 bytes or more is not split. The test looks at
  // the whole source, including what follows a Ctrl-Z. Only failed_ is set, not overLimit_, so
  // finish keeps the model and marks it incomplete instead of clearing it.
  if (source.size() >= std::numeric_limits<std::uint32_t>::max()) {
    failed_ = true;
    return;
  }
  splitLines();
}

// The two line vectors count by capacity, since splitLines reserves them in full at the start; the
// others grow as they are filled and count by size.
std::size_t ModelRecorder::recordedBytes() const {
  // A name's text beyond what a string holds in place is left out: a
  // bound, not an account.
  return model_.lines.capacity() * sizeof(ModelLine) + model_.compilerLines.capacity() * sizeof(CompilerLinePiece) +
         model_.statements.size() * sizeof(ModelStatement) + model_.pieces.size() * sizeof(ModelPiece) +
         model_.names.size() * sizeof(ModelName) + model_.variables.size() * sizeof(ModelVariable) +
         model_.labels.size() * sizeof(ModelLabel) + model_.blocks.size() * sizeof(ModelBlock) +
         model_.jumps.size() * sizeof(ModelJump) + model_.diagnostics.size() * sizeof(ModelDiagnostic) +
         model_.related.size() * sizeof(ModelRelated);
}

namespace {

// The ends of a source's lines, front to back: the next CR and the next LF
// are each found with memchr and kept until passed, so a source with only
// one kind of line end looks for the other once.
class LineEnds {
 public:
  explicit LineEnds(std::string_view bytes)
      : bytes_(bytes), nextCr_(find('\r', 0)), nextLf_(find('\n', 0)) {}

  // The end of the text of the line that begins at position.
  std::uint32_t textEnd(std::uint32_t position) {
    // Positions must not go back between calls, as a kept end is only replaced once it lies before
    // position. For "ab\r\ncd", position 0 gives 2; position 4 has passed both ends, so both
    // searches run again and give 6, the size.
    if (nextCr_ < position) nextCr_ = find('\r', position);
    if (nextLf_ < position) nextLf_ = find('\n', position);
    return std::min(nextCr_, nextLf_);
  }
  // The bytes of the line end at textEnd: 0 (the end), 1 or 2 (CR LF).
  std::uint32_t lineEnd(std::uint32_t textEnd) const {
    if (textEnd >= bytes_.size()) return 0;
    // Only CR followed by LF is one end of two bytes. In LF CR the LF ends one line and the CR
    // ends another, empty one.
    return bytes_[textEnd] == '\r' && textEnd + 1 < bytes_.size() && bytes_[textEnd + 1] == '\n' ? 2 : 1;
  }

 private:
  // A byte that is not found gives the size. No position inside the source is beyond that, so
  // textEnd does not repeat a search that has already failed.
  std::uint32_t find(char byte, std::uint32_t from) const {
    if (from >= bytes_.size()) return static_cast<std::uint32_t>(bytes_.size());
    const void* found = std::memchr(bytes_.data() + from, byte, bytes_.size() - from);
    return found == nullptr ? static_cast<std::uint32_t>(bytes_.size())
                            : static_cast<std::uint32_t>(static_cast<const char*>(found) - bytes_.data());
  }
  // Declared before the two positions because their initialisers search it, and members are
  // initialised in the order of declaration.
  std::string_view bytes_;
  std::uint32_t nextCr_;
  std::uint32_t nextLf_;
};

// The reader hands out pieces of at most PieceRoom bytes; a piece that
// fills the room leaves the line end to the next (then empty) piece.
std::uint32_t piecesOf(std::uint32_t length, std::uint32_t lineEnd) {
  // An empty line with a line end still makes one piece. 2048 bytes make 2 pieces with a line end
  // and 1 without; 5000 bytes make 3 either way.
  return lineEnd != 0 ? length / PieceRoom + 1 : (length + PieceRoom - 1) / PieceRoom;
}

}  // namespace

// Walks the source twice with the same arithmetic, first to count and then to fill, so the
// reserved sizes are exact. A change to how lines or pieces are cut has to go into both walks.
void ModelRecorder::splitLines() {
  const char* const bytes = source_.data();
  const auto size = static_cast<std::uint32_t>(source_.size());
  // The lines and pieces are counted first, so that their vectors are made once.
  std::size_t lineCount = 0;
  std::size_t pieceCount = 0;
  {
    LineEnds ends(source_);
    // Each round moves forward, since the line end has 0 bytes only at the end of the source. A
    // line end in last place starts no further line: "a\n" is one line.
    for (std::uint32_t at = 0; at < size;) {
      const std::uint32_t textEnd = ends.textEnd(at);
      const std::uint32_t lineEnd = ends.lineEnd(textEnd);
      pieceCount += piecesOf(textEnd - at, lineEnd);
      ++lineCount;
      at = textEnd + lineEnd;
    }
  }
  // Tested before the vectors are reserved, so a source over the limit does not cost their memory.
  // overLimit_ makes finish hand back an empty model.
  if (lineCount * sizeof(ModelLine) + pieceCount * sizeof(CompilerLinePiece) > byteLimit_) {
    failed_ = true;
    overLimit_ = true;
    return;
  }
  model_.lines.reserve(lineCount);
  model_.compilerLines.reserve(pieceCount);
  // The kinds from Comment on are those the comment's search stops at.
  static_assert(SourceByteKind::Comment < SourceByteKind::Quote && SourceByteKind::Quote < SourceByteKind::LineEnd &&
                SourceByteKind::LineEnd < SourceByteKind::TextEnd && SourceByteKind::TextEnd == SourceByteKind{7});
  // The kind sits above the low eight bits, so one comparison with this value tells whether an
  // entry is of kind Comment or later, whatever its low byte holds.
  constexpr std::uint16_t FirstStopEntry = kindNumber(SourceByteKind::Comment) << 8;
  static_assert((FirstStopEntry & (FirstStopEntry - 1)) == 0);
  LineEnds ends(source_);
  std::uint32_t position = 0;
  // Compiler lines count from 1, so line n is found at compilerLines[n - 1].
  std::uint32_t compilerLine = 1;
  while (position < size) {
    const std::uint32_t textEnd = ends.textEnd(position);
    ModelLine line;
    line.text = SourceSpan{position, textEnd};
    line.lineEnd = ends.lineEnd(textEnd);
    // An empty line counts as blank as well, because all_of holds for an empty range.
    line.blank = std::all_of(bytes + position, bytes + textEnd, [](char c) { return c == ' ' || c == '\t'; });
    line.firstCompilerLine = compilerLine;
    const std::uint32_t pieces = piecesOf(textEnd - position, line.lineEnd);
    const auto lineIndex = static_cast<std::uint32_t>(model_.lines.size());
    for (std::uint32_t piece = 0; piece < pieces; ++piece) {
      // A line of 5000 bytes that begins at 100 has pieces at 100, 2148 and 4196. The empty piece
      // after a full one begins at textEnd, so the scan below has nothing to read.
      const std::uint32_t begin = position + piece * PieceRoom;
      model_.compilerLines.push_back(CompilerLinePiece{lineIndex, begin});
      // One comment is kept for a physical line, the first found. The test stands after the push
      // because the remaining pieces need their entries all the same.
      if (!line.comment.empty()) continue;
      // The piece's comment, as the normaliser finds it: outside quotes,
      // before a NUL.
      const std::uint32_t end = std::min(begin + PieceRoom, textEnd);
      // Quoting starts anew with each piece: a quote left open at the end of one does not reach
      // into the next. sourceLine aligns its pieces on the same rule.
      bool quoted = false;
      const auto entry = [&](std::uint32_t at) { return table_[static_cast<unsigned char>(bytes[at])]; };
      for (std::uint32_t at = begin; at < end; ++at) {
        // Eight bytes at a time: entries below FirstStopEntry, a power of
        // two, stay below it when or-ed.
        while (at + 8 <= end && (entry(at) | entry(at + 1) | entry(at + 2) | entry(at + 3) | entry(at + 4) |
                                 entry(at + 5) | entry(at + 6) | entry(at + 7)) < FirstStopEntry) {
          at += 8;
        }
        while (at < end && entry(at) < FirstStopEntry) ++at;
        if (at == end) break;
        // A LineEnd entry, or a Comment entry inside quotes, matches no branch below, and the scan
        // goes on with the next byte.
        const unsigned kind = kindOfByte(table_, bytes[at]);
        if (kind == kindNumber(SourceByteKind::TextEnd)) break;
        if (kind == kindNumber(SourceByteKind::Quote)) {
          quoted = !quoted;
        } else if (!quoted && kind == kindNumber(SourceByteKind::Comment)) {
          // The comment ends with its piece, not with the line, so one that crosses a piece
          // boundary is recorded up to that boundary.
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

// Makes a compiler line the current one. All live texts of the line before are forgotten and both
// pools count as empty while keeping their memory, so offsets obtained earlier must not be used
// after this call.
void ModelRecorder::sourceLine(int compilerLine, std::string_view normalised) {
  remainderOwner_ = NoModelIndex;
  carrierOfNext_ = NoModelIndex;
  liveTexts_.clear();
  offsetsUsed_ = 0;
  contentUsed_ = 0;
  compilerLine_ = compilerLine;
  // The limit is tested once a line, so the model may pass it by what a single line records. From
  // then on failed_ stops the recording of names, statements and blocks.
  if (!failed_ && recordedBytes() > byteLimit_) {
    failed_ = true;
    overLimit_ = true;
  }
  // Without a piece to align, the line is treated as empty. One offset, the end of the source, is
  // still stored because rawSpan reads the entry at the line's size even then.
  if (failed_ || compilerLine < 1 || static_cast<std::size_t>(compilerLine) > model_.compilerLines.size()) {
    normalised_ = {};
    rawOffsets_.assign(1, static_cast<std::uint32_t>(source_.size()));
    return;
  }
  const CompilerLinePiece& piece = model_.compilerLines[static_cast<std::size_t>(compilerLine) - 1];
  physicalLine_ = piece.physicalLine;
  pieceBegin_ = piece.begin;
  const ModelLine& line = model_.lines[piece.physicalLine];
  pieceEnd_ = std::min(piece.begin + PieceRoom, line.text.end);
  normalised_ = normalised;

  // The alignment: characters other than blanks match one raw byte each; a
  // blank outside quotes stands for the run of raw blanks it folds, or (the
  // line's last) for the end. The vector only grows: each line fills it anew.
  const std::size_t size = normalised_.size();
  // One entry more than there are characters: the last holds the raw position after the line,
  // which an empty span at the line's end needs.
  if (rawOffsets_.size() < size + 1) rawOffsets_.resize(size + 1);
  const char* const text = normalised_.data();
  const auto* const raw = reinterpret_cast<const unsigned char*>(source_.data());
  std::uint32_t* const offsets = rawOffsets_.data();
  const std::uint32_t end = pieceEnd_;
  std::uint32_t at = pieceBegin_;
  const auto skipBlanks = [&] {
    while (at < end && blank_[raw[at]]) ++at;
  };
  // With raw text "A   =1" and normalised text "A = 1" the offsets become 0, 1, 4, 5, 5 and the
  // end 6. The first blank stands for three raw ones, while the second has no raw blank behind it
  // and shares the offset of the 1.
  bool quoted = false;
  for (std::size_t index = 0; index < size; ++index) {
    const char character = text[index];
    // Inside quotes blanks are not folded, so each character takes one raw byte. The closing quote
    // is matched here too, and folding resumes after it.
    if (quoted) {
      offsets[index] = at;
      if (at < end) ++at;
      quoted = character != '"';
      continue;
    }
    if (character == ' ') {
      offsets[index] = at;
      skipBlanks();
      continue;
    }
    // Raw blanks that the normaliser dropped altogether are passed over, so that the character is
    // matched with its own byte.
    skipBlanks();
    offsets[index] = at;
    if (at < end) ++at;
    quoted = character == '"';
  }
  offsets[size] = at;
}

// Turns a range of the normalised line into raw bytes, without the blanks at either end. begin is
// limited first because the limit of end depends on it.
SourceSpan ModelRecorder::rawSpan(std::size_t begin, std::size_t end) const {
  const char* const text = normalised_.data();
  const std::uint32_t* const raw = rawOffsets_.data();
  const std::size_t size = normalised_.size();
  begin = std::min(begin, size);
  end = std::min(std::max(end, begin), size);
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  // A range with nothing but blanks gives an empty span where the blanks end.
  if (begin == end) return SourceSpan{raw[begin], raw[begin]};
  // The end is taken from the last character and not from raw[end], which may lie beyond raw
  // blanks dropped before the next character. In the line "A = 1" from raw "A   =1", the range 2
  // to 5 gives bytes 4 to 6.
  return SourceSpan{raw[begin], raw[end - 1] + 1};
}

// Gives the offset of a text in the normalised line, or npos. Address decides first, since the
// same characters may occur more than once in a line.
std::size_t ModelRecorder::locate(std::string_view text) const {
  // A registered copy of part of the line, the latest first.
  for (auto live = liveTexts_.rbegin(); live != liveTexts_.rend(); ++live) {
    // The characters of an indexed text need not lie side by side in the line, so no single offset
    // describes it; offsetsOf deals with those.
    if (live->indexed) continue;
    if (text.data() >= live->data && text.data() + text.size() <= live->data + live->size) {
      // A buffer edited in place since (erase shifts its bytes) no longer matches.
      const std::size_t offset = live->normalisedOffset + static_cast<std::size_t>(text.data() - live->data);
      // The offset is tested first because compare throws when it lies beyond the line.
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

// Finds where each character of a text stands in the normalised line. The result has one of two
// forms: not pooled, where first is an offset in the line and the characters follow each other, or
// pooled, where first is an index into offsetPool_ with one line offset per character. An empty
// text is not found.
ModelRecorder::TextOffsets ModelRecorder::offsetsOf(std::string_view text) const {
  TextOffsets offsets;
  if (text.empty() || failed_) return offsets;
  // The latest entry comes first, since a buffer's address may be registered again after its
  // content has changed.
  for (auto live = liveTexts_.rbegin(); live != liveTexts_.rend(); ++live) {
    if (text.data() < live->data || text.data() + text.size() > live->data + live->size) continue;
    const auto delta = static_cast<std::size_t>(text.data() - live->data);
    if (!live->indexed) {
      const std::size_t first = live->normalisedOffset + delta;
      if (first <= normalised_.size() && text.size() <= normalised_.size() - first &&
          std::memcmp(normalised_.data() + first, text.data(), text.size()) == 0) {
        return TextOffsets{true, false, true, first, text.size()};
      }
      continue;
    }
    const std::size_t first = live->offsetsBegin + delta;
    // Generated characters may not occur in the line, so they are taken as they are. Other indexed
    // texts are compared character by character, and an entry that no longer matches gives way to
    // an older one.
    if (!live->generated) {
      const std::uint32_t* const pooled = offsetPool_.data() + first;
      const std::size_t lineSize = normalised_.size();
      std::size_t index = 0;
      while (index < text.size() && pooled[index] < lineSize && normalised_[pooled[index]] == text[index]) ++index;
      if (index != text.size()) continue;
    }
    return TextOffsets{true, true, live->ascending, first, text.size()};
  }
  const std::size_t tail = locate(text);
  if (tail != std::string_view::npos) return TextOffsets{true, false, true, tail, text.size()};
  return offsets;
}

// Follows a buffer whose first count characters were removed and whose rest moved down: the
// address stays while size and start change. A plain entry of 5 characters at offset 10 that loses
// 3 becomes 2 characters at offset 13. Only the latest entry with exactly this address is
// adjusted.
void ModelRecorder::erasedFront(const char* data, std::size_t count) {
  for (auto live = liveTexts_.rbegin(); live != liveTexts_.rend(); ++live) {
    if (live->data != data) continue;
    count = std::min(count, live->size);
    live->size -= count;
    if (!live->indexed) {
      live->normalisedOffset += count;
    } else {
      live->offsetsBegin += count;
      // A text that is not generated has no copy of its characters in contentPool_, so it has no
      // start there to move.
      if (live->generated) live->contentBegin += count;
    }
    return;
  }
}

// Lists one line offset per character of a text put together from pieces. A piece that points into
// source keeps its own offsets; other pieces, such as literals, take the offset of source's first
// character. With "I" at offset 4, the pieces "I" and a literal "<" give 4, 4. If that first
// character is unknown the list is empty, and registerGenerated refuses it for a generated text.
std::vector<std::uint32_t> ModelRecorder::generatedOffsets(std::initializer_list<std::string_view> pieces,
                                                           std::string_view source) const {
  std::vector<std::uint32_t> offsets;
  const TextOffsets first = offsetsOf(source.substr(0, 1));
  if (!first.found) return offsets;
  const std::uint32_t firstOffset = offsetAt(first, 0);
  for (const std::string_view piece : pieces) {
    TextOffsets own;
    if (piece.data() >= source.data() && piece.data() + piece.size() <= source.data() + source.size()) own = offsetsOf(piece);
    if (own.found || piece.empty()) {
      for (std::size_t index = 0; index < own.size; ++index) offsets.push_back(offsetAt(own, index));
    } else {
      offsets.insert(offsets.end(), piece.size(), firstOffset);
    }
  }
  return offsets;
}

// Makes room behind the used part without claiming it: the caller raises offsetsUsed_ once the
// offsets are valid. The pointer holds only until the next call, which may move the pool. With 10
// of 16 entries used, asking for 8 grows the pool to 32.
std::uint32_t* ModelRecorder::offsetRoom(std::size_t count) {
  if (offsetPool_.size() - offsetsUsed_ < count) offsetPool_.resize(std::max(offsetsUsed_ + count, 2 * offsetPool_.size()));
  return offsetPool_.data() + offsetsUsed_;
}

// offsetsMark is stored twice, as the start of the text's offsets and as the point unregisterLast
// returns to. They have to be separate because erasedFront moves the start.
void ModelRecorder::pushIndexed(const char* data, std::size_t size, std::size_t offsetsMark, bool generated,
                                bool ascending) {
  const std::size_t contentMark = contentUsed_;
  // The characters of generated text are copied since they cannot be read back from the line, and
  // registerCompacted needs them as they were before the buffer was changed in place.
  if (generated) {
    if (contentPool_.size() - contentUsed_ < size) contentPool_.resize(std::max(contentUsed_ + size, 2 * contentPool_.size()));
    std::memcpy(contentPool_.data() + contentUsed_, data, size);
    contentUsed_ += size;
  }
  liveTexts_.push_back(
      LiveText{data, size, 0, offsetsMark, contentMark, offsetsMark, contentMark, true, generated, ascending});
}

// A plain text takes no room in the pools, but still notes how far they are used so that
// unregisterLast can treat all entries alike.
bool ModelRecorder::registerPlain(std::string_view text, std::size_t normalisedOffset) {
  liveTexts_.push_back(
      LiveText{text.data(), text.size(), normalisedOffset, 0, 0, offsetsUsed_, contentUsed_, false, false, true});
  return true;
}

// Repeats the removal of blanks on the recorded text to learn which offsets remain, as the buffer
// itself has already been changed. For the line A = "b c" with 7 characters kept, the offsets are
// 0, 2, 4, 5, 6, 7 and 8: the blank at 6 is quoted and stays.
bool ModelRecorder::registerCompacted(const char* start, std::size_t kept) {
  // The kept characters are those of the text that began at start, blanks
  // outside quotes left out; the text is found in the entry that held start
  // as it was registered (a plain entry: the normalised line itself).
  const LiveText* found = nullptr;
  for (auto live = liveTexts_.rbegin(); live != liveTexts_.rend(); ++live) {
    if (start >= live->data && start <= live->data + live->size) {
      found = &*live;
      break;
    }
  }
  if (found == nullptr || kept == 0) return false;
  const LiveText base = *found;
  const auto delta = static_cast<std::size_t>(start - base.data);
  const std::size_t mark = offsetsUsed_;
  std::uint32_t* const out = offsetRoom(kept);
  std::size_t count = 0;
  bool quoted = false;
  if (!base.indexed) {
    const std::size_t limit = normalised_.size() - std::min(normalised_.size(), base.normalisedOffset);
    const char* const text = normalised_.data();
    for (std::size_t index = delta; index < limit && count < kept; ++index) {
      const char character = text[base.normalisedOffset + index];
      if (!quoted && character == ' ') continue;
      if (character == '"') quoted = !quoted;
      out[count++] = static_cast<std::uint32_t>(base.normalisedOffset + index);
    }
  } else {
    // Taken after offsetRoom, whose growth may have moved the pool.
    const std::uint32_t* const offsets = offsetPool_.data() + base.offsetsBegin;
    const char* const content = contentPool_.data() + base.contentBegin;
    for (std::size_t index = delta; index < base.size && count < kept; ++index) {
      const std::uint32_t offset = offsets[index];
      const char character = base.generated ? content[index] : normalised_[offset];
      if (!quoted && character == ' ') continue;
      if (character == '"') quoted = !quoted;
      out[count++] = offset;
    }
  }
  // Fewer characters than expected means the text is not the one recorded. Nothing is registered,
  // and as offsetsUsed_ has not moved, the room is used again.
  if (count != kept) return false;
  offsetsUsed_ += kept;
  pushIndexed(start, kept, mark, base.generated, base.ascending);
  return true;
}

// The copy must have the original's length, character for character in the same order; the
// characters are not compared. Even a plain original gives an indexed copy with offsets of its
// own.
bool ModelRecorder::registerCopy(std::string_view copy, std::string_view original) {
  if (copy.size() != original.size()) return false;
  const TextOffsets offsets = offsetsOf(original);
  if (!offsets.found) return false;
  bool generated = false;
  // The latest entry holding the original's first character decides, as later ones overwrite the
  // flag. The flag settles whether offsetsOf later compares the copy with the line.
  for (const LiveText& live : liveTexts_) {
    if (original.data() >= live.data && original.data() < live.data + live.size) generated = live.generated;
  }
  const std::size_t mark = offsetsUsed_;
  // This may move the pool, so the loop below works with indexes and not with pointers.
  offsetRoom(offsets.size);
  for (std::size_t index = 0; index < offsets.size; ++index) offsetPool_[mark + index] = offsetAt(offsets, index);
  offsetsUsed_ += offsets.size;
  pushIndexed(copy.data(), copy.size(), mark, generated, offsets.ascending);
  return true;
}

bool ModelRecorder::registerGenerated(std::string_view generated, std::vector<std::uint32_t>&& offsets) {
  if (offsets.size() != generated.size() || generated.empty()) return false;
  const std::size_t mark = offsetsUsed_;
  std::copy(offsets.begin(), offsets.end(), offsetRoom(offsets.size()));
  offsetsUsed_ += offsets.size();
  // Registered as not ascending, since pieces may repeat or go back in the line; spanOf then
  // searches for the lowest and highest offset.
  pushIndexed(generated.data(), generated.size(), mark, true, false);
  return true;
}

// Texts must be unregistered in the reverse order of their registration: the marks of the last
// entry free the pool room taken since it was added.
void ModelRecorder::unregisterLast() {
  if (liveTexts_.empty()) return;
  offsetsUsed_ = liveTexts_.back().offsetsMark;
  contentUsed_ = liveTexts_.back().contentMark;
  liveTexts_.pop_back();
}

// Statements begun inside generated text stand on the stack as NoModelIndex. They are skipped, so
// what they contain belongs to the recorded statement around them.
std::uint32_t ModelRecorder::innermostStatement() const {
  for (auto open = openStatements_.rbegin(); open != openStatements_.rend(); ++open) {
    if (*open != NoModelIndex) return *open;
  }
  return NoModelIndex;
}

bool ModelRecorder::recordsNames() const { return !failed_ && pass_ == 1 && innermostStatement() != NoModelIndex; }

// The innermost open piece or statement, or else an empty span at the start of the current
// compiler line.
SourceSpan ModelRecorder::focusSpan() const {
  if (!focus_.empty()) return focus_.back();
  return SourceSpan{pieceBegin_, pieceBegin_};
}

SourceSpan ModelRecorder::spanOf(std::string_view text) const { return spanOf(offsetsOf(text)); }

SourceSpan ModelRecorder::spanOf(const TextOffsets& offsets) const {
  if (!offsets.found) return focusSpan();
  if (!offsets.pooled) return rawSpan(offsets.first, offsets.first + offsets.size);
  // Found texts are never empty, so there is a last entry to read. For ascending offsets the first
  // and last entries bound the text.
  if (offsets.ascending) return rawSpan(offsetPool_[offsets.first], offsetPool_[offsets.first + offsets.size - 1] + 1);
  const auto begin = offsetPool_.begin() + static_cast<std::ptrdiff_t>(offsets.first);
  // Offsets 4, 4, 9, 4 give the range 4 to 10: a span over all the parts of the line that the
  // generated text draws on.
  const auto [lowest, highest] = std::minmax_element(begin, begin + static_cast<std::ptrdiff_t>(offsets.size));
  return rawSpan(*lowest, *highest + 1);
}

void ModelRecorder::PieceScope::begin(std::string_view text, PieceKind kind, int index) {
  NameRole role = NameRole::Read;
  if (kind == PieceKind::Variable) role = NameRole::ReadWrite;
  if (kind == PieceKind::AssignedVariable || kind == PieceKind::LoopVariable) role = NameRole::Write;
  // The role is exchanged before the early return below because end restores it in either case.
  role_ = std::exchange(recorder_->role_, role);
  if (!recorder_->recordsNames() || recorder_->generatedDepth_ > 0) return;
  SourceSpan span = recorder_->spanOf(text);
  ModelStatement& statement = recorder_->model_.statements[recorder_->innermostStatement()];
  // A piece of nothing but blanks stands where its blanks end, within the statement.
  if (span.empty() || span.begin < statement.span.begin || span.end > statement.span.end) {
    // A span that is not wholly within the statement is replaced by an empty one at its start,
    // moved to the statement's nearest end if it lies outside. For a statement from 10 to 20, a
    // span from 25 to 27 becomes 20 to 20.
    const std::uint32_t at = std::clamp(span.begin, statement.span.begin, statement.span.end);
    if (span.empty() || !(statement.span.begin <= span.begin && span.end <= statement.span.end)) span = SourceSpan{at, at};
  }
  // A statement's pieces come one after the other, before any it carries.
  if (statement.firstPiece + statement.pieceCount == recorder_->model_.pieces.size()) {
    // Reached only while no other statement has added pieces since; firstPiece and pieceCount
    // could not describe a range with gaps. An index above 255 is stored as 255.
    recorder_->model_.pieces.push_back(ModelPiece{span, kind, static_cast<std::uint8_t>(std::min(index, 255))});
    ++statement.pieceCount;
  }
  // The focus is set even when the piece itself was not stored, so names and diagnostics still get
  // the narrower span.
  recorder_->focus_.push_back(span);
  focused_ = true;
}

void ModelRecorder::PieceScope::end() {
  recorder_->role_ = role_;
  if (focused_ && !recorder_->focus_.empty()) recorder_->focus_.pop_back();
}

// Returns the index of the name, new or already there. A repeat keeps the role and target of the
// first meeting, so a FOR variable that is written and then read stays a write. The search ends at
// the first name of another statement.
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
  const TextOffsets offsets = offsetsOf(text);
  // Generated text that does not come from this line's pieces names nothing here.
  if (!offsets.found && generatedDepth_ > 0) return;
  const SourceSpan span = spanOf(offsets);
  std::uint32_t target = NoModelIndex;
  // A number that was never declared leaves the target at NoModelIndex.
  if (number >= 0 && static_cast<std::size_t>(number) < variableOfNumber_.size()) target = variableOfNumber_[number];
  // A variable looked up while something is being declared is being read; declarations themselves
  // are recorded by variableDeclared.
  const NameRole role = role_ == NameRole::Declaration ? NameRole::Read : role_;
  addName(span, role, target);
}

// Declarations are taken in pass 1. One that arrives while the compiler line is 0 counts as
// predeclared and gets no name in the source.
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
  // Numbers may arrive with gaps, and the numbers between are filled with NoModelIndex. A number
  // declared again leads to the latest variable from then on.
  if (static_cast<std::size_t>(number) >= variableOfNumber_.size()) variableOfNumber_.resize(static_cast<std::size_t>(number) + 1, NoModelIndex);
  variableOfNumber_[static_cast<std::size_t>(number)] = index;
  // The name refers to the variable's index before the variable is added, so no other variable may
  // be added between taking the index and the push below.
  if (!variable.predeclared && recordsNames()) variable.declaration = addName(spanOf(text), NameRole::Declaration, index);
  model_.variables.push_back(std::move(variable));
}

void ModelRecorder::constantUsed(std::string_view text, int constantIndex) {
  if (!recordsNames()) return;
  const TextOffsets offsets = offsetsOf(text);
  if (!offsets.found && generatedDepth_ > 0) return;
  // What a name's target means depends on its role: here it is the constant's index, for a
  // function its row, and for variables and labels an index into the model's own vectors.
  addName(spanOf(offsets), NameRole::Constant, static_cast<std::uint32_t>(constantIndex));
}

void ModelRecorder::functionUsed(std::string_view text, int row) {
  if (!recordsNames()) return;
  const TextOffsets offsets = offsetsOf(text);
  if (!offsets.found && generatedDepth_ > 0) return;
  addName(spanOf(offsets), NameRole::Function, static_cast<std::uint32_t>(row));
}

namespace {

// Trailing blanks are removed so that a definition and a jump padded differently meet under the
// same name.
std::string labelKey(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

}  // namespace

// The map is keyed by hash alone, so names that collide share a key and the stored name decides.
std::uint32_t ModelRecorder::labelNamed(std::string_view name) const {
  const auto [first, last] = labelOfName_.equal_range(hashText(name));
  for (auto entry = first; entry != last; ++entry) {
    if (model_.labels[entry->second].name == name) return entry->second;
  }
  return NoModelIndex;
}

// Records a label in pass 1, outside generated text. A second definition adds a name but leaves
// the label's first definition and code position; that lastLabelDefinition_ then differs from the
// label's definition is how diagnosticReported recognises a duplicate.
void ModelRecorder::labelDefinition(std::string_view text, std::string_view name, int codePosition) {
  lastLabelDefinition_ = NoModelIndex;
  if (!recordsNames() || generatedDepth_ > 0) return;
  std::string key = labelKey(name);
  // The name needs the label's index as its target and so is added last; the label takes in
  // advance the index the next new name will have.
  const auto nameIndex = static_cast<std::uint32_t>(model_.names.size());
  std::uint32_t label = labelNamed(key);
  if (label == NoModelIndex) {
    label = static_cast<std::uint32_t>(model_.labels.size());
    // Hashed before the key is moved into the label.
    const std::uint64_t hash = hashText(key);
    model_.labels.push_back(ModelLabel{std::move(key), nameIndex, static_cast<std::uint32_t>(codePosition)});
    labelOfName_.emplace(hash, label);
  }
  lastLabelDefinition_ = addName(spanOf(text), NameRole::LabelDefinition, label);
}

// The label may be defined further on, so the jump stays unresolved until finish. The jump, its
// label name and its line go into three vectors that share one index and have to grow together.
void ModelRecorder::jumpTarget(std::string_view text, std::string_view name, int targetWord) {
  if (!recordsNames() || generatedDepth_ > 0) return;
  const std::uint32_t nameIndex = addName(spanOf(text), NameRole::JumpTarget, NoModelIndex);
  model_.jumps.push_back(ModelJump{static_cast<std::uint32_t>(targetWord), NoModelIndex, nameIndex});
  jumpLabelNames_.push_back(labelKey(name));
  jumpLines_.push_back(compilerLine_);
}

// Opens a statement and returns its offset in the normalised line, or npos when the text is
// unknown or nothing is recorded. Each call needs its endStatement.
std::size_t ModelRecorder::beginStatement(std::string_view text, StatementForm form, std::size_t keywordSize,
                                          int row, int codePosition) {
  if (failed_ || generatedDepth_ > 0) {
    // A placeholder is pushed even when nothing is recorded, so that endStatement removes the
    // entry that belongs to it.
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
  // Used up by the next recorded statement whether or not it was needed, so it cannot reach a
  // later one.
  if (statement.carrier == NoModelIndex) statement.carrier = carrierOfNext_;
  carrierOfNext_ = NoModelIndex;
  statement.firstPiece = static_cast<std::uint32_t>(model_.pieces.size());
  statement.codeBegin = static_cast<std::uint32_t>(codePosition);
  statement.codeEnd = statement.codeBegin;
  openStatements_.push_back(static_cast<std::uint32_t>(model_.statements.size()));
  // Until a piece narrows it, the statement as a whole is where diagnostics and untraced names are
  // placed.
  focus_.push_back(statement.span);
  model_.statements.push_back(statement);
  return offset;
}

void ModelRecorder::endStatement(bool leftRemainder, int codePosition) {
  if (openStatements_.empty()) return;
  const std::uint32_t index = openStatements_.back();
  openStatements_.pop_back();
  // A placeholder pushed no focus, so it must return before the focus is popped.
  if (index == NoModelIndex) return;
  if (!focus_.empty()) focus_.pop_back();
  ModelStatement& statement = model_.statements[index];
  // A code position before the statement's start is raised to it, so that the code range never
  // runs backwards.
  statement.codeEnd = static_cast<std::uint32_t>(std::max(codePosition, static_cast<int>(statement.codeBegin)));
  // A remainder passed on from a statement it carries stays that one's.
  if (leftRemainder && (remainderOwner_ == NoModelIndex || remainderOwner_ < index)) remainderOwner_ = index;
}

// A statement holds one block and one role, so a later mark replaces an earlier one.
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
  // Taken from the statement being compiled, so the call must come between its beginStatement and
  // endStatement.
  opened.opening = innermostStatement();
  opened.parent = openBlocks_.empty() ? NoModelIndex : openBlocks_.back();
  model_.blocks.push_back(opened);
  openBlocks_.push_back(block);
  markStatement(block, BlockRole::Opens);
}

// Marks the statement for the nearest open If, passing over loops opened inside it. No block is
// closed, and without an open If nothing is marked.
void ModelRecorder::blockContinued() {
  if (failed_ || pass_ != 1) return;
  for (auto open = openBlocks_.rbegin(); open != openBlocks_.rend(); ++open) {
    if (model_.blocks[*open].kind == BlockKind::If) {
      markStatement(*open, BlockRole::Continues);
      return;
    }
  }
}

// A wrong end still takes the innermost block off the stack, but leaves it without a closing
// statement. It is remembered so that a diagnostic reported afterwards can point to its opening.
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

// Opens and closes in the same statement and never enters openBlocks_, so it is not the parent of
// other blocks.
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

// The loop is already on the stack from blockOpened. It is taken off here, renamed, and closed by
// the statement that opened it.
void ModelRecorder::singleLineWhileClosed() {
  if (failed_ || pass_ != 1 || openBlocks_.empty()) return;
  const std::uint32_t block = openBlocks_.back();
  openBlocks_.pop_back();
  model_.blocks[block].kind = BlockKind::SingleLineWhile;
  model_.blocks[block].closing = model_.blocks[block].opening;
}

// Takes one block off the stack for each call, the innermost first, and must come before the
// matching diagnosticReported, which uses up unclosedBlock_.
void ModelRecorder::unclosedBlockReported() {
  unclosedBlock_ = NoModelIndex;
  if (failed_ || pass_ != 1 || openBlocks_.empty()) return;
  unclosedBlock_ = openBlocks_.back();
  openBlocks_.pop_back();
}

// A line number outside the source gives an empty span at its end.
SourceSpan ModelRecorder::lineStartSpan(int compilerLine) const {
  if (compilerLine >= 1 && static_cast<std::size_t>(compilerLine) <= model_.compilerLines.size()) {
    const std::uint32_t begin = model_.compilerLines[static_cast<std::size_t>(compilerLine) - 1].begin;
    return SourceSpan{begin, begin};
  }
  const auto end = static_cast<std::uint32_t>(source_.size());
  return SourceSpan{end, end};
}

// Adds a diagnostic even after recording has failed, then with no more than the start of its line.
// Otherwise the span is narrowed by what the other methods left behind, so they have to be called
// before the report.
void ModelRecorder::diagnosticReported(int compilerLine, int code) {
  ModelDiagnostic diagnostic;
  diagnostic.span = lineStartSpan(compilerLine);
  // Taken before related entries are added, so that this and relatedCount describe one unbroken
  // range.
  diagnostic.firstRelated = static_cast<std::uint32_t>(model_.related.size());
  const auto openingOf = [this](std::uint32_t block) -> const ModelStatement* {
    if (block >= model_.blocks.size() || model_.blocks[block].opening >= model_.statements.size()) return nullptr;
    return &model_.statements[model_.blocks[block].opening];
  };
  if (pass_ == 1 && code == NoBlockEnd && !failed_) {
    if (const ModelStatement* opening = openingOf(unclosedBlock_)) diagnostic.span = opening->span;
    // The focus belongs to the current line, so a report about another line keeps that line's
    // start.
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
      // Jumps stand in the order of pass 1, so past this line none can match. The position is left
      // alone for the next report.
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
    // Without a valid line number the diagnostic goes to the last line, or to 0 if there is none.
    diagnostic.line = model_.lines.empty() ? 0 : static_cast<std::uint32_t>(model_.lines.size() - 1);
  }
  model_.diagnostics.push_back(diagnostic);
}

// To be called once, after the last report. A model over its limit is emptied, while after another
// failure what was recorded stays and is marked incomplete.
void ModelRecorder::finish(bool compileOutOfMemory) {
  if (overLimit_) {
    model_ = ScriptModel{};
    return;
  }
  for (std::size_t jump = 0; jump < model_.jumps.size(); ++jump) {
    const std::uint32_t label = labelNamed(jumpLabelNames_[jump]);
    // A jump to a missing label keeps NoModelIndex both as its label and as its name's target.
    if (label == NoModelIndex) continue;
    model_.jumps[jump].label = label;
    model_.names[model_.jumps[jump].name].target = label;
  }
  // Names in source order (a FOR's names come as its generated text has them).
  const auto bySpan = [](const ModelName& left, const ModelName& right) { return left.span.begin < right.span.begin; };
  if (!std::is_sorted(model_.names.begin(), model_.names.end(), bySpan)) {
    // order maps new places to old ones, and newIndex maps old to new. Names beginning at 10, 4
    // and 7 give order 1, 2, 0 and newIndex 2, 0, 1. Names with the same beginning keep their
    // recorded order.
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
    // Variables, labels and jumps refer to names by index and have to be renumbered with them; any
    // further field that holds a name's index would need the same.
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
    // A vector of 100 entries is shrunk at a capacity of 128, where 28 are spare, but not at 124.
    // The two line vectors are not passed here because they were reserved to size.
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
