// Syntax highlighting for editors, generated from the compiler's statement,
// function and constant tables so that it knows exactly the compiler's words.
#pragma once

#include <string>

namespace zolc::docgen {

// editors/vim/syntax/zolc.vim
std::string vimSyntax();

// editors/vscode/syntaxes/zolc.tmLanguage.json (a TextMate grammar)
std::string textMateGrammar();

// editors/sublime/zolc.sublime-syntax: the same rules for Sublime Text
std::string sublimeSyntax();

// web/page/zolc_words.js: the words the playground's editor highlights, as a
// JavaScript module (its rules are in web/page/zolc_language.js)
std::string codeMirrorWords();

}  // namespace zolc::docgen
