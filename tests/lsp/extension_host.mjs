// Starts the VS Code extension (editors/vscode/extension.js) under a stand-in
// of VS Code's API, with the language client the .vsix ships, and checks what
// a user sees: with the setting diagnosticsDelay at 150.5 the server starts
// and publishes the diagnostics of an open script; with a server path that
// does not exist the error names the path and the reason; either way the
// extension deactivates without an error.
//
//   node tests/lsp/extension_host.mjs PATH/TO/zolc-lsp EXTENSION_DIR
//
// Exits 0 when every check holds, 1 at the first that does not, and 77
// (skipped) when the language client is not installed (npm ci in tests/lsp),
// except under CI or ZOLC_REQUIRE_TOOL_TESTS, where a missing library fails.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const Module = require('node:module');
const [server, extensionDir] = process.argv.slice(2);

try {
  require.resolve('vscode-languageclient/node');
} catch {
  const hint = 'the language client is missing: run npm ci in tests/lsp';
  if (process.env.CI || process.env.ZOLC_REQUIRE_TOOL_TESTS) {
    console.error(`extension_host: ${hint}`);
    process.exit(1);
  }
  console.log(`extension_host: skipped, ${hint}`);
  process.exit(77);
}

// What the host does for one run of the extension: the settings it answers,
// the messages it shows and the diagnostics the client hands it.
const host = { settings: {}, errors: [], diagnostics: new Map(), documents: [] };
const manifest = JSON.parse(readFileSync(path.join(extensionDir, 'package.json.in'), 'utf8'));
const declared = manifest.contributes.configuration.properties;

class Disposable {
  constructor(dispose = () => {}) { this.dispose = dispose; }
  static from(...items) { return new Disposable(() => items.forEach((item) => item?.dispose?.())); }
}
class EventEmitter {
  constructor() {
    this.listeners = new Set();
    this.event = (listener) => {
      this.listeners.add(listener);
      return new Disposable(() => this.listeners.delete(listener));
    };
  }
  fire(value) { for (const listener of [...this.listeners]) listener(value); }
  dispose() { this.listeners.clear(); }
}
class Uri {
  constructor(scheme, fsPath) { this.scheme = scheme; this.fsPath = fsPath; this.path = fsPath; }
  static file(fsPath) { return new Uri('file', fsPath); }
  static parse(text) { return new Uri('file', new URL(text).pathname); }
  toString() { return pathToFileURL(this.fsPath).href; }
}
class Position { constructor(line, character) { this.line = line; this.character = character; } }
class Range {
  constructor(start, end, endLine, endCharacter) {
    if (typeof start === 'number') [start, end] = [new Position(start, end), new Position(endLine, endCharacter)];
    this.start = start;
    this.end = end;
  }
}
class Diagnostic {
  constructor(range, message, severity) { Object.assign(this, { range, message, severity }); }
}
// The client turns the server's code action kinds into these (the server offers quick fixes).
class CodeActionKind {
  constructor(value) { this.value = value; }
  append(part) { return new CodeActionKind(this.value ? `${this.value}.${part}` : part); }
  contains(other) { return this.value === '' || other.value === this.value || other.value.startsWith(`${this.value}.`); }
  intersects(other) { return this.contains(other) || other.contains(this); }
}
CodeActionKind.Empty = new CodeActionKind('');
for (const [name, value] of [['QuickFix', 'quickfix'], ['Refactor', 'refactor'], ['RefactorExtract', 'refactor.extract'],
  ['RefactorInline', 'refactor.inline'], ['RefactorRewrite', 'refactor.rewrite'], ['Source', 'source'],
  ['SourceOrganizeImports', 'source.organizeImports'], ['SourceFixAll', 'source.fixAll']]) {
  CodeActionKind[name] = new CodeActionKind(value);
}
class CancellationError extends Error {}
class CancellationTokenSource {
  constructor() { this.token = { isCancellationRequested: false, onCancellationRequested: () => new Disposable() }; }
  cancel() { this.token.isCancellationRequested = true; }
  dispose() {}
}

// Anything the client asks for and this host does not model: a class for a
// capitalised name (the client extends some at load), else a function that
// registers nothing.
function standIn(known) {
  return new Proxy(known, {
    get(target, name) {
      if (name in target || typeof name !== 'string') return target[name];
      target[name] = /^[A-Z]/.test(name) ? class { constructor(...args) { this.args = args; } } : () => new Disposable();
      return target[name];
    },
  });
}

