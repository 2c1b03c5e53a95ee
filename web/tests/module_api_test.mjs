// The module's API at its edges: settings and arguments it refuses with an
// error (never a raw exception), text written in each code page, and the
// language server's diagnostics waiting for their delay.
//   node --test module_api_test.mjs   (ZOLC_WEB_MODULE_DIR: the folder of zolc-web.js)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import test from 'node:test';

const moduleDir = process.env.ZOLC_WEB_MODULE_DIR;
const require = createRequire(import.meta.url);
const createZolcModule = require(path.resolve(moduleDir, 'zolc-web.js'));
const zolc = await createZolcModule({ wasmBinary: fs.readFileSync(path.resolve(moduleDir, 'zolc-web.wasm')) });

test('bad settings and arguments come back as errors', () => {
  const refused = [
    [() => zolc.compile('CLS\n', { codePage: 'ebcdic' }), /codePage/],
    [() => zolc.compile('CLS\n', { dateOrder: 3 }), /dateOrder/],
    [() => zolc.compile('CLS\n', { dateOrder: '1' }), /dateOrder/],
    [() => zolc.compile('CLS\n', { dateSeparator: '--' }), /dateSeparator/],
    [() => zolc.compile('CLS\n', { dateSeparator: '\u00e9' }), /dateSeparator/],
    [() => zolc.compile(42, {}), /string or a Uint8Array/],
    [() => zolc.listProgram([1, 2], false), /Uint8Array/],
    [() => zolc.decompileProgram('KORVANE', 'X.ZOX'), /Uint8Array/],
    [() => zolc.decodeText(new Uint8Array([65]), 'koi8'), /code page/],
  ];
  for (const [call, message] of refused) assert.match(call().error, message);
  assert.equal(zolc.LanguageServer.start({ dateOrder: 7 }), null);
  assert.match(zolc.checkSettings({ dateOrder: 7 }), /dateOrder/);
  assert.equal(zolc.checkSettings({ codePage: 'latin1', dateOrder: 2, dateSeparator: '-' }), '');
});

test('a program file that is not one gets zoxdump\'s verdict', () => {
  const listed = zolc.listProgram(new Uint8Array([1, 2, 3]), false);
  assert.equal(listed.exitCode, 1);
  const decompiled = zolc.decompileProgram(new Uint8Array([1, 2, 3]), 'X.ZOX');
  assert.equal(decompiled.exitCode, 1);
  assert.equal(decompiled.reproduced, false);
  assert.match(decompiled.report, /^X\.ZOX: offset 0: /);
});

test('text is written in the code page; bytes are compiled as they are', () => {
  // é is 0x82 in code page 437 and 0xE9 in Latin-1; in UTF-8 it is two bytes.
  const cases = [
    ['cp437', [0x82]],
    ['latin1', [0xe9]],
    ['utf-8', [0xc3, 0xa9]],
  ];
  for (const [codePage, bytes] of cases) {
    const source = `STRING S\nS = "\u00e9"\n`;
    const fromText = zolc.compile(source, { codePage });
    const fromBytes = zolc.compile(new Uint8Array([...Buffer.from('STRING S\nS = "'), ...bytes, ...Buffer.from('"\n')]),
      { codePage });
    assert.equal(fromText.exitCode, 0, codePage);
    assert.deepEqual(fromText.program, fromBytes.program, codePage);
    assert.equal(zolc.decodeText(new Uint8Array(bytes), codePage), '\u00e9', codePage);
  }
});

test('a failed compile has its diagnostics and no program', () => {
  const compiled = zolc.compile('PRINTLN "x\nFOO\n', {});
  assert.equal(compiled.exitCode, 4);
  assert.equal(compiled.program, null);
  assert.deepEqual(compiled.diagnostics.map((d) => [d.line, d.code, d.summary]), [[1, 3, false], [2, 16, false], [-1, 0, true]]);
  assert.equal(compiled.diagnostics[1].text, 'Variable not found (FOO)');
});

test('the formatter proves its layout and the lints look at a script that compiles', () => {
  const formatted = zolc.format('integer   i\nfor i=1 to 3\nprintln   i\nnext\n', {});
  assert.equal(formatted.text, 'INTEGER i\nFOR i = 1 TO 3\n  PRINTLN i\nNEXT\n');
  assert.ok(formatted.changed && formatted.compiles);
  assert.equal(formatted.failure, '');
  const linted = zolc.lint('PRINTLN "a"\nGOTO DONE\nPRINTLN "never"\n:DONE\nEND\n', {});
  assert.ok(linted.compiles);
  assert.deepEqual(linted.diagnostics.map((d) => [d.line, d.code, d.name]), [[3, 'L103', 'unreachable-code']]);
  assert.deepEqual(zolc.lint('FOO\n', {}), { compiles: false, diagnostics: [] });
  assert.ok(zolc.format('', { codePage: 'ebcdic' }).error);
});

test('the language server publishes a change\'s diagnostics once its delay has passed', async () => {
  const server = zolc.LanguageServer.start({});
  const send = (message) => server.handleMessage(JSON.stringify({ jsonrpc: '2.0', ...message })).map((m) => JSON.parse(m));
  const [initialized] = send({ id: 1, method: 'initialize', params: { initializationOptions: { diagnosticsDelay: 50 } } });
  assert.ok(initialized.result.capabilities.signatureHelpProvider);
  const uri = 'file:///SCRIPT.ZOS';
  send({ method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: 'zolc', version: 1, text: 'CLS\n' } } });
  assert.equal(send({ method: 'textDocument/didChange', params: { textDocument: { uri, version: 2 }, contentChanges: [{ text: 'FOO\n' }] } }).length, 0);
  const wait = server.millisecondsUntilDue();
  assert.ok(wait >= 0 && wait <= 50, `due in ${wait} ms`);
  await new Promise((resolve) => setTimeout(resolve, wait + 5));
  const published = server.publishDue().map((m) => JSON.parse(m)).filter((m) => m.params?.version === 2);
  assert.equal(published.length, 1);
  assert.deepEqual(published[0].params.diagnostics.map((d) => d.message), ['Variable not found (FOO)']);
  assert.equal(server.millisecondsUntilDue(), -1);
  const [badRequest] = send({ id: 2, method: 'initialize', params: { initializationOptions: { codePage: 7 } } });
  assert.equal(badRequest.error.code, -32600);
  server.delete();
});
