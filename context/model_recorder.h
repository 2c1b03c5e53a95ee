// ModelRecorder: records a ScriptModel while pass 1 compiles.
//
// Whoever wants a model (compileBuffer) owns one for the compile and hands it
// to the CompileContext; every hook in the compiler is
//   if (auto* recorder = context.modelRecorder()) recorder->...(...);
// so a compile without a model pays one test of a null pointer at each. Where
// that was too much (bench/results/script-model.md), the code is made twice
// (a template on Recording, with ModelScopeIf for its guards) or the dispatch
// calls a recording variant of a routine (RecordedJumpToLabel,
// RecordedAssignment, compileRecordedSourceLine).
//
// The recorder knows the caller's source bytes. It splits them into physical
// lines and compiler lines (2048-byte pieces) as the reader does, and for the
// compiler line being compiled it keeps the map from the normalised text's
// offsets to the raw bytes' offsets, built by aligning the two: the
// normaliser only upper-cases, maps brackets to parentheses, turns TAB into
// blank, folds runs of blanks outside quotes, drops leading and trailing
// blanks and cuts the comment, so the characters other than blanks match one
// for one. A hook hands it a std::string_view into a text the compiler holds
// (the normalised line, its rest, a remainder); the recorder finds where that
// text lies in the normalised line (a registered buffer, or the line's tail,
// which every remainder is) and so in the source.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/country.h"
#include "context/script_model.h"

namespace zolc {

// In code made twice, with and without a model (a template on a bool): the
// guard or scope G where the model is recorded, and nothing at all where it
// is not, so that the code without one holds not even the test of a null pointer.
struct NoModelScope {
  template <typename... Arguments>
  explicit NoModelScope(Arguments&&...) {}
};
template <bool Recording, typename G>
using ModelScopeIf = std::conditional_t<Recording, G, NoModelScope>;

class ModelRecorder {
 public:
  // Records into model (cleared) what a compile of source learns; source
  // stays alive for the compile. The country's table tells blanks, quotes and
  // comments, as the normaliser reads them. A model that would hold more than
  // byteLimit bytes is not kept: recording stops there, and the model is left
  // empty and incomplete.
  ModelRecorder(ScriptModel& model, std::string_view source, const Country& country,
                std::size_t byteLimit = std::numeric_limits<std::size_t>::max());
  ModelRecorder(const ModelRecorder&) = delete;
  ModelRecorder& operator=(const ModelRecorder&) = delete;

  // The context starts a pass (1 records; 2 only places diagnostics).
  void startPass(int pass) { pass_ = pass; }

  // The pass loop has normalised compiler line number compilerLine (from 1)
  // into normalised (its one trailing blank included), which stays as it is
  // until the next line: the recorder keeps the view.
  void sourceLine(int compilerLine, std::string_view normalised);
  // The pass loop compiles a remainder that the last statement left.
  void beforeRemainder() { carrierOfNext_ = remainderOwner_; }

  // A statement text begins: text is its whole normalised text (keyword or
  // ':' first, one trailing blank), keywordSize the characters of its keyword
  // (the keyword's blank included; 0 for the other forms), row its row in
  // the statement table (-1 for a label line), codePosition the code's byte
  // position before it.
  // Returns where text begins in the normalised line, or npos when it is not
  // recorded.
  std::size_t beginStatement(std::string_view text, StatementForm form, std::size_t keywordSize, int row,
                             int codePosition);
  // The statement begun last ends; leftRemainder: its result holds a remainder.
  void endStatement(bool leftRemainder, int codePosition);

  // Statements compiled from generated text (FOR's and NEXT's) are not the
  // script's: while a scope lives no statement is recorded.
  class GeneratedTextScope {
   public:
    explicit GeneratedTextScope(ModelRecorder* recorder) : recorder_(recorder) {
      if (recorder_ != nullptr) ++recorder_->generatedDepth_;
    }
    ~GeneratedTextScope() {
      if (recorder_ != nullptr) --recorder_->generatedDepth_;
    }
    GeneratedTextScope(const GeneratedTextScope&) = delete;
    GeneratedTextScope& operator=(const GeneratedTextScope&) = delete;

   private:
    ModelRecorder* recorder_;
  };

