// The zolc extension: starts zolc-lsp for .ZOS scripts through the language
// client, with the code page and diagnostics delay from the settings.
'use strict';

const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const settings = vscode.workspace.getConfiguration('zolc');
  const server = { command: settings.get('server.path', 'zolc-lsp'), args: ['--stdio'] };
  client = new LanguageClient('zolc', 'zolc language server', { run: server, debug: server }, {
    documentSelector: [{ language: 'zolc' }],
    initializationOptions: {
      codePage: settings.get('codePage', 'utf-8'),
      diagnosticsDelay: settings.get('diagnosticsDelay', 200),
    },
  });
  client.start().catch((error) => {
    vscode.window.showErrorMessage(
      `zolc: the language server did not start (${error.message}); set zolc.server.path to zolc-lsp`);
  });
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration((event) => {
    if (event.affectsConfiguration('zolc')) {
      vscode.window.showInformationMessage('zolc: reload the window for the new settings to take effect');
    }
  }));
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
