// Drives the real zolc-lsp binary with the protocol's own client library, as
// an editor would: diagnostics of a broken script and of its fix, hover,
// completion, definition, references, symbols, rename, a lint's finding and its
// quick fix, formatting; then what the server reads from the script model
// (related notes, signature help, folding, highlights, semantic tokens, hovers
// of literals, code actions applied and the fixed text's diagnostics); and
// the connection's end;
// then, in raw messages, the forms editors send that the library does not:
// params absent, null or {}, changes that cannot be applied, code pages, line
// ends and position encodings.
//
//   node tests/lsp/end_to_end.mjs PATH/TO/zolc-lsp
//
// Exits 0 when every check holds, 1 at the first that does not, and 77
// (skipped) when the client library is not installed (npm ci in tests/lsp),
// except under CI or ZOLC_REQUIRE_TOOL_TESTS, where a missing library fails.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
let protocol;
try {
  protocol = require('vscode-languageserver-protocol/node');
} catch {
  const hint = 'the client library is missing: run npm ci in tests/lsp';
  if (process.env.CI || process.env.ZOLC_REQUIRE_TOOL_TESTS) {
    console.error(`end_to_end: ${hint}`);
    process.exit(1);
  }
  console.log(`end_to_end: skipped, ${hint}`);
  process.exit(77);
}
const {
  createProtocolConnection, StreamMessageReader, StreamMessageWriter, InitializeRequest,
  InitializedNotification, DidOpenTextDocumentNotification, DidChangeTextDocumentNotification,
  DidCloseTextDocumentNotification, PublishDiagnosticsNotification, HoverRequest, CompletionRequest,
  DefinitionRequest, ReferencesRequest, DocumentSymbolRequest, RenameRequest, PrepareRenameRequest,
  ShutdownRequest, ExitNotification, LogMessageNotification, DocumentFormattingRequest,
  DocumentRangeFormattingRequest, SignatureHelpRequest, CodeActionRequest,
  FoldingRangeRequest, DocumentHighlightRequest, SemanticTokensRequest, SemanticTokensRangeRequest,
} = protocol;

const server = process.argv[2];
const uri = 'file:///scripts/menu.zos';

function start() {
  const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return { child, exited };
}

// The broken script: a misspelt statement (read as an assignment), a jump to a
// label no line defines, a statement with an argument too many, and a
// comment line longer than the 2048 characters the compiler reads at once.
const broken = [
  'STRING CHOICE',                                  // 0
  'INTEGER TRIES, SCORES(5)',                       // 1
  ':MENU',                                          // 2
  'TRIES = 0',                                      // 3
  'PRINTLN "Main menu (", TRIES, ")"',              // 4
  'INPUTSTR "Your choice", CHOICE, @X0E, 1, "ABQ", UPCASE', // 5
  'PRNT CHOICE',                                    // 6
  'IF (CHOICE = "Q") GOTO QUIT',                    // 7
  'IF (LEN(CHOICE) = 0) GOTO MENUE',                // 8
  'INC TRIES',                                      // 9
  'BEEP 1',                                         // 10
  'SCORES(1) = TRIES * SCORES(1)',                  // 11
  '; ' + 'x'.repeat(3000),                          // 12
  'GOTO MENU',                                      // 13
  ':QUIT',                                          // 14
  'END',                                            // 15
].join('\r\n') + '\r\n';
const fixed = broken.replace('PRNT CHOICE', 'PRINTLN CHOICE').replace('MENUE', 'MENU').replace('BEEP 1', 'BEEP')
  .replace('; ' + 'x'.repeat(3000), '; ' + 'x'.repeat(30));