  // A buffer the compiler holds, registered for as long as a guard lives so
  // that views into it map back to the source. Three kinds: a copy of part
  // of the line whose first byte is the normalised character at an offset;
  // the bytes at start as an in-place compaction (blanks outside quotes
  // removed, what removeBlanks and splitListRemovingBlanks do) left kept
  // characters of the text that began there; a copy of another registered
  // text; and generated text whose characters stand for the pieces they were
  // made of (each character's normalised offset given).
  struct Compacted {};
  struct Copied {};
  // Without a recorder a guard is a test of a null pointer where it begins and ends.
  class TextGuard {
   public:
    TextGuard(ModelRecorder* recorder, std::string_view text, std::size_t normalisedOffset) : recorder_(recorder) {
      if (recorder_ != nullptr && !recorder_->registerPlain(text, normalisedOffset)) recorder_ = nullptr;
    }
    TextGuard(ModelRecorder* recorder, Compacted, const char* start, std::size_t kept) : recorder_(recorder) {
      if (recorder_ != nullptr && !recorder_->registerCompacted(start, kept)) recorder_ = nullptr;
    }
    TextGuard(ModelRecorder* recorder, Copied, std::string_view copy, std::string_view original) : recorder_(recorder) {
      if (recorder_ != nullptr && !recorder_->registerCopy(copy, original)) recorder_ = nullptr;
    }
    TextGuard(ModelRecorder* recorder, std::string_view generated, std::vector<std::uint32_t>&& offsets)
        : recorder_(recorder) {
      if (recorder_ != nullptr && !recorder_->registerGenerated(generated, std::move(offsets))) recorder_ = nullptr;
    }
    ~TextGuard() {
      if (recorder_ != nullptr) recorder_->unregisterLast();
    }
    TextGuard(const TextGuard&) = delete;
    TextGuard& operator=(const TextGuard&) = delete;

   private:
    ModelRecorder* recorder_;
  };

  // The first count characters of a registered text at data were erased in place.
  void erasedFront(const char* data, std::size_t count);
  // The offsets of a generated text made of pieces one after the other: a
  // piece that lies in source stands for itself, any other for source's
  // first character.
  std::vector<std::uint32_t> generatedOffsets(std::initializer_list<std::string_view> pieces,
                                              std::string_view source) const;

  // An argument piece of the statement begun last, as a focus for the
  // diagnostics reported while it lives; its names take role.
  class PieceScope {
   public:
    PieceScope(ModelRecorder* recorder, std::string_view text, PieceKind kind, int index) : recorder_(recorder) {
      if (recorder_ != nullptr) begin(text, kind, index);
    }
    ~PieceScope() {
      if (recorder_ != nullptr) end();
    }
    PieceScope(const PieceScope&) = delete;
    PieceScope& operator=(const PieceScope&) = delete;

   private:
    void begin(std::string_view text, PieceKind kind, int index);
    void end();
    ModelRecorder* recorder_;
    NameRole role_ = NameRole::Read;
    bool focused_ = false;
  };
  // The role of the names found while it lives (an expression's: Read).
  class RoleScope {
   public:
    RoleScope(ModelRecorder* recorder, NameRole role) : recorder_(recorder) {
      if (recorder_ != nullptr) role_ = std::exchange(recorder_->role_, role);
    }
    ~RoleScope() {
      if (recorder_ != nullptr) recorder_->role_ = role_;
    }
    RoleScope(const RoleScope&) = delete;
    RoleScope& operator=(const RoleScope&) = delete;

   private:
    ModelRecorder* recorder_;
    NameRole role_ = NameRole::Read;
  };

  // Names, as the compiler resolves them. text is the name as the compiler
  // holds it (no subscripts).
  // A variable named where an expression or statement uses one; number is
  // the variable's number, or -1 when none is declared. The role is the
  // scope's.
  void variableUsed(std::string_view text, int number);
  // A declaration created variable number (name as the compiler keeps it);
  // before the first line (the predeclared ones) it has no name in the source.
  void variableDeclared(std::string_view text, std::string_view name, int typeCode, int dimensionCount,
                        const std::array<std::int16_t, 3>& bounds, int number);
  void constantUsed(std::string_view text, int constantIndex);
  void functionUsed(std::string_view text, int row);
  // A label line names a label (valid name) at the code position.
  void labelDefinition(std::string_view text, std::string_view name, int codePosition);
  // A jump's target is named; the word at targetWord (the code position) holds it.
  void jumpTarget(std::string_view text, std::string_view name, int targetWord);

  // Blocks, as the block statements keep BlockState: a block opens (a FOR's
  // generated WHILE opens the FOR), the innermost IF block continues (ELSE,
  // ELSEIF), the innermost block closes (properly: the statement closes it;
  // else it stays unclosed, the block of a message 36), a single-line IF or
  // WHILE opens and closes on its statement, and at the end of the pass each
  // block left open is reported (message 34).
  void blockOpened(BlockKind kind);
  void blockContinued();
  void blockClosed(bool properly);
  void singleLineIf();
  void singleLineWhileClosed();
  void unclosedBlockReported();

  // Diagnostic reported at compiler line (NoLineNumber or 0 for none) with
  // message number code: where it stands, appended to the model.
  void diagnosticReported(int compilerLine, int code);

  // The compile ended: the model is filled in and complete when nothing was lost.
  void finish(bool compileOutOfMemory);

  // The raw source span of the normalised characters [begin, end) of the
  // current line (blanks at the ends left out); empty at the raw position of
  // begin when there are none.
  SourceSpan rawSpan(std::size_t begin, std::size_t end) const;
  // The normalised offset of a text that lies in the current line, or npos.
  std::size_t locate(std::string_view text) const;

