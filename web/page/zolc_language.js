// Highlighting of scripts in the playground's editor: the rules of the other
// editor grammars (editors/), over the words zolc-docgen writes from the
// compiler's tables (zolc_words.js).
import { HighlightStyle, StreamLanguage, defaultHighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { tags } from '@lezer/highlight';

import { constantNames, functionNames, statementWords } from './zolc_words.js';

const TokenOfGroup = {
  statement: 'keyword',
  conditional: 'controlKeyword',
  repeat: 'controlKeyword',
  type: 'typeName',
  jump: 'controlKeyword',
};

const groupOfWord = new Map();
const twoWordStarts = new Set();
for (const [group, words] of Object.entries(statementWords)) {
  for (const word of words) {
    groupOfWord.set(word, group);
    if (word.includes(' ')) twoWordStarts.add(word.slice(0, word.indexOf(' ')));
  }
}
const functions = new Set(functionNames);
const constants = new Set(constantNames);
// After these a new statement starts on the same line.
const StatementOpeners = new Set(['THEN', 'DO', 'ELSE']);
// Words that are only ever keywords, wherever they stand.
const plainKeywords = new Set([...groupOfWord.keys()].filter(
  (word) => !word.includes(' ') && !functions.has(word) && !constants.has(word) && !twoWordStarts.has(word)));

function startState() {
  return { statementStart: true, labelFollows: false };
}

function token(stream, state) {
  if (stream.sol()) {
    state.statementStart = true;
    state.labelFollows = false;
  }
  if (stream.eatSpace()) return null;
  const atStatementStart = state.statementStart;
  state.statementStart = false;
  const next = stream.peek();
  if (next === "'" || next === ';') {
    stream.skipToEnd();
    return 'comment';
  }
  if (next === '"') {
    stream.next();
    while (!stream.eol() && stream.next() !== '"');
    return 'string';
  }
  if (state.labelFollows || (atStatementStart && next === ':')) {
    state.labelFollows = false;
    stream.match(/^[^';]+/);
    return 'labelName';
  }
  if (stream.match(/^@X[0-9A-Fa-f]{2}/)) return 'atom';
  if (stream.match(/^\$[-+]?\d*\.\d\d\b/) || stream.match(/^(\d+\.\d*|\.\d+)/) ||
      stream.match(/^([01]+B|[0-7]+O|\d+D|\d[0-9A-Fa-f]*H|\d+)\b/i)) {
    return 'number';
  }
  const word = stream.match(/^[A-Za-z_][A-Za-z0-9_$]*/);
  if (word) {
    let text = word[0].toUpperCase();
    if (twoWordStarts.has(text)) {
      const second = stream.match(/^[ \t]+([A-Za-z]+)\b/, false);
      if (second && groupOfWord.has(`${text} ${second[1].toUpperCase()}`)) {
        stream.match(/^[ \t]+[A-Za-z]+\b/);
        text = `${text} ${second[1].toUpperCase()}`;
      }
    }
    if (functions.has(text) && stream.match(/^\s*\(/, false)) return 'function';
    const group = groupOfWord.get(text);
    if (group && (atStatementStart || plainKeywords.has(text) || text.includes(' '))) {
      if (StatementOpeners.has(text)) state.statementStart = true;
      if (group === 'jump') state.labelFollows = true;
      return TokenOfGroup[group];
    }
    if (constants.has(text)) return 'atom';
    return 'variableName';
  }
  if (stream.match(/^[-+*/%^=<>!&|]+/)) return 'operator';
  stream.next();
  return null;
}

export const zolcLanguage = StreamLanguage.define({
  name: 'zolc',
  startState,
  token,
  tokenTable: { function: tags.function(tags.variableName) },
  languageData: { commentTokens: { line: "'" } },
});

// The default style, and what it leaves plain: functions, constants and
// colour codes, labels. (Given a style of its own, the editor drops the
// default one it falls back on.)
export const zolcHighlighting = [
  syntaxHighlighting(HighlightStyle.define([
    { tag: tags.function(tags.variableName), color: '#1a5fb4' },
    { tag: tags.atom, color: '#a0522d' },
    { tag: tags.labelName, color: '#2f7d32', fontWeight: '600' },
  ])),
  syntaxHighlighting(defaultHighlightStyle),
];