async function main() {
  const { child, exited } = start();
  const connection = createProtocolConnection(new StreamMessageReader(child.stdout),
    new StreamMessageWriter(child.stdin));
  const published = [];
  const logged = [];
  let wake = () => {};
  connection.onNotification(PublishDiagnosticsNotification.type, (params) => {
    published.push(params);
    wake();
  });
  connection.onNotification(LogMessageNotification.type, (params) => logged.push(params.message));
  connection.listen();
  const diagnosticsOf = async (version, of = uri) => {
    for (;;) {
      const found = published.find((p) => p.uri === of && p.version === version);
      if (found) return found.diagnostics;
      await new Promise((resolve) => { wake = resolve; });
    }
  };

  const init = await connection.sendRequest(InitializeRequest.type, {
    processId: process.pid, rootUri: null,
    capabilities: { textDocument: { completion: { completionItem: { snippetSupport: true } } } },
    // A number of any form, as an editor's setting may hold it: rounded.
    initializationOptions: { diagnosticsDelay: 50.5 },
  });
  assert.equal(init.capabilities.positionEncoding, 'utf-16');
  assert.equal(init.serverInfo.name, 'zolc-lsp');
  assert.equal(init.capabilities.documentFormattingProvider, true);
  assert.equal(init.capabilities.documentRangeFormattingProvider, true);
  connection.sendNotification(InitializedNotification.type, {});
  connection.sendNotification(DidOpenTextDocumentNotification.type, {
    textDocument: { uri, languageId: 'zolc', version: 1, text: broken },
  });

  // Diagnostics: lines, ranges, codes, severities.
  const found = (await diagnosticsOf(1)).map((d) => ({
    line: d.range.start.line, from: d.range.start.character, to: d.range.end.character,
    code: d.code, severity: d.severity, source: d.source, message: d.message,
  }));
  assert.deepEqual(found, [
    { line: 6, from: 0, to: 11, code: 'Z16', severity: 1, source: 'zolc', message: 'Variable not found (PRNTCHOICE)' },
    { line: 10, from: 0, to: 4, code: 'Z26', severity: 2, source: 'zolc', message: 'Too many arguments passed (BEEP:0:1)' },
    // The second piece of the long comment line is compiled as a line of its own.
    { line: 12, from: 2048, to: 2080, code: 'Z16', severity: 1, source: 'zolc',
      message: 'Variable not found (XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX)' },
  ]);
  // Pass 2 runs only after a clean pass 1: fixing the misspelling brings the missing label to light.
  connection.sendNotification(DidChangeTextDocumentNotification.type, {
    textDocument: { uri, version: 2 }, contentChanges: [{ text: fixed.replace('GOTO MENU\r\nINC', 'GOTO MENUE\r\nINC') }],
  });
  const secondPass = await diagnosticsOf(2);
  assert.equal(secondPass.length, 1);
  assert.equal(secondPass[0].message, 'Label not found (MENUE)');
  assert.deepEqual(secondPass[0].range, { start: { line: 8, character: 26 }, end: { line: 8, character: 31 } });
  connection.sendNotification(DidChangeTextDocumentNotification.type, {
    textDocument: { uri, version: 3 }, contentChanges: [{ text: fixed }],
  });
  assert.deepEqual(await diagnosticsOf(3), []);

  // A change the server cannot apply is logged, and the diagnostics of the
  // text it keeps come at once; an empty change is the same text in a new version.
  connection.sendNotification(DidChangeTextDocumentNotification.type, {
    textDocument: { uri, version: 4 }, contentChanges: [{ range: { start: 0 }, text: 'PRNT' }],
  });
  const kept = published.length;
  while (published.length === kept) await new Promise((resolve) => { wake = resolve; });
  assert.deepEqual(published[published.length - 1], { uri, version: 3, diagnostics: [] });
  assert.equal(logged[logged.length - 1], `zolc-lsp: textDocument/didChange of ${uri} (version 4) not applied: ` +
    'missing "end"; diagnostics stay those of version 3');
  connection.sendNotification(DidChangeTextDocumentNotification.type, { textDocument: { uri, version: 5 }, contentChanges: [] });
  assert.deepEqual(await diagnosticsOf(5), []);

  const at = (line, character) => ({ textDocument: { uri }, position: { line, character } });
  const hover = async (line, character) => (await connection.sendRequest(HoverRequest.type, at(line, character)))?.contents.value ?? null;

  // Hover.
  assert.match(await hover(5, 3), /^\*\*INPUTSTR\*\* `INPUTSTR expr, var, expr, expr, expr, expr` — 6 arguments, the second a variable/);
  assert.match(await hover(8, 5), /^`LEN\(expr\)` — function of 1 argument/);
  assert.match(await hover(5, 52), /^constant `UPCASE` = 8/);
  assert.equal(await hover(1, 16), '`INTEGER SCORES(5)` — array of 6 elements — declared on line 2');
  assert.equal(await hover(7, 25), 'label `QUIT` — line 15');
  assert.equal(await hover(9, 2), '**INC** `INC var` — 1 argument, every one a variable it sets; statement code 50');
  assert.equal(await hover(4, 12), null);  // inside a string

  // Completion.
  const labels = async (line, character) =>
    (await connection.sendRequest(CompletionRequest.type, at(line, character))).map((item) => item.label);
  const atStart = await labels(3, 0);
  assert.ok(atStart.includes('PRINTLN') && atStart.includes('GO SUB') && atStart.includes('TRIES'));
  assert.ok(!atStart.includes('LEN'));
  assert.equal(atStart.filter((label) => label === label.toUpperCase()).length, atStart.length);
  assert.deepEqual(await labels(13, 5), ['MENU', 'QUIT']);
  const inExpression = await labels(11, 14);
  assert.ok(inExpression.includes('LEN') && inExpression.includes('TRUE') && inExpression.includes('CHOICE'));
  assert.ok(!inExpression.includes('PRINTLN'));

  // Definition and references.
  const definition = await connection.sendRequest(DefinitionRequest.type, at(13, 6));
  assert.deepEqual(definition, { uri, range: { start: { line: 2, character: 1 }, end: { line: 2, character: 5 } } });
  const declaration = await connection.sendRequest(DefinitionRequest.type, at(11, 14));
  assert.deepEqual(declaration.range.start, { line: 1, character: 8 });
  const references = await connection.sendRequest(ReferencesRequest.type,
    { ...at(0, 8), context: { includeDeclaration: true } });
  assert.deepEqual(references.map((r) => r.range.start.line), [0, 5, 6, 7, 8]);

  // Symbols.
  const symbols = await connection.sendRequest(DocumentSymbolRequest.type, { textDocument: { uri } });
  assert.deepEqual(symbols.map((s) => [s.name, s.kind]), [['CHOICE', 13], ['TRIES', 13], ['SCORES', 18], ['MENU', 12], ['QUIT', 12]]);
  assert.equal(symbols[2].detail, 'INTEGER SCORES(5) \u2014 array of 6 elements \u2014 declared on line 2');  // plain text

  // Rename, and its refusals.
  const prepared = await connection.sendRequest(PrepareRenameRequest.type, at(2, 2));
  assert.equal(prepared.placeholder, 'MENU');
  const edit = await connection.sendRequest(RenameRequest.type, { ...at(2, 2), newName: 'MAINMENU' });
  assert.deepEqual(edit.changes[uri].map((e) => [e.range.start.line, e.newText]), [[2, 'MAINMENU'], [8, 'MAINMENU'], [13, 'MAINMENU']]);
  const refusal = async (line, character, newName) => {
    try {
      await connection.sendRequest(RenameRequest.type, { ...at(line, character), newName });
    } catch (error) {
      return error.message;
    }
    return null;
  };
  assert.match(await refusal(1, 9, 'END'), /another statement/);
  assert.match(await refusal(1, 9, 'CHOICE'), /already in use/);
  assert.match(await refusal(1, 9, 'NEWLINE'), /predefined constant/);
  assert.match(await refusal(2, 2, '2ND'), /not a valid name/);

  // The lints: a statement nothing reaches, with its code, its page and a quick fix that silences it.
  const lintUri = 'file:///scripts/dead.zos';
  connection.sendNotification(DidOpenTextDocumentNotification.type, {
    textDocument: { uri: lintUri, languageId: 'zolc', version: 1, text: 'GOTO X\r\n  PRINTLN 1\r\n:X\r\nEND\r\n' },
  });
  let lintFindings;
  while (!(lintFindings = published.find((p) => p.uri === lintUri))) await new Promise((resolve) => { wake = resolve; });
  assert.deepEqual(lintFindings.diagnostics.map((d) => [d.code, d.source, d.range.start.line, d.severity]),
    [['L103', 'zolc-lint', 1, 2]]);
  assert.match(lintFindings.diagnostics[0].codeDescription.href, /^file:\/\/\/.*\/lints\/L103\.md$/);
  const actions = await connection.sendRequest(CodeActionRequest.type, {
    textDocument: { uri: lintUri }, range: lintFindings.diagnostics[0].range,
    context: { diagnostics: lintFindings.diagnostics },
  });
  assert.equal(actions.length, 1);
  assert.equal(actions[0].kind, 'quickfix');
  assert.deepEqual(actions[0].edit.changes[lintUri], [{
    range: { start: { line: 1, character: 0 }, end: { line: 1, character: 0 } },
    newText: "  ' zolc: disable=unreachable-code\n",
  }]);
  const openCount = published.length;
  connection.sendNotification(DidCloseTextDocumentNotification.type, { textDocument: { uri: lintUri } });
  while (published.length === openCount) await new Promise((resolve) => { wake = resolve; });
  assert.deepEqual(published[published.length - 1], { uri: lintUri, diagnostics: [] });

  // Formatting: the edits, applied, give a text that formatting leaves alone.
  const untidy = 'integer  n\r\nif (n>1) then\r\nprintln  n,"a  b"\r\nendif\r\n';
  connection.sendNotification(DidChangeTextDocumentNotification.type, {
    textDocument: { uri, version: 4 }, contentChanges: [{ text: untidy }],
  });
  const options = { tabSize: 2, insertSpaces: true };
  const edits = await connection.sendRequest(DocumentFormattingRequest.type, { textDocument: { uri }, options });
  assert.deepEqual(edits, [{ range: { start: { line: 0, character: 0 }, end: { line: 4, character: 0 } },
    newText: 'INTEGER n\r\nIF (n > 1) THEN\r\n  PRINTLN n, "a  b"\r\nENDIF\r\n' }]);
  const selection = await connection.sendRequest(DocumentRangeFormattingRequest.type, {
    textDocument: { uri }, options, range: { start: { line: 2, character: 0 }, end: { line: 2, character: 3 } },
  });
  assert.deepEqual(selection.map((e) => [e.range.start.line, e.range.end.line, e.newText]),
    [[2, 3, '  PRINTLN n, "a  b"\r\n']]);

  await modelFeatures(connection, diagnosticsOf, init.capabilities);

  // Closing clears the document's diagnostics; shutdown and exit end with status 0.
  const before = published.length;
  connection.sendNotification(DidCloseTextDocumentNotification.type, { textDocument: { uri } });
  while (published.length === before) await new Promise((resolve) => { wake = resolve; });
  assert.deepEqual(published[published.length - 1], { uri, diagnostics: [] });
  await connection.sendRequest(ShutdownRequest.type);
  connection.sendNotification(ExitNotification.type);
  assert.equal(await exited, 0);
  connection.dispose();

  await rawMessages();

  // Raw bytes: JSON that does not parse gets -32700 and the server goes on;
  // exit without shutdown ends with status 1.
  const raw = start();
  let output = '';
  raw.child.stdout.on('data', (bytes) => { output += bytes; });
  raw.child.stdin.write(frame('{"jsonrpc":"2.0","id":1,') + 'Broken header\r\n\r\n' +
    frame('{"jsonrpc":"2.0","id":2,"method":"textDocument/hover"}') + frame('{"jsonrpc":"2.0","method":"exit"}'));
  assert.equal(await raw.exited, 1);
  assert.match(output, /"code":-32700/);
  assert.match(output, /"id":2.*"code":-32002|"code":-32002.*"id":2/);
  console.log('end_to_end: every check passed');
}