 private:
  // A registered text. Its characters' normalised offsets run on from
  // normalisedOffset, or (indexed) are offsetPool_'s from offsetsBegin; a
  // generated text's characters are contentPool_'s from contentBegin. The
  // pools are stacks, as the guards are: unregistering cuts them back to the
  // marks, so that no text allocates once the pools have grown.
  struct LiveText {
    const char* data;
    std::size_t size;
    std::size_t normalisedOffset;
    std::size_t offsetsBegin;
    std::size_t contentBegin;
    std::size_t offsetsMark;
    std::size_t contentMark;
    bool indexed;    // one offset per character, when not contiguous
    bool generated;  // characters need not match the line's
    bool ascending;  // its offsets grow from character to character
  };
  // Where a text's characters stand in the normalised line: from first on,
  // or (pooled) offsetPool_'s entries from first.
  struct TextOffsets {
    bool found = false;
    bool pooled = false;
    bool ascending = true;
    std::size_t first = 0;
    std::size_t size = 0;
  };
  // The normalised offsets of text's characters, when it lies in a
  // registered text or the line's tail; not found when it does not (or is empty).
  TextOffsets offsetsOf(std::string_view text) const;
  std::uint32_t offsetAt(const TextOffsets& offsets, std::size_t index) const {
    return offsets.pooled ? offsetPool_[offsets.first + index] : static_cast<std::uint32_t>(offsets.first + index);
  }
  // The TextGuards' work: false when nothing was registered.
  bool registerPlain(std::string_view text, std::size_t normalisedOffset);
  bool registerCompacted(const char* start, std::size_t kept);
  bool registerCopy(std::string_view copy, std::string_view original);
  bool registerGenerated(std::string_view generated, std::vector<std::uint32_t>&& offsets);
  // Room for count more offsets after those in use.
  std::uint32_t* offsetRoom(std::size_t count);
  // Registers an indexed text whose offsets are the pool's from offsetsMark on.
  void pushIndexed(const char* data, std::size_t size, std::size_t offsetsMark, bool generated, bool ascending);
  void unregisterLast();
  std::uint32_t innermostStatement() const;
  SourceSpan spanOf(std::string_view text) const;
  SourceSpan spanOf(const TextOffsets& offsets) const;
  SourceSpan focusSpan() const;
  // Appends a name of the innermost statement unless it has one at the same span.
  std::uint32_t addName(SourceSpan span, NameRole role, std::uint32_t target);
  bool recordsNames() const;

  void splitLines();
  SourceSpan lineStartSpan(int compilerLine) const;

  ScriptModel& model_;
  std::string_view source_;  // up to the first Ctrl-Z
  const SourceByteTable& table_;
  bool failed_ = false;  // too large to record
  std::size_t byteLimit_;
  bool overLimit_ = false;  // the model grew past byteLimit_ and is dropped at the end
  // What the model's records take so far (their vectors' room for lines, the
  // records themselves for the rest).
  std::size_t recordedBytes() const;
  int pass_ = 1;
  // The current compiler line: its number, its raw piece, its normalised
  // text and where each normalised character stands in the source (one
  // more entry: the end).
  int compilerLine_ = 0;
  std::uint32_t pieceBegin_ = 0;
  std::uint32_t pieceEnd_ = 0;
  std::uint32_t physicalLine_ = 0;
  std::string_view normalised_;
  std::vector<std::uint32_t> rawOffsets_;  // may be longer than the line needs
  std::array<std::uint8_t, 256> blank_{};  // 1 for a byte the normaliser folds as a blank
  std::vector<LiveText> liveTexts_;
  // The pools' entries in use are their first offsetsUsed_ and contentUsed_;
  // the vectors only grow.
  std::vector<std::uint32_t> offsetPool_;
  std::vector<char> contentPool_;
  std::size_t offsetsUsed_ = 0;
  std::size_t contentUsed_ = 0;
  // The statements begun and not yet ended, innermost last (NoModelIndex: not recorded).
  std::vector<std::uint32_t> openStatements_;
  std::uint32_t remainderOwner_ = NoModelIndex;  // the statement whose remainder the loop holds
  std::uint32_t carrierOfNext_ = NoModelIndex;   // the carrier of the next statement begun at the top
  int generatedDepth_ = 0;
  NameRole role_ = NameRole::Read;
  std::vector<SourceSpan> focus_;  // statement spans and pieces, innermost last
  // Variables by number (index into variables), labels by name.
  std::vector<std::uint32_t> variableOfNumber_;
  // (by the name's hash: a label's name is held once, in the model)
  std::unordered_multimap<std::uint64_t, std::uint32_t> labelOfName_;
  std::uint32_t labelNamed(std::string_view name) const;
  // The jumps' label names, resolved at the end; per jump its compiler line.
  std::vector<std::string> jumpLabelNames_;
  std::vector<int> jumpLines_;
  std::size_t nextMissingJump_ = 0;  // pass 2's reports of missing labels, in jump order
  std::uint32_t lastLabelDefinition_ = NoModelIndex;  // the name, while its line compiles
  std::vector<std::uint32_t> openBlocks_;              // as BlockState's, innermost last
  std::uint32_t lastMismatchedBlock_ = NoModelIndex;   // closed by a wrong end (message 36)
  std::uint32_t unclosedBlock_ = NoModelIndex;         // reported as never closed (message 34)
  void markStatement(std::uint32_t block, BlockRole role);
};

}  // namespace zolc
