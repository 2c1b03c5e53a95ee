// The zolc extension: starts zolc-lsp for .ZOS scripts through the language
// client, with the code page and diagnostics delay from the settings.
'use strict';

const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;
let starting;

function activate(context) {
  const settings = vscode.workspace.getConfiguration('zolc');
  const command = settings.get('server.path', 'zolc-lsp');
  const server = { command, args: ['--stdio'] };
  client = new LanguageClient('zolc', 'zolc language server', { run: server, debug: server }, {
    documentSelector: [{ language: 'zolc' }],
    initializationOptions: {
      codePage: settings.get('codePage', 'utf-8'),
      diagnosticsDelay: settings.get('diagnosticsDelay', 200),
      lints: settings.get('lints', 'all'),
    },
  });
  // The client rejects with an Error or with a plain string (a program that
  // cannot be started): either way the user sees why, and which program it was.
  starting = client.start().catch((error) => {
    const reason = error instanceof Error ? error.message : String(error);
    vscode.window.showErrorMessage(
      `zolc: the language server ${command} did not start: ${reason}. ` +
        'Set zolc.server.path to the zolc-lsp program.');
  });
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration((event) => {
    if (event.affectsConfiguration('zolc')) {
      vscode.window.showInformationMessage('zolc: reload the window for the new settings to take effect');
    }
  }));
}

// A client that never got running has nothing to stop (stop() would throw).
async function deactivate() {
  if (!client) return;
  await starting;
  if (client.isRunning()) await client.stop();
}

module.exports = { activate, deactivate };
