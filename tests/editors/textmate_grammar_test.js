// Tokenises a table of lines with the TextMate grammar under the engine VS
// Code uses (vscode-textmate on vscode-oniguruma) and checks the scope of
// each named piece of text. Also loads the Sublime Text syntax and compiles
// every pattern in it with the same regular expression engine.
//
//   node textmate_grammar_test.js zolc.tmLanguage.json zolc.sublime-syntax
//
// Exit status 0 when every case holds, 1 otherwise.
'use strict';

const fs = require('fs');
const path = require('path');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');
const yaml = require('js-yaml');

// [line, text in it (its first occurrence, or [text, occurrence]), scope]. A
// scope of null means the text gets no scope beyond source.zolc.
const cases = [
  ["' a comment", "' a comment", 'comment.line.zolc'],
  ['PRINTLN "Hi" ; said hello', '; said hello', 'comment.line.zolc'],
  ['PRINTLN "it\'s ; not" \' but this is', "' but this is", 'comment.line.zolc'],
  ['PRINTLN "it\'s ; not"', "it's ; not", 'string.quoted.double.zolc'],
  ['PRINTLN "Hi @X1F there"', 'PRINTLN', 'keyword.other.statement.zolc'],
  ['PRINTLN "Hi @X1F there"', '"Hi ', 'string.quoted.double.zolc'],
  ['PRINTLN "Hi @X1F there"', '@X1F', 'constant.character.escape.colour.zolc'],
  ['PRINTLN "no end', 'no end', 'string.quoted.double.zolc'],
  ['println "lower case"', 'println', 'keyword.other.statement.zolc'],
  ['PRINTX = 1', 'PRINTX', null],
  [':MENU', ':', 'punctuation.definition.label.zolc'],
  [':MENU', 'MENU', 'entity.name.label.zolc'],
  ['GOTO MENU', 'GOTO', 'keyword.control.jump.zolc'],
  ['GOTO MENU', 'MENU', 'entity.name.label.zolc'],
  ['IF (X) GOSUB REPORT', 'GOSUB', 'keyword.control.jump.zolc'],
  ['IF (X) GOSUB REPORT', 'REPORT', 'entity.name.label.zolc'],
  ['IF (X) THEN', 'IF', 'keyword.control.conditional.zolc'],
  ['IF (X) THEN', 'THEN', 'keyword.control.conditional.zolc'],
  ['END IF', 'END IF', 'keyword.control.conditional.zolc'],
  ['ENDIF', 'ENDIF', 'keyword.control.conditional.zolc'],
  ['ELSE IF (Y) THEN', 'ELSE IF', 'keyword.control.conditional.zolc'],
  ['END', 'END', 'keyword.other.statement.zolc'],
  ['WHILE (X) DO', 'WHILE', 'keyword.control.loop.zolc'],
  ['WHILE (X) DO', 'DO', 'keyword.control.loop.zolc'],
  ['FOR I = 1 TO 10 STEP 2', 'FOR', 'keyword.control.loop.zolc'],
  ['FOR I = 1 TO 10 STEP 2', 'TO', 'keyword.control.loop.zolc'],
  ['FOR I = 1 TO 10 STEP 2', 'STEP', 'keyword.control.loop.zolc'],
  ['FOR I = 1 TO 10 STEP 2', '10', 'constant.numeric.zolc'],
  ['FOR I = 1 TO 10 STEP 2', 'I', null],
  ['INTEGER I, GRID(3,4)', 'INTEGER', 'storage.type.zolc'],
  ['STRING NAME', 'STRING', 'storage.type.zolc'],
  ['NAME = STRING(5)', 'STRING', 'support.function.zolc'],
  ['X = LEN(S)', 'LEN', 'support.function.zolc'],
  ['X = LEN (S)', 'LEN', 'support.function.zolc'],
  ['X = LENGTH', 'LENGTH', null],
  ['NEWLINE', 'NEWLINE', 'keyword.other.statement.zolc'],
  ['PRINT "A", NEWLINE', 'NEWLINE', 'constant.language.zolc'],
  ['X = TRUE', 'TRUE', 'constant.language.zolc'],
  ['X = 255', '255', 'constant.numeric.zolc'],
  ['X = 1010B', '1010B', 'constant.numeric.zolc'],
  ['X = 17O', '17O', 'constant.numeric.zolc'],
  ['X = 0FFH', '0FFH', 'constant.numeric.zolc'],
  ['X = FFH', 'FFH', null],
  ['M = $12.50', '$12.50', 'constant.numeric.zolc'],
  ['X = 1.5', '1.5', 'constant.numeric.zolc'],
  ['COLOR @X1F', '@X1F', 'constant.other.colour.zolc'],
  ['COLOR @x1f', '@x1f', 'constant.other.colour.zolc'],
  ['PRINT "@x1f"', '@x1f', 'string.quoted.double.zolc'],
  ['  WAIT FOR "OK", FLAG, 10', 'WAIT FOR', 'keyword.other.statement.zolc'],
];

