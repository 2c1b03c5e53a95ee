// The playground's worker: the WebAssembly module off the page's thread, so
// that a long compile or decompile never holds up typing. The page runs two:
// one for the language server, one for compiles, so that diagnostics as you
// type never wait behind a decompile.
//
// Messages in:
//   {type: 'compile', id, text, settings}   compile, then list and decompile
//   {type: 'lsp-start', settings}           a new language server connection
//   {type: 'lsp', message}                  one JSON-RPC message (text)
//   {type: 'encode', id, text, settings}    the text as the bytes it compiles as
//   {type: 'format' | 'lint', id, text, settings}
//                                           the formatter and the lint, once
//                                           the module has them
// Messages out:
//   {type: 'ready', features}               features: {format, lint} (booleans)
//   {type: 'compiled', id, ...}             exit code, console, diagnostics, program, listings
//   {type: 'decompiled', id, ...}           the source, its verdict, the report
//   {type: 'lsp', message}                  a reply or notification (text)
//   {type: 'encoded', id, bytes}            the text's bytes
//   {type: 'unavailable', id, feature}      format or lint asked of a module without it
//   {type: 'failed', id, error}             a request the module refused
/* global importScripts, createZolcModule */
importScripts('zolc-web.js');

let zolc = null;
let server = null;
let dueTimer = null;
const waiting = [];

function decode(bytes, settings) {
  const text = zolc.decodeText(bytes, settings.codePage);
  return typeof text === 'string' ? text : '';
}

function compile({ id, text, settings }) {
  const compiled = zolc.compile(text, settings);
  if (compiled.error) {
    postMessage({ type: 'failed', id, error: compiled.error });
    return;
  }
  const result = {
    type: 'compiled', id,
    exitCode: compiled.exitCode,
    console: decode(compiled.console, settings),
    diagnostics: compiled.diagnostics.filter((diagnostic) => !diagnostic.summary),
    program: compiled.program,
    listing: null,
    listingWords: null,
  };
  if (compiled.program) {
    result.listing = decode(zolc.listProgram(compiled.program, false).text, settings);
    result.listingWords = decode(zolc.listProgram(compiled.program, true).text, settings);
  }
  postMessage(result);
  if (!compiled.program) return;
  const decompiled = zolc.decompileProgram(compiled.program, 'SCRIPT.ZOX');
  postMessage({
    type: 'decompiled', id,
    exitCode: decompiled.exitCode,
    reproduced: decompiled.reproduced,
    source: decompiled.error ? '' : decode(decompiled.source, settings),
    report: decompiled.error ?? decompiled.report,
  });
}

function sendAll(messages) {
  for (const message of messages) postMessage({ type: 'lsp', message });
}

// The server's diagnostics wait for a pause in the typing: publish them when due.
function schedulePublish() {
  clearTimeout(dueTimer);
  const wait = server ? server.millisecondsUntilDue() : -1;
  if (wait < 0) return;
  dueTimer = setTimeout(() => {
    sendAll(server.publishDue());
    schedulePublish();
  }, wait);
}

function handle(request) {
  switch (request.type) {
    case 'compile':
      compile(request);
      break;
    case 'lsp-start': {
      if (server) server.delete();
      server = zolc.LanguageServer.start(request.settings);
      if (!server) postMessage({ type: 'failed', id: request.id, error: zolc.checkSettings(request.settings) });
      break;
    }
    case 'lsp':
      if (!server) return;
      sendAll(server.handleMessage(request.message));
      schedulePublish();
      break;
    case 'encode': {
      const bytes = zolc.encodeText(request.text, request.settings);
      if (bytes.error) postMessage({ type: 'failed', id: request.id, error: bytes.error });
      else postMessage({ type: 'encoded', id: request.id, bytes });
      break;
    }
    case 'format':
    case 'lint': {
      // The formatter and the lint come as zolc.format(text, settings) and
      // zolc.lint(text, settings) when the module is built with them.
      const run = zolc[request.type];
      if (typeof run !== 'function') {
        postMessage({ type: 'unavailable', id: request.id, feature: request.type });
      } else {
        postMessage({ type: request.type, id: request.id, result: run(request.text, request.settings) });
      }
      break;
    }
    default:
      postMessage({ type: 'failed', id: request.id, error: `unknown request ${request.type}` });
  }
}

onmessage = (event) => {
  if (zolc) handle(event.data);
  else waiting.push(event.data);
};

createZolcModule().then((module) => {
  zolc = module;
  postMessage({
    type: 'ready',
    features: { format: typeof zolc.format === 'function', lint: typeof zolc.lint === 'function' },
  });
  for (const request of waiting.splice(0)) handle(request);
});
