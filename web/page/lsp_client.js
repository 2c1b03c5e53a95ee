// A small client of the language server in the worker: JSON-RPC requests
// with their replies as promises, notifications to a handler, and the one
// document of the page kept open and in step with the editor.
export const DocumentUri = 'file:///SCRIPT.ZOS';

export class LanguageClient {
  constructor(worker, onNotification) {
    this.worker = worker;
    this.onNotification = onNotification;
    this.nextId = 1;
    this.pending = new Map();
    this.version = 0;
    this.connectionsStarted = 0;
    this.opened = false;
    worker.addEventListener('message', (event) => {
      if (event.data.type === 'lsp') this.receive(JSON.parse(event.data.message));
    });
  }

  receive(message) {
    if (message.id !== undefined && message.method === undefined) {
      const pending = this.pending.get(message.id);
      if (!pending) return;
      this.pending.delete(message.id);
      if (message.error) pending.reject(new Error(message.error.message));
      else pending.resolve(message.result);
    } else if (message.method !== undefined && message.id === undefined) {
      this.onNotification(message.method, message.params);
    }
  }

  send(message) {
    this.worker.postMessage({ type: 'lsp', message: JSON.stringify({ jsonrpc: '2.0', ...message }) });
  }

  request(method, params) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.send({ id, method, params });
    });
  }

  notify(method, params) {
    this.send({ method, params });
  }

  // A new connection with the settings (the code page goes to the server, the
  // dates to the module's country), and the document opened with the text
  // getText gives once the server is ready: changes made meanwhile are in it.
  async start(settings, getText) {
    for (const pending of this.pending.values()) pending.reject(new Error('the connection was restarted'));
    this.pending.clear();
    this.opened = false;
    const connection = ++this.connectionsStarted;
    this.worker.postMessage({ type: 'lsp-start', settings });
    try {
      await this.request('initialize', {
        processId: null,
        rootUri: null,
        capabilities: {},
        initializationOptions: { codePage: settings.codePage, diagnosticsDelay: 150 },
      });
    } catch (error) {
      if (connection !== this.connectionsStarted) return;  // a newer connection has begun
      throw error;
    }
    if (connection !== this.connectionsStarted) return;
    this.notify('initialized', {});
    this.version = 1;
    this.notify('textDocument/didOpen', {
      textDocument: { uri: DocumentUri, languageId: 'zolc', version: this.version, text: getText() },
    });
    this.opened = true;
  }

  change(text) {
    if (!this.opened) return;  // the didOpen to come carries it
    this.notify('textDocument/didChange', {
      textDocument: { uri: DocumentUri, version: ++this.version },
      contentChanges: [{ text }],
    });
  }

  at(method, line, character) {
    return this.request(method, { textDocument: { uri: DocumentUri }, position: { line, character } });
  }
}
