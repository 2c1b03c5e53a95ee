// Test support: a strict check of JSON syntax (the RFC 8259 grammar, no
// extensions), for the listings the tests produce.
#pragma once

#include <cctype>
#include <cstddef>
#include <string_view>

namespace zolc::zoxdump::testing {

// A recursive descent parser that builds nothing: value() picks a rule from one character, and
// container() calls value() again for its contents, so nesting uses the call stack. The rules
// share at_, move it past what they accept and leave it wherever a mismatch stops them, so one
// object serves for one check. The caller's text must outlive the object.
class JsonSyntax {
 public:
  explicit JsonSyntax(std::string_view text) : text_(text) {}

  bool valid() {
    skipBlanks();
    if (!value()) return false;
    skipBlanks();
    // Anything left after the one top-level value makes the text invalid, as the second word of
    // "true false" does.
    return at_ == text_.size();
  }

 private:
  bool value() {
    skipBlanks();
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{': return container('}', true);
      case '[': return container(']', false);
      case '"': return string();
      case 't': return word("true");
      case 'f': return word("false");
      case 'n': return word("null");
      default: return number();
    }
  }
  bool container(char close, bool object) {
    ++at_;
    skipBlanks();
    if (peek(close)) return ++at_, true;
    while (true) {
      skipBlanks();
      if (object) {
        if (!string()) return false;
        skipBlanks();
        if (!peek(':')) return false;
        ++at_;
      }
      if (!value()) return false;
      skipBlanks();
      if (peek(close)) return ++at_, true;
      if (!peek(',')) return false;
      // After a comma the loop demands another item, so "[1,]" fails: value() meets the bracket
      // and number() finds no digit.
      ++at_;
    }
  }
  bool string() {
    if (!peek('"')) return false;
    for (++at_; at_ < text_.size(); ++at_) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') return ++at_, true;
      if (c < 0x20 || c >= 0x80) return false;  // the listing writes ASCII only
      if (c == '\\') {
        // An escape leaves at_ on its last character, and the loop's own step then moves past it.
        if (++at_ >= text_.size()) return false;
        const char e = text_[at_];
        if (e == 'u') {
          for (int i = 0; i < 4; ++i) {
            if (++at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_]))) {
              return false;
            }
          }
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
      }
    }
    return false;
  }
  bool number() {
    const std::size_t start = at_;
    if (peek('-')) ++at_;
    // A leading zero stands alone: of "01" only the 0 is taken, and the caller refuses the 1.
    if (peek('0')) {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    if (peek('.')) {
      ++at_;
      if (!digits()) return false;
    }
    return at_ > start;
  }
  bool digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    return at_ > start;
  }
  bool word(std::string_view w) {
    // value() has checked that at_ lies inside the text; substr would throw beyond its end.
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
  void skipBlanks() {
    while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos) {
      ++at_;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

inline bool isJson(std::string_view text) { return JsonSyntax(text).valid(); }

}  // namespace zolc::zoxdump::testing
