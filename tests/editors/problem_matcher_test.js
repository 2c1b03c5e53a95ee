#!/usr/bin/env node
// The VS Code problem matchers of editors/vscode (the build task's and the
// extension's, which must agree) applied to each kind of zolc-gnu line, with
// JavaScript's regular expressions as VS Code applies them.
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');

const vscode = path.join(__dirname, '..', '..', 'editors', 'vscode');
// tasks.json carries // comments, which VS Code allows and JSON does not.
const tasks = JSON.parse(fs.readFileSync(path.join(vscode, 'tasks.json'), 'utf8').replace(/^\s*\/\/.*$/gm, ''));
const taskMatchers = tasks.tasks[0].problemMatcher;
// The extension's package.json is a template that CMake fills with the version; it is JSON as it stands.
const extensionMatchers = JSON.parse(fs.readFileSync(path.join(vscode, 'package.json.in'), 'utf8')).contributes.problemMatchers;
assert.deepStrictEqual(extensionMatchers.map(({ name, ...matcher }) => matcher), taskMatchers);

// What VS Code makes of a line: one problem per matcher that matches.
function problems(line) {
  const found = [];
  for (const matcher of taskMatchers) {
    const p = matcher.pattern;
    const m = new RegExp(p.regexp).exec(line);
    if (!m) continue;
    const group = (n) => (n === undefined ? undefined : m[n]);
    const problem = { file: group(p.file), severity: group(p.severity) || matcher.severity, message: group(p.message) };
    if (p.kind === 'file') problem.kind = 'file';
    for (const key of ['line', 'column', 'code']) if (group(p[key]) !== undefined) problem[key] = group(p[key]);
    found.push(problem);
  }
  return found;
}

const cases = [
  ['menu.zos:12:7: error: Variable not found (CHOICE) [Z16]',
    [{ file: 'menu.zos', line: '12', column: '7', severity: 'error', message: 'Variable not found (CHOICE)', code: 'Z16' }]],
  ['menu.zos:3: warning: Too many arguments passed (ARRAY:2:3) [Z26]',
    [{ file: 'menu.zos', line: '3', severity: 'warning', message: 'Too many arguments passed (ARRAY:2:3)', code: 'Z26' }]],
  ['my scripts/new menu.zos:4:2: error: Label already used (START) [Z7]',
    [{ file: 'my scripts/new menu.zos', line: '4', column: '2', severity: 'error', message: 'Label already used (START)', code: 'Z7' }]],
  ['my scripts/new menu.zos:2:1: note: first defined here',
    [{ file: 'my scripts/new menu.zos', line: '2', column: '1', severity: 'info', message: 'first defined here' }]],
  ['menu.zos: error: ZOX buffer overflow, ZOX too large [Z14]',
    [{ file: 'menu.zos', kind: 'file', severity: 'error', message: 'ZOX buffer overflow, ZOX too large', code: 'Z14' }]],
  ['my scripts/menu.zos: error: cannot write out/MENU.ZOX: Permission denied',
    [{ file: 'my scripts/menu.zos', kind: 'file', severity: 'error', message: 'cannot write out/MENU.ZOX: Permission denied' }]],
  // Not about a file that can be opened, and not diagnostics at all.
  ['zolc-gnu: error: nosuch: No such file or directory', []],
  ['Error in line number 12  ', []],
  ['Pass 1 ...  /', []],
];
for (const [line, expected] of cases) assert.deepStrictEqual(problems(line), expected, line);
console.log(`${cases.length} lines matched as expected`);