// The text after a WorkspaceEdit's edits of uri (positions in UTF-16 units, lines ended as the server ends them).
function applied(text, edit, at) {
  const lineStarts = [0];
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '\r' && text[i + 1] === '\n') i++;
    if (text[i] === '\r' || text[i] === '\n') lineStarts.push(i + 1);
  }
  const offset = ({ line, character }) => (line < lineStarts.length ? lineStarts[line] + character : text.length);
  const edits = [...edit.changes[at]].sort((a, b) => offset(b.range.start) - offset(a.range.start));
  for (const e of edits) text = text.slice(0, offset(e.range.start)) + e.newText + text.slice(offset(e.range.end));
  return text;
}

// Related notes, signature help, folding, highlights, semantic tokens, the
// hovers of literals and two-word keywords, completion snippets, and code
// actions applied, each fix checked by the diagnostics of the fixed text.
async function modelFeatures(connection, diagnosticsOf, capabilities) {
  assert.deepEqual(capabilities.signatureHelpProvider.triggerCharacters, [' ', '(', ',']);
  assert.deepEqual(capabilities.codeActionProvider, { codeActionKinds: ['quickfix'] });
  assert.equal(capabilities.foldingRangeProvider, true);
  assert.equal(capabilities.documentHighlightProvider, true);
  const legend = capabilities.semanticTokensProvider.legend;
  assert.equal(capabilities.semanticTokensProvider.full, true);
  assert.equal(capabilities.semanticTokensProvider.range, true);

  const features = 'file:///scripts/features.zos';
  let text = [
    'STRING CHOICE',                                           // 0
    'INTEGER TRIES',                                           // 1
    ':MENU',                                                   // 2
    ':Menu',                                                   // 3
    'IF (TRIES > 0) THEN',                                     // 4
    '  PRINTLN "again"',                                       // 5
    'END IF',                                                  // 6
    'INPUTSTR "Your choice", CHOICE, @X0E, 1, "ABQ", UPCASE',  // 7
    'TRIES = 0FFH + LEN(CHOICE)',                              // 8
    'PRNT CHOICE',                                             // 9
    'SCORE = TRIES',                                           // 10
    'WHILE (TRIES < 3) DO',                                    // 11
    '  INC TRIES',                                             // 12
    '  U_EXPDATE = "12-25-27"',                                // 13: a predeclared DATE
  ].join('\r\n') + '\r\n';
  let version = 1;
  connection.sendNotification(DidOpenTextDocumentNotification.type, {
    textDocument: { uri: features, languageId: 'zolc', version, text },
  });
  const diagnostics = await diagnosticsOf(version, features);
  assert.deepEqual(diagnostics.map((d) => [d.range.start.line, d.code]),
    [[3, 'Z7'], [9, 'Z16'], [10, 'Z16'], [11, 'Z34']]);
  assert.deepEqual(diagnostics[0].relatedInformation, [{ message: 'first defined here',
    location: { uri: features, range: { start: { line: 2, character: 1 }, end: { line: 2, character: 5 } } } }]);
  assert.match(diagnostics[0].codeDescription.href, /^file:\/\/\/.*\/zolc\/language\.md#messages$/);

  const at = (line, character) => ({ textDocument: { uri: features }, position: { line, character } });
  const signature = await connection.sendRequest(SignatureHelpRequest.type, at(7, 43));
  assert.equal(signature.signatures[0].label, 'INPUTSTR expr, var, expr, expr, expr, expr');
  assert.equal(signature.activeParameter, 4);
  assert.equal(signature.signatures[0].parameters[1].documentation, 'a variable the statement sets');
  assert.equal((await connection.sendRequest(SignatureHelpRequest.type, at(8, 20))).signatures[0].label, 'LEN(expr)');

  const folds = await connection.sendRequest(FoldingRangeRequest.type, { textDocument: { uri: features } });
  assert.deepEqual(folds.map((f) => [f.startLine, f.endLine]), [[4, 5], [11, 13]]);
  const highlights = await connection.sendRequest(DocumentHighlightRequest.type, at(1, 10));
  assert.deepEqual(highlights.map((h) => [h.range.start.line, h.kind]), [[1, 3], [4, 2], [8, 3], [11, 2], [12, 3]]);

  // Tokens decoded from their relative positions: line, character, length, type and modifiers by name.
  const { data } = await connection.sendRequest(SemanticTokensRequest.type, { textDocument: { uri: features } });
  const tokens = [];
  for (let i = 0, line = 0, character = 0; i < data.length; i += 5) {
    character = data[i] === 0 ? character + data[i + 1] : data[i + 1];
    line += data[i];
    const modifiers = legend.tokenModifiers.filter((_, bit) => data[i + 4] & (1 << bit));
    tokens.push([line, character, data[i + 2], legend.tokenTypes[data[i + 3]], ...modifiers]);
  }
  assert.deepEqual(tokens.slice(0, 3), [[0, 7, 6, 'variable', 'declaration'], [1, 8, 5, 'variable', 'declaration'],
    [2, 1, 4, 'label', 'declaration']]);
  assert.ok(tokens.some((t) => t[0] === 7 && t[3] === 'enumMember'));  // UPCASE
  assert.ok(tokens.some((t) => t[0] === 10 && t[1] === 0 && t.includes('undeclared')));  // SCORE
  const ranged = await connection.sendRequest(SemanticTokensRangeRequest.type, { textDocument: { uri: features },
    range: { start: { line: 2, character: 0 }, end: { line: 4, character: 0 } } });
  assert.deepEqual(ranged.data, [2, 1, 4, legend.tokenTypes.indexOf('label'), 1, 1, 1, 4, legend.tokenTypes.indexOf('label'), 1]);

  const hover = async (line, character) => (await connection.sendRequest(HoverRequest.type, at(line, character)))?.contents.value;
  assert.equal(await hover(8, 10), '`0FFH` \u2014 INTEGER literal, hexadecimal: 255');
  assert.match(await hover(6, 5), /^\*\*END IF\*\* /);
  assert.equal(await hover(13, 18),
    'text read as DATE 12/25/27, day number 46745 (as the board converts it under the country settings)');

  const completions = await connection.sendRequest(CompletionRequest.type, at(8, 15));
  const len = completions.find((item) => item.label === 'LEN');
  assert.deepEqual([len.insertText, len.insertTextFormat, len.detail], ['LEN(${1:expr})', 2, 'LEN(expr) \u2014 function of 1 argument; code -20']);
  assert.deepEqual(await connection.sendRequest(CompletionRequest.type, at(1, 8)), []);

  // Each fix is applied as an editor applies it; the fixed text's diagnostics lose the one it fixed.
  const fix = async (line, title) => {
    const actions = await connection.sendRequest(CodeActionRequest.type, { textDocument: { uri: features },
      range: { start: { line, character: 0 }, end: { line, character: 0 } }, context: { diagnostics: [] } });
    const action = actions.find((a) => a.title === title);
    assert.ok(action, `${title} among ${actions.map((a) => a.title)}`);
    assert.equal(action.kind, 'quickfix');
    text = applied(text, action.edit, features);
    version += 1;
    connection.sendNotification(DidChangeTextDocumentNotification.type, {
      textDocument: { uri: features, version }, contentChanges: [{ text }] });
    // The compiler's messages: the lints speak once the script compiles.
    return (await diagnosticsOf(version, features)).filter((d) => d.source === 'zolc').map((d) => d.code);
  };
  assert.deepEqual(await fix(9, 'Change to PRINT'), ['Z7', 'Z16', 'Z34']);
  assert.deepEqual(await fix(10, 'Declare SCORE as INTEGER'), ['Z7', 'Z34']);
  assert.deepEqual(await fix(12, 'Close the WHILE block at the end of the script'), ['Z7']);
  assert.match(text, /\r\nINTEGER TRIES\r\nINTEGER SCORE\r\n/);
  assert.match(text, /\r\nPRINT CHOICE\r\n/);
  assert.ok(text.endsWith('  U_EXPDATE = "12-25-27"\r\nENDWHILE\r\n'));
  // With pass 1 clean, pass 2 finds the jump to a label no line defines; the fix adds it.
  text = text.replace(':Menu', 'GOTO NOWHERE');
  version += 1;
  connection.sendNotification(DidChangeTextDocumentNotification.type, {
    textDocument: { uri: features, version }, contentChanges: [{ text }] });
  assert.deepEqual((await diagnosticsOf(version, features)).filter((d) => d.source === 'zolc').map((d) => d.code), ['Z20']);
  assert.deepEqual(await fix(4, 'Add the label :NOWHERE at the end of the script'), []);
  assert.ok(text.endsWith('ENDWHILE\r\n:NOWHERE\r\n'));
}

const frame = (text) => `Content-Length: ${Buffer.byteLength(text)}\r\n\r\n${text}`;

// Runs a server over messages written as they are (params exactly as given),
// up to its exit or the end of its input, and gives its exit status and the
// messages it wrote.
async function rawConnection(messages, initializationOptions = {}, capabilities = {}) {
  const { child, exited } = start();
  let output = Buffer.alloc(0);
  child.stdout.on('data', (bytes) => { output = Buffer.concat([output, bytes]); });
  const initialize = { jsonrpc: '2.0', id: 'init', method: 'initialize',
    params: { processId: null, rootUri: null, capabilities, initializationOptions } };
  for (const message of [initialize, { jsonrpc: '2.0', method: 'initialized', params: {} }, ...messages]) {
    child.stdin.write(frame(typeof message === 'string' ? message : JSON.stringify(message)));
  }
  // Output is taken as it comes: the server may end before the input does.
  child.stdin.on('error', () => {});
  child.stdin.end();
  const status = await exited;
  const received = [];
  for (let at = 0; at < output.length;) {
    const headerEnd = output.indexOf('\r\n\r\n', at);
    const length = Number(/Content-Length: (\d+)/.exec(output.subarray(at, headerEnd).toString())[1]);
    received.push(JSON.parse(output.subarray(headerEnd + 4, headerEnd + 4 + length).toString()));
    at = headerEnd + 4 + length;
  }
  return { status, received };
}

const published = (received) => received.filter((m) => m.method === 'textDocument/publishDiagnostics')
  .map((m) => m.params.diagnostics);

async function rawMessages() {
  // Methods without parameters: params left out, null or {}. exit ends the
  // server with 0 after shutdown, 1 without, before its input ends.
  for (const [form, params] of [['absent', undefined], ['null', null], ['{}', {}]]) {
    const withParams = (message) => (params === undefined ? message : { ...message, params });
    const shutDown = await rawConnection([withParams({ jsonrpc: '2.0', id: 2, method: 'shutdown' }),
      withParams({ jsonrpc: '2.0', method: 'exit' }), { jsonrpc: '2.0', id: 3, method: 'never answered' }]);
    assert.equal(shutDown.status, 0, form);
    assert.deepEqual(shutDown.received.filter((m) => m.id !== 'init'), [{ jsonrpc: '2.0', id: 2, result: null }], form);
    const notShutDown = await rawConnection([withParams({ jsonrpc: '2.0', method: 'exit' }),
      { jsonrpc: '2.0', id: 3, method: 'shutdown' }]);
    assert.equal(notShutDown.status, 1, form);
    assert.deepEqual(notShutDown.received.filter((m) => m.id !== 'init'), [], form);
  }

  // A code page applies to the document's bytes, not to the server's own words.
  const open = (text) => ({ jsonrpc: '2.0', method: 'textDocument/didOpen',
    params: { textDocument: { uri, languageId: 'zolc', version: 1, text } } });
  const hover = { jsonrpc: '2.0', id: 'hover', method: 'textDocument/hover',
    params: { textDocument: { uri }, position: { line: 0, character: 1 } } };
  for (const codePage of ['cp437', 'latin1']) {
    const { received } = await rawConnection([open('INC X\r\n  x\u00fc = 1\r\n'), hover], { codePage });
    assert.equal(received.find((m) => m.id === 'hover').result.contents.value,
      '**INC** `INC var` \u2014 1 argument, every one a variable it sets; statement code 50', codePage);
    assert.deepEqual(published(received)[0].map((d) => d.message),
      ['Variable not found (X)', 'Illegal variable name (X\u00dc)'], codePage);
  }

  // Lines end at CR LF, at a lone CR and at a lone LF, as the protocol and the
  // compiler have it; columns count UTF-16 units unless the client offers UTF-8.
  const lines = 'STRING S\r\nS = "\u00e9" + T\rS = "\u00e9" + T\nS = "\u00e9" + T\r\n';
  for (const [offered, encoding, column] of [[undefined, 'utf-16', 10], [['utf-32', 'utf-16'], 'utf-16', 10],
    [['utf-8', 'utf-16'], 'utf-8', 11]]) {
    const capabilities = offered ? { general: { positionEncodings: offered } } : {};
    const { received } = await rawConnection([open(lines)], {}, capabilities);
    assert.equal(received.find((m) => m.id === 'init').result.capabilities.positionEncoding, encoding);
    assert.deepEqual(published(received)[0].map((d) => [d.range.start.line, d.range.start.character, d.message]),
      [1, 2, 3].map((line) => [line, column, 'Variable not found (T)']), encoding);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