function scopesAt(tokens, index) {
  for (const token of tokens) {
    if (token.startIndex <= index && index < token.endIndex) return token.scopes;
  }
  return [];
}

async function main() {
  const [grammarPath, sublimePath] = process.argv.slice(2);
  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const onigLib = Promise.resolve({
    createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
    createOnigString: (text) => new oniguruma.OnigString(text),
  });
  const registry = new textmate.Registry({
    onigLib,
    loadGrammar: async (scopeName) =>
      scopeName === 'source.zolc'
        ? textmate.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath)
        : null,
  });
  const grammar = await registry.loadGrammar('source.zolc');
  let failures = 0;
  for (const [line, piece, scope] of cases) {
    const [text, occurrence] = Array.isArray(piece) ? piece : [piece, 1];
    let start = -1;
    for (let n = 0; n < occurrence; ++n) start = line.indexOf(text, start + 1);
    if (start < 0) throw new Error(`case "${line}": no "${text}" in it`);
    const { tokens } = grammar.tokenizeLine(line, textmate.INITIAL);
    for (let i = start; i < start + text.length; ++i) {
      const scopes = scopesAt(tokens, i);
      const holds = scope === null ? scopes.length === 1 && scopes[0] === 'source.zolc' : scopes.includes(scope);
      if (!holds) {
        console.log(`FAIL "${line}": "${text}" at column ${i + 1} has [${scopes.join(', ')}], ` +
                    `expected ${scope === null ? 'source.zolc alone' : scope}`);
        ++failures;
        break;
      }
    }
  }

  // The Sublime syntax: valid YAML, every pattern compiles.
  const sublime = yaml.load(fs.readFileSync(sublimePath, 'utf8'));
  let patterns = 0;
  for (const [name, rules] of Object.entries(sublime.contexts)) {
    for (const rule of rules) {
      if (rule.match === undefined) continue;
      try {
        new oniguruma.OnigScanner([rule.match]).dispose();
        ++patterns;
      } catch (error) {
        console.log(`FAIL sublime-syntax context ${name}: pattern ${rule.match} does not compile: ${error}`);
        ++failures;
      }
      for (const target of [rule.push, rule.set].filter((t) => typeof t === 'string')) {
        if (!(target in sublime.contexts)) {
          console.log(`FAIL sublime-syntax context ${name}: pushes unknown context ${target}`);
          ++failures;
        }
      }
    }
  }
  if (sublime.scope !== 'source.zolc' || patterns === 0) {
    console.log('FAIL sublime-syntax: no source.zolc scope or no patterns');
    ++failures;
  }
  console.log(`${cases.length} TextMate cases, ${patterns} Sublime patterns, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAIL ${error.stack || error}`);
  process.exit(1);
});