const outputChannel = () => standIn({ name: 'zolc', append() {}, appendLine() {}, show() {}, dispose() {} });
const vscode = standIn({
  version: '1.82.0',
  Disposable, EventEmitter, Uri, Position, Range, Diagnostic, CancellationError, CancellationTokenSource, CodeActionKind,
  DiagnosticSeverity: { Error: 0, Warning: 1, Information: 2, Hint: 3 },
  env: standIn({ language: 'en', appName: 'stand-in host', machineId: 'test' }),
  workspace: standIn({
    getConfiguration: (section) => ({
      get: (key, fallback) => {
        const name = `${section}.${key}`;
        if (name in host.settings) return host.settings[name];
        return name in declared ? declared[name].default : fallback;
      },
    }),
    get textDocuments() { return host.documents; },
    workspaceFolders: undefined,
  }),
  window: standIn({
    createOutputChannel: outputChannel,
    showErrorMessage: async (message) => { host.errors.push(message); },
    showWarningMessage: async () => undefined,
    showInformationMessage: async () => undefined,
    activeTextEditor: undefined,
    visibleTextEditors: [],
  }),
  languages: standIn({
    match: (selector, document) => (selector.some((filter) => filter.language === document.languageId) ? 10 : 0),
    createDiagnosticCollection: () => standIn({
      set: (uri, diagnostics) => host.diagnostics.set(uri.toString(), diagnostics),
      delete: (uri) => host.diagnostics.delete(uri.toString()),
      clear: () => host.diagnostics.clear(),
      dispose() {},
    }),
  }),
  commands: standIn({}),
});

// require('vscode') gets the stand-in; the extension's require of the
// language client finds the copy locked in tests/lsp, as the .vsix ships it.
const languageClient = require.resolve('vscode-languageclient/node');
const resolve = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  if (request === 'vscode') return 'vscode';
  if (request === 'vscode-languageclient/node') return languageClient;
  return resolve.call(this, request, ...rest);
};
require.cache.vscode = { id: 'vscode', filename: 'vscode', loaded: true, exports: vscode };

function within(milliseconds, promise, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: nothing after ${milliseconds} ms`)), milliseconds);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// One activation and deactivation of a fresh copy of the extension.
async function run(settings, documents, whileActive) {
  Object.assign(host, { settings, errors: [], documents });
  host.diagnostics.clear();
  const extensionFile = path.resolve(extensionDir, 'extension.js');
  delete require.cache[extensionFile];
  const extension = require(extensionFile);
  extension.activate({ subscriptions: [], extensionPath: extensionDir });
  await whileActive();
  await within(10000, extension.deactivate(), 'deactivate');
}

async function until(condition, what) {
  await within(10000, (async () => {
    while (!condition()) await new Promise((resolve) => setTimeout(resolve, 10));
  })(), what);
}

async function main() {
  const script = Uri.file('/scripts/menu.zos');
  const document = {
    uri: script, fileName: script.fsPath, languageId: 'zolc', version: 1, isClosed: false, isUntitled: false,
    getText: () => 'INTEGER TRIES\r\nPRNT TRIES\r\n',
  };
  await run({ 'zolc.server.path': server, 'zolc.diagnosticsDelay': 150.5 }, [document], async () => {
    await until(() => host.diagnostics.has(script.toString()) || host.errors.length > 0, 'diagnostics');
    assert.deepEqual(host.errors, []);
    const [diagnostic] = host.diagnostics.get(script.toString());
    assert.deepEqual([diagnostic.range.start.line, diagnostic.message, diagnostic.code.value, diagnostic.severity],
      [1, 'Variable not found (PRNTTRIES)', 'Z16', vscode.DiagnosticSeverity.Error]);
    // The code links to the message's entry in the installed reference.
    assert.match(diagnostic.code.target.fsPath, /\/zolc\/language\.md$/);
  });

  const missing = '/nonexistent/zolc-lsp';
  await run({ 'zolc.server.path': missing }, [], async () => {
    await until(() => host.errors.some((message) => message.startsWith('zolc:')), 'the error message');
  });
  const shown = host.errors.find((message) => message.startsWith('zolc:'));
  assert.match(shown, /^zolc: the language server \/nonexistent\/zolc-lsp did not start: .*ENOENT/);
  assert.doesNotMatch(shown, /undefined/);
  console.log('extension_host: every check passed');
}

main().then(() => process.exit(0), (error) => {
  console.error(error);
  process.exit(1);
});
